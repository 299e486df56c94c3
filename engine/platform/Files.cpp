#include "engine/platform/Files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iterator>
#include <mutex>
#include <random>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/platform/internal/FileFaults.h"

namespace eng {
namespace {

using internal::WriteStep;

WriteStep gFault = WriteStep::None;
int gWritesLeft = -1;
int gReadError = 0;
bool gFailMoveAside = false;

bool Faulty(WriteStep step) {
  return gFault == step;
}

std::string ErrnoText(int err) {
  return std::strerror(err);
}

// Writes all of `data`, retrying short writes and interruptions.
bool WriteAll(int fd, const char* data, size_t size, int& err) {
  // write() may accept only part of the data: with 10 bytes and a first return of 4, the loop goes
  // on with data + 4 and size 6. Empty data makes no call and succeeds.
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

// Used both to create temporaries and to sweep them, so a change here also changes which leftovers
// are found.
std::string TempPrefix(const std::filesystem::path& path) {
  return path.filename().string() + ".tmp-";
}

// A random suffix, so that a temporary left by a killed process can never collide with the
// name a later one picks (pids are reused; a counter restarts). Cache entries are written from
// loader threads, so the generator is shared under a lock.
std::filesystem::path TempPathFor(const std::filesystem::path& path) {
  static std::mutex mutex;
  static std::mt19937_64 rng{[] {
    std::random_device device;
    return (std::uint64_t(device()) << 32) ^ device() ^ std::uint64_t(::getpid());
  }()};
  static constexpr char kHex[] = "0123456789abcdef";
  std::uint64_t bits;
  {
    std::lock_guard<std::mutex> lock(mutex);
    bits = rng();
  }
  std::string suffix(16, '0');
  for (char& c : suffix) {
    c = kHex[bits & 15];
    bits >>= 4;
  }
  return path.parent_path() / (TempPrefix(path) + suffix);
}

std::string Bytes(std::size_t n) {
  return std::to_string(n) + " bytes";
}

// Makes the rename itself durable; a failure here loses nothing, so it is not reported.
void SyncFolder(const std::filesystem::path& folder) {
  // A bare file name has an empty parent path, which stands for the working folder.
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
void FailAtomicWritesAt(WriteStep step) {
  gFault = step;
}
void FailMoveAside(bool fail) {
  gFailMoveAside = fail;
}
void FailAtomicWritesAfter(int n) {
  gWritesLeft = n;
}
void FailReadsWith(int err) {
  gReadError = err;
}
}  // namespace internal

FileRead ReadWholeFile(const std::filesystem::path& path, std::size_t maxBytes) {
  FileRead r;
  // Non-blocking, so that opening a FIFO returns at once instead of waiting for a writer.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd >= 0 && gReadError != 0) {
    ::close(fd);
    fd = -1;
    errno = gReadError;
  }
  if (fd < 0) {
    if (errno == ENOENT) {
      r.missing = true;
    } else {
      r.systemError = errno;
      r.error = ErrnoText(errno);
    }
    return r;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    r.error = ErrnoText(errno);
  } else if (S_ISDIR(st.st_mode)) {
    r.error = "it is a folder";
  } else if (!S_ISREG(st.st_mode)) {
    r.error = S_ISFIFO(st.st_mode)   ? "it is a pipe, not a regular file"
              : S_ISSOCK(st.st_mode) ? "it is a socket, not a regular file"
                                     : "it is a device, not a regular file";
  } else if (std::uint64_t(st.st_size) > maxBytes) {
    r.error =
        "it is " + Bytes(std::size_t(st.st_size)) + ", more than the limit of " + Bytes(maxBytes);
  }
  if (!r.error.empty()) {
    ::close(fd);
    return r;
  }
  std::string text;
  text.reserve(std::size_t(st.st_size));
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      r.systemError = errno;
      r.error = ErrnoText(errno);
      break;
    }
    if (n == 0) break;
    // A file that grows while it is read stops at the limit as well.
    if (text.size() + std::size_t(n) > maxBytes) {
      r.error = "it is more than the limit of " + Bytes(maxBytes);
      break;
    }
    text.append(buf, std::size_t(n));
  }
  ::close(fd);
  if (r.error.empty()) r.text = std::move(text);
  return r;
}

std::optional<std::string> ReadTextFile(const std::filesystem::path& path, std::size_t maxBytes) {
  FileRead r = ReadWholeFile(path, maxBytes);
  if (!r.error.empty()) Log::Warning("Could not read " + path.string() + ": " + r.error);
  return std::move(r.text);
}

