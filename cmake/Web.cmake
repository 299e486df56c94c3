# The web build (emscripten): the libraries come from scripts/web's own builds of Debian's
# source packages, named here as imported targets by path, under the same names the
# desktop build gets from find_package. Nothing is looked up on the host: its headers and
# libraries are for another machine. Header-only libraries come from the host's Debian
# packages through a folder that holds only them, so /usr/include never reaches the
# compiler.

set(SKYSTUNT_WEB_LIBS "" CACHE STRING "Folders of the web libraries (scripts/web sets this)")
set(SKYSTUNT_TESTS OFF CACHE BOOL "" FORCE)
set(SKYSTUNT_BENCH OFF CACHE BOOL "" FORCE)

# libc++ 13 keeps coroutines under experimental/; the shim gives them their standard names.
include_directories(BEFORE SYSTEM ${PROJECT_SOURCE_DIR}/cmake/web/include)

function(sky_web_lib_dir out pkg)
  foreach(dir IN LISTS SKYSTUNT_WEB_LIBS)
    get_filename_component(name ${dir} NAME)
    if(name MATCHES "^${pkg}-[0-9]")
      set(${out} ${dir} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "web build: no '${pkg}' among SKYSTUNT_WEB_LIBS (run scripts/web --build)")
endfunction()

function(sky_web_import target dir)
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set(libs)
  foreach(lib IN LISTS ARGN)
    if(NOT EXISTS ${dir}/lib/${lib})
      message(FATAL_ERROR "web build: ${dir}/lib/${lib} is missing")
    endif()
    list(APPEND libs ${dir}/lib/${lib})
  endforeach()
  set_target_properties(${target} PROPERTIES INTERFACE_LINK_LIBRARIES "${libs}")
endfunction()

sky_web_lib_dir(SDL2_DIR_ libsdl2)
sky_web_import(SDL2::SDL2 ${SDL2_DIR_} libSDL2.a)
set_property(TARGET SDL2::SDL2 APPEND PROPERTY INTERFACE_INCLUDE_DIRECTORIES ${SDL2_DIR_}/include/SDL2)

sky_web_lib_dir(MIXER_DIR_ libsdl2-mixer)
sky_web_import(SDL2_mixer::SDL2_mixer ${MIXER_DIR_} libSDL2_mixer.a)
set_property(TARGET SDL2_mixer::SDL2_mixer PROPERTY INTERFACE_INCLUDE_DIRECTORIES ${MIXER_DIR_}/include/SDL2)
set_property(TARGET SDL2_mixer::SDL2_mixer APPEND PROPERTY INTERFACE_LINK_LIBRARIES SDL2::SDL2)

sky_web_lib_dir(BULLET_DIR_ bullet)
sky_web_import(PkgConfig::BULLET ${BULLET_DIR_}
  libBulletSoftBody.a libBulletDynamics.a libBulletCollision.a libLinearMath.a)
set_property(TARGET PkgConfig::BULLET PROPERTY INTERFACE_INCLUDE_DIRECTORIES ${BULLET_DIR_}/include/bullet)

sky_web_lib_dir(PUGI_DIR_ pugixml)
sky_web_import(pugixml::pugixml ${PUGI_DIR_} libpugixml.a)
set_property(TARGET pugixml::pugixml PROPERTY INTERFACE_INCLUDE_DIRECTORIES ${PUGI_DIR_}/include)

sky_web_lib_dir(NETTLE_DIR_ nettle)
sky_web_import(sky_sha256 ${NETTLE_DIR_} libnettle.a)
set_property(TARGET sky_sha256 PROPERTY INTERFACE_INCLUDE_DIRECTORIES ${NETTLE_DIR_}/include)

# Header-only packages, through a folder holding nothing else.
set(SKY_WEB_HEADERS ${PROJECT_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${SKY_WEB_HEADERS})
foreach(name glm nlohmann stb)
  if(NOT EXISTS /usr/include/${name})
    message(FATAL_ERROR "web build: /usr/include/${name} is missing (its Debian -dev package)")
  endif()
  file(CREATE_LINK /usr/include/${name} ${SKY_WEB_HEADERS}/${name} SYMBOLIC)
endforeach()
add_library(glm::glm INTERFACE IMPORTED GLOBAL)
set_property(TARGET glm::glm PROPERTY INTERFACE_INCLUDE_DIRECTORIES ${SKY_WEB_HEADERS})
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
set_property(TARGET nlohmann_json::nlohmann_json PROPERTY INTERFACE_INCLUDE_DIRECTORIES ${SKY_WEB_HEADERS})
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)

# stb's implementations, compiled once from the same headers.
add_library(stb STATIC ${PROJECT_SOURCE_DIR}/cmake/web/stb.c)
target_include_directories(stb SYSTEM PUBLIC ${SKY_WEB_HEADERS})

# Everything: exceptions caught (the JSON reader reports faults by throwing), no threads.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# emscripten's JavaScript passes need the node modules Debian keeps apart from node's own.
set_property(GLOBAL PROPERTY RULE_LAUNCH_LINK "${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs")
