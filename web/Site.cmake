# The page: the program as WebAssembly with its content preloaded, the page around it,
# the manifest, the icons and the offline worker, all in build/web/site.
set(SKY_SITE ${PROJECT_BINARY_DIR}/site)
set(SKY_WEB ${PROJECT_SOURCE_DIR}/web)
set(SKY_FONTS /usr/share/fonts/truetype/dejavu)

set_target_properties(skystunt PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${SKY_SITE} SUFFIX ".js")
target_link_options(skystunt PRIVATE
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sTOTAL_STACK=1MB
  -sENVIRONMENT=web,worker -sEXIT_RUNTIME=0
  "-sEXPORTED_FUNCTIONS=_main,_sky_web_back,_sky_web_scene,_sky_web_locate,_sky_web_text,_sky_web_ad,_sky_web_field_at,_sky_web_typing,_sky_web_set_field_text,_sky_web_end_typing"
  "-sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString"
  # SDL's audio and timers call these page functions; named in a file, away from the shell.
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${SKY_WEB}/library-funcs.json
  -lidbfs.js
  "SHELL:--pre-js ${SKY_WEB}/pre.js"
  "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/content@/content"
  "SHELL:--preload-file ${SKY_FONTS}/DejaVuSans.ttf@${SKY_FONTS}/DejaVuSans.ttf"
  "SHELL:--preload-file ${SKY_FONTS}/DejaVuSans-Bold.ttf@${SKY_FONTS}/DejaVuSans-Bold.ttf")
set_property(TARGET skystunt APPEND PROPERTY LINK_DEPENDS ${SKY_WEB}/pre.js)

# Content changes must repack the preloaded data: the link depends on every content file.
file(GLOB_RECURSE SKY_CONTENT_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/content/*)
set_property(TARGET skystunt APPEND PROPERTY LINK_DEPENDS ${SKY_CONTENT_FILES})

set(SKY_PAGE_FILES index.html page.js child.js manifest.webmanifest)
set(SKY_ICONS icon-192.png icon-512.png icon-maskable-512.png)
list(TRANSFORM SKY_ICONS PREPEND ${SKY_SITE}/ OUTPUT_VARIABLE SKY_ICON_PATHS)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_custom_command(OUTPUT ${SKY_ICON_PATHS}
  COMMAND Python3::Interpreter ${SKY_WEB}/make_icons.py ${SKY_SITE}
  DEPENDS ${SKY_WEB}/make_icons.py
  COMMENT "Drawing the web app's icons")

add_custom_target(web_site ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${SKY_SITE}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${SKY_PAGE_FILES} ${SKY_SITE}
  COMMAND ${CMAKE_COMMAND} -DSITE=${SKY_SITE} -DTEMPLATE=${SKY_WEB}/sw.js.in -P ${SKY_WEB}/Worker.cmake
  WORKING_DIRECTORY ${SKY_WEB}
  DEPENDS ${SKY_ICON_PATHS} ${SKY_WEB}/sw.js.in ${SKY_WEB}/Worker.cmake
  VERBATIM)
add_dependencies(web_site skystunt)