bool WriteFileAtomic(const std::filesystem::path& path, std::string_view contents,
                     std::string* why) {
  std::filesystem::path temp;
  auto fail = [&](const char* what, int err, bool removeTemp) {
    if (removeTemp) ::unlink(temp.c_str());
    if (why) *why = std::string("could not ") + what + ": " + ErrnoText(err);
    Log::Error("Could not write " + path.string() + " (" + what + "): " + ErrnoText(err) +
               "; the previous file is unchanged");
    return false;
  };

  if (gWritesLeft == 0) return fail("create temporary file", EIO, false);
  if (gWritesLeft > 0) --gWritesLeft;
  temp = TempPathFor(path);
  int fd = -1;
  for (int attempt = 0; attempt < 8; ++attempt) {
    fd = Faulty(WriteStep::Open) ? (errno = EACCES, -1) : CreateFileExclusive(temp);
    if (fd >= 0 || errno != EEXIST) break;
    temp = TempPathFor(path);  // taken (a stale temporary): pick another name
  }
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
  // A scratch folder goes with its run: a flush there would only make the bot's many short
  // games (each saving once) wait on the disk.
  const bool flush = !InScratchFolder(path);
  if (Faulty(WriteStep::Sync) || (flush && ::fsync(fd) != 0)) {
    err = Faulty(WriteStep::Sync) ? EIO : errno;
    ::close(fd);
    return fail("flush to disk", err, true);
  }
  if (::close(fd) != 0) return fail("close", errno, true);
  if (Faulty(WriteStep::Rename) || ::rename(temp.c_str(), path.c_str()) != 0)
    return fail("replace", Faulty(WriteStep::Rename) ? EXDEV : errno, true);
  if (flush) SyncFolder(path.parent_path());
  return true;
}

int RemoveStaleTemporaries(const std::filesystem::path& path) {
  const std::filesystem::path folder = path.parent_path().empty() ? "." : path.parent_path();
  const std::string prefix = TempPrefix(path);
  std::error_code ec;
  int removed = 0;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!name.starts_with(prefix)) continue;
    std::error_code sec;
    if (std::filesystem::is_directory(it->symlink_status(sec))) continue;
    if (::unlink(it->path().c_str()) == 0)
      ++removed;
    else
      Log::Warning("Could not remove the unfinished temporary file " + it->path().string() + ": " +
                   ErrnoText(errno));
  }
  if (removed > 0)
    Log::Info("Removed " + std::to_string(removed) + " unfinished temporary file" +
              (removed == 1 ? "" : "s") + " left beside " + path.string() +
              " by an interrupted save");
  return removed;
}

std::filesystem::path TemporaryFolder() {
  const char* t = std::getenv("TMPDIR");
  return t && *t && t[0] == '/' ? std::filesystem::path(t) : std::filesystem::path("/tmp");
}

std::optional<std::filesystem::path> MakeScratchFolder(std::string_view kind, std::string* why) {
  std::string tmpl = (TemporaryFolder() / ("skystunt-" + std::string(kind) + "-" +
                                           std::to_string(::getpid()) + "-XXXXXX"))
                         .string();
  if (!::mkdtemp(tmpl.data())) {
    if (why) *why = "no scratch folder in " + TemporaryFolder().string() + ": " + ErrnoText(errno);
    return std::nullopt;
  }
  return std::filesystem::path(tmpl);
}

bool InScratchFolder(const std::filesystem::path& path) {
  const std::filesystem::path inside =
      path.lexically_normal().lexically_relative(TemporaryFolder());
  if (inside.empty() || !path.is_absolute()) return false;
  const std::string first = inside.begin()->string();
  return first.starts_with("skystunt-") && std::distance(inside.begin(), inside.end()) > 1;
}

