#include "engine/render/internal/Gl.h"

#include <string>

namespace eng::gl {

bool Load(ProcLookup lookup, const char** missing) {
#define SKY_GL_LOAD(type, name)                      \
  name = reinterpret_cast<type>(lookup("gl" #name)); \
  if (!name) {                                       \
    if (missing) *missing = "gl" #name;              \
    return false;                                    \
  }
  SKY_GL_FUNCTIONS(SKY_GL_LOAD)
#undef SKY_GL_LOAD
#ifdef __EMSCRIPTEN__
  // WebGL keeps no program binaries: the cache stays off.
  (void)0;
#else
#define SKY_GL_LOAD_OPTIONAL(type, name) name = reinterpret_cast<type>(lookup("gl" #name));
  SKY_GL_OPTIONAL_FUNCTIONS(SKY_GL_LOAD_OPTIONAL)
#undef SKY_GL_LOAD_OPTIONAL
#endif
  return true;
}

}  // namespace eng::gl
