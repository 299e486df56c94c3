#include "engine/platform/sdl/SdlAddress.h"

#include <unistd.h>

#include <cstdlib>

#include <SDL.h>

#include "engine/core/Log.h"

namespace eng {

bool ProgramOnPath(const std::string& program, const std::string& searchPath) {
  size_t start = 0;
  // The <= lets a trailing empty entry count: for "/bin:" (5 characters) start reaches 5, and the
  // current folder is tried before the loop ends.
  while (start <= searchPath.size()) {
    size_t end = searchPath.find(':', start);
    if (end == std::string::npos) end = searchPath.size();
    const std::string dir = end > start ? searchPath.substr(start, end - start) : ".";
    const std::string candidate = dir + "/" + program;
    if (::access(candidate.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

bool OpenAddressWithSdl(const std::string& url) {
#if defined(__linux__) && !defined(__ANDROID__)
  const char* path = std::getenv("PATH");
  if (!ProgramOnPath("xdg-open", path ? path : "/usr/bin:/bin")) {
    Log::Warning("No web browser to open " + url +
                 ": xdg-open is not installed (Debian: xdg-utils)");
    return false;
  }
#endif
  if (SDL_OpenURL(url.c_str()) != 0) {
    Log::Warning("The system could not open " + url + ": " + SDL_GetError());
    return false;
  }
  return true;
}

}  // namespace eng