int RemoveStaleScratchFolders() {
  std::error_code ec;
  int removed = 0;
  for (std::filesystem::directory_iterator it(TemporaryFolder(), ec), end; !ec && it != end;
       it.increment(ec)) {
    // skystunt-<kind>-<pid>-XXXXXX: the pid is the second field from the end.
    const std::string name = it->path().filename().string();
    if (!name.starts_with("skystunt-")) continue;
    const auto last = name.rfind('-');
    if (last == std::string::npos || last < 10) continue;
    const auto before = name.rfind('-', last - 1);
    if (before == std::string::npos || before < 9) continue;
    const std::string pidText = name.substr(before + 1, last - before - 1);
    if (pidText.empty() || pidText.size() > 9 ||
        pidText.find_first_not_of("0123456789") != std::string::npos)
      continue;
    const pid_t pid = pid_t(std::stol(pidText));
    if (pid <= 1 || pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
    std::error_code sec;
    // Only our own folders, never a link planted under the name.
    const auto st = it->symlink_status(sec);
    if (!std::filesystem::is_directory(st)) continue;
    struct stat info {};
    if (::lstat(it->path().c_str(), &info) != 0 || info.st_uid != ::getuid()) continue;
    if (std::filesystem::remove_all(it->path(), sec) > 0 && !sec) ++removed;
  }
  if (removed > 0)
    Log::Info("Removed " + std::to_string(removed) + " scratch folder" + (removed == 1 ? "" : "s") +
              " left in " + TemporaryFolder().string() + " by runs that were stopped");
  return removed;
}

int RemoveUnfinishedFiles(const std::filesystem::path& folder) {
  std::error_code ec;
  int removed = 0;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    std::error_code sec;
    if (std::filesystem::is_directory(it->symlink_status(sec))) continue;
    if (name.find(".tmp-") == std::string::npos && !name.ends_with(".part")) continue;
    if (std::filesystem::remove(it->path(), sec)) ++removed;
  }
  if (removed > 0)
    Log::Info("Removed " + std::to_string(removed) + " unfinished file" +
              (removed == 1 ? "" : "s") + " from " + folder.string());
  return removed;
}

std::string DescribeNumberOverflow(std::string_view text, std::string_view message) {
  constexpr std::string_view kMark = "number overflow parsing '";
  const auto at = message.find(kMark);
  if (at == std::string_view::npos) return "";
  const auto from = at + kMark.size(), to = message.find('\'', from);
  if (to == std::string_view::npos || to == from) return "";
  const std::string_view token = message.substr(from, to - from);
  // Forward, outside strings: the last member name before the token, and its line.
  std::string key, candidate;
  bool inString = false, escaped = false, afterString = false;
  int line = 1;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n') ++line;
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"') {
        inString = false;
        candidate = std::string(text.substr(start, i - start));
        afterString = true;
      }
      continue;
    }
    if (c == '"') {
      inString = true;
      start = i + 1;
      continue;
    }
    if (afterString && c == ':') key = candidate;
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') afterString = false;
    if (text.compare(i, token.size(), token) == 0 &&
        (i == 0 ||
         std::string_view("-0123456789.eE+").find(text[i - 1]) == std::string_view::npos)) {
      std::string out = key.empty() ? "a number" : "member \"" + key + "\"";
      return out + " (line " + std::to_string(line) + ") holds " + std::string(token) +
             ", a number beyond the range the game can hold";
    }
  }
  return "";
}

int CreateFileExclusive(const std::filesystem::path& path) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
}

bool FileExists(const std::filesystem::path& path) {
  std::error_code ec;
  // Errors also give false, so false does not prove that the name is free.
  return std::filesystem::is_regular_file(path, ec);
}

bool DeleteFile(const std::filesystem::path& path) {
  std::error_code ec;
  // Looks at the link itself, so a dangling link still counts as present and is removed.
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
  // The stamp is fixed before the loop, so only the number varies: base, then base-2, base-3 and
  // so on up to base-9999.
  const std::string base = path.filename().string() + ".damaged-" + UtcStamp(when);
  for (int n = 1; n < 10000; ++n) {
    auto target = path.parent_path() / (n == 1 ? base : base + "-" + std::to_string(n));
    // link() refuses to replace an existing name, so a taken name is never overwritten;
    // rename() after an existence check covers file systems without hard links.
    if (::link(path.c_str(), target.c_str()) == 0) {
      // The file has both names at this point; dropping the old one completes the move.
      if (::unlink(path.c_str()) == 0) return target;
      // Saved before the next unlink(), which takes back the new link and may change errno.
      int err = errno;
      ::unlink(target.c_str());
      Log::Error("Could not move " + path.string() + " aside: " + ErrnoText(err));
      return std::nullopt;
    }
    if (errno == EEXIST) continue;
    // link() failed for some other reason, and rename() would replace an existing target, so the
    // name is tested first.
    if (std::filesystem::exists(std::filesystem::symlink_status(target, ec))) continue;
    if (::rename(path.c_str(), target.c_str()) == 0) return target;
    Log::Error("Could not move " + path.string() + " aside: " + ErrnoText(errno));
    return std::nullopt;
  }
  Log::Error("Could not move " + path.string() + " aside: every name is taken");
  return std::nullopt;
}

}  // namespace eng
