#include "engine/core/Content.h"

#include <cstdlib>

namespace eng {
namespace {

std::string& Root() {
  static std::string root = [] {
    const char* env = std::getenv("SKYSTUNT_CONTENT_DIR");
    return std::string(env && *env ? env : "content");
  }();
  return root;
}

}  // namespace

const std::string& ContentRoot() {
  return Root();
}
void SetContentRoot(std::string root) {
  Root() = std::move(root);
}
std::string ContentPath(const std::string& relative) {
  return Root() + "/" + relative;
}

}  // namespace eng
