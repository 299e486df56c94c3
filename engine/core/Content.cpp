/*
 * Resolves content paths against one root directory and reads whole files, reporting failure as a
 * text that is empty on success.
 */
#include "engine/core/Content.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace eng {
namespace {

// The environment is read once, on first use; an unset and an empty variable both give "content".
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

std::string ReadContentFile(const std::string& path, std::string& out) {
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (!std::filesystem::exists(status)) return "no file " + path;
  if (!std::filesystem::is_regular_file(status)) return path + " is not a regular file";
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) return "cannot read " + path;
  // Checked before the buffer is sized, so an oversized file costs no memory.
  if (size > kMaxContentBytes)
    return path + " is " + std::to_string(size) + " bytes, more than the limit of " +
           std::to_string(kMaxContentBytes);
  std::ifstream in(path, std::ios::binary);
  if (!in) return "cannot read " + path;
  out.assign(std::size_t(size), '\0');
  in.read(out.data(), std::streamsize(size));
  // Trims the buffer to the bytes really read, in case the file shrank after its size was taken.
  out.resize(std::size_t(in.gcount()));
  return in.bad() ? "cannot read " + path : "";
}

}  // namespace eng
