#include "engine/platform/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/platform/internal/FileFaults.h"

namespace eng {
namespace {

using internal::WriteStep;

WriteStep gFault = WriteStep::None;
bool gFailMoveAside = false;

bool Faulty(WriteStep step) { return gFault == step; }

std::string ErrnoText(int err) { return std::strerror(err); }

// Writes all of `data`, retrying short writes and interruptions.
bool WriteAll(int fd, const char* data, size_t size, int& err) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      return false;
    }
    data += n;
    size -= size_t(n);
  }
  return true;
}

std::filesystem::path TempPathFor(const std::filesystem::path& path) {
  static std::atomic<unsigned> counter{0};
  std::string name = path.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-" +
                     std::to_string(counter.fetch_add(1));
  return path.parent_path() / name;
}

// Makes the rename itself durable; a failure here loses nothing, so it is not reported.
void SyncFolder(const std::filesystem::path& folder) {
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

std::string UtcStamp(std::chrono::system_clock::time_point when) {
  std::time_t t = std::chrono::system_clock::to_time_t(when);
  std::tm tm{};
  ::gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

}  // namespace

namespace internal {
void FailAtomicWritesAt(WriteStep step) { gFault = step; }
void FailMoveAside(bool fail) { gFailMoveAside = fail; }
}  // namespace internal

std::optional<std::string> ReadTextFile(const std::filesystem::path& path) {
  std::error_code ec;
  auto status = std::filesystem::status(path, ec);
  if (!std::filesystem::exists(status)) return std::nullopt;
  if (std::filesystem::is_directory(status)) {
    Log::Warning("Could not read " + path.string() + ": it is a folder");
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    Log::Warning("Could not read " + path.string() + ": " + ErrnoText(errno));
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) {
    Log::Warning("Could not read " + path.string() + ": read error");
    return std::nullopt;
  }
  return std::move(text).str();
}

bool WriteFileAtomic(const std::filesystem::path& path, std::string_view contents) {
  const std::filesystem::path temp = TempPathFor(path);
  auto fail = [&](const char* what, int err, bool removeTemp) {
    if (removeTemp) ::unlink(temp.c_str());
    Log::Error("Could not write " + path.string() + " (" + what + "): " + ErrnoText(err) +
               "; the previous file is unchanged");
    return false;
  };

  int fd = Faulty(WriteStep::Open)
               ? (errno = EACCES, -1)
               : ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return fail("create temporary file", errno, false);

  int err = 0;
  bool ok;
  if (Faulty(WriteStep::Write)) {
    WriteAll(fd, contents.data(), contents.size() / 2, err);
    ok = false;
    err = ENOSPC;
  } else {
    ok = WriteAll(fd, contents.data(), contents.size(), err);
  }
  if (!ok) {
    ::close(fd);
    return fail("write", err, true);
  }
  if (Faulty(WriteStep::Sync) || ::fsync(fd) != 0) {
    err = Faulty(WriteStep::Sync) ? EIO : errno;
    ::close(fd);
    return fail("flush to disk", err, true);
  }
  if (::close(fd) != 0) return fail("close", errno, true);
  if (Faulty(WriteStep::Rename) || ::rename(temp.c_str(), path.c_str()) != 0)
    return fail("replace", Faulty(WriteStep::Rename) ? EXDEV : errno, true);
  SyncFolder(path.parent_path());
  return true;
}

bool FileExists(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

bool DeleteFile(const std::filesystem::path& path) {
  std::error_code ec;
  auto status = std::filesystem::symlink_status(path, ec);
  if (!std::filesystem::exists(status)) return true;
  if (std::filesystem::is_directory(status)) {
    Log::Error("Could not delete " + path.string() + ": it is a folder");
    return false;
  }
  if (::unlink(path.c_str()) != 0) {
    Log::Error("Could not delete " + path.string() + ": " + ErrnoText(errno));
    return false;
  }
  return true;
}

std::optional<std::filesystem::path> MoveAside(const std::filesystem::path& path) {
  return MoveAside(path, std::chrono::system_clock::now());
}

std::optional<std::filesystem::path> MoveAside(const std::filesystem::path& path,
                                               std::chrono::system_clock::time_point when) {
  std::error_code ec;
  if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) {
    Log::Error("Could not move " + path.string() + " aside: it does not exist");
    return std::nullopt;
  }
  if (gFailMoveAside) {
    Log::Error("Could not move " + path.string() + " aside: " + ErrnoText(EROFS));
    return std::nullopt;
  }
  const std::string base = path.filename().string() + ".damaged-" + UtcStamp(when);
  for (int n = 1; n < 10000; ++n) {
    auto target = path.parent_path() / (n == 1 ? base : base + "-" + std::to_string(n));
    // link() refuses to replace an existing name, so a taken name is never overwritten;
    // rename() after an existence check covers file systems without hard links.
    if (::link(path.c_str(), target.c_str()) == 0) {
      if (::unlink(path.c_str()) == 0) return target;
      int err = errno;
      ::unlink(target.c_str());
      Log::Error("Could not move " + path.string() + " aside: " + ErrnoText(err));
      return std::nullopt;
    }
    if (errno == EEXIST) continue;
    if (std::filesystem::exists(std::filesystem::symlink_status(target, ec))) continue;
    if (::rename(path.c_str(), target.c_str()) == 0) return target;
    Log::Error("Could not move " + path.string() + " aside: " + ErrnoText(errno));
    return std::nullopt;
  }
  Log::Error("Could not move " + path.string() + " aside: every name is taken");
  return std::nullopt;
}

}  // namespace eng
