#pragma once
// Whole-file helpers for the data folder: read a text file, replace a file atomically, test,
// delete, and move a damaged file aside. Every failure is logged with the path and the reason;
// none of them throws.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

// Largest file read when the caller names no limit (scenes, levels, lists of the content).
inline constexpr std::size_t kMaxContentFileBytes = std::size_t(64) << 20;
// Limit for what the game keeps in the data folder (save file, preferences).
inline constexpr std::size_t kMaxDataFileBytes = std::size_t(4) << 20;

// The outcome of reading a whole file. Only regular files are read: a FIFO, a device or a
// socket under the name would block or never end, so it is refused without waiting.
struct FileRead {
  std::optional<std::string> text;  // the bytes, when read
  bool missing = false;             // nothing at the path (not an error)
  std::string error;                // why it was not read: "it is a folder", "it is 9000000
                                    // bytes, more than the limit of ...", a system message
  int systemError = 0;              // errno when the system refused it (permission denied,
                                    // an I/O error): the file may be intact, only unreadable
};
FileRead ReadWholeFile(const std::filesystem::path& path, std::size_t maxBytes);

// The whole file as bytes (no newline or encoding conversion). Empty when the file is missing
// (not logged) or cannot be read, is not a regular file or is larger than `maxBytes` (logged
// as a warning naming the path and the reason).
std::optional<std::string> ReadTextFile(const std::filesystem::path& path,
                                        std::size_t maxBytes = kMaxContentFileBytes);

// Replaces `path` with `contents` so that a crash or a failure at any point leaves either the
// old file or the new one, whole: a temporary file in the same folder is written, flushed to
// disk, then renamed over the target. On failure the old file is untouched, the temporary is
// removed, the reason is logged and the result is false. The temporary is named
// "<name>.tmp-<random>" and created exclusively, with a fresh name when one is taken.
// `why`, when given, receives the reason of a failure in a few words.
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view contents,
                     std::string* why = nullptr);

// Removes the temporaries that interrupted writes of `path` left beside it (anything named
// "<name>.tmp-*" that is not a folder). Called when a store opens its file at start-up;
// returns how many were removed and logs them once.
int RemoveStaleTemporaries(const std::filesystem::path& path);

// A fresh, private scratch folder under the system's temporary folder ($TMPDIR, else /tmp),
// named "skystunt-<kind>-<pid>-XXXXXX" so that a later start can tell whose it was. Empty
// (with `why`) when none can be made.
std::optional<std::filesystem::path> MakeScratchFolder(std::string_view kind,
                                                       std::string* why = nullptr);
// True for a path inside such a scratch folder (this process's or another's). Files written
// there are not flushed to disk: nothing in them outlives the run.
bool InScratchFolder(const std::filesystem::path& path);
// Removes the scratch folders of processes that are gone (killed runs leave theirs behind);
// those of running processes are left alone. Returns how many were removed.
int RemoveStaleScratchFolders();
// The folder MakeScratchFolder uses.
std::filesystem::path TemporaryFolder();

// Creates `path` for writing only when nothing is there, never following a link (O_EXCL |
// O_NOFOLLOW), mode 0644. The descriptor, or -1 with errno set.
int CreateFileExclusive(const std::filesystem::path& path);

// Removes the unfinished files interrupted writers left in `folder`: "<name>.tmp-*" of
// WriteFileAtomic and "*.part" of a track still being made. Returns how many went.
int RemoveUnfinishedFiles(const std::filesystem::path& folder);

// For a JSON text that a parser refused with "number overflow parsing '<token>'": which member
// holds it and on which line, as "member \"Coins\" (line 3) holds 1e400, a number beyond
// the range the game can hold". Empty when the message is not of that kind.
std::string DescribeNumberOverflow(std::string_view text, std::string_view parserMessage);

// True when `path` names a regular file (or a link to one).
bool FileExists(const std::filesystem::path& path);

// Removes the file. True when no file is left at `path` (removed, or there was none);
// false, logged, when it could not be removed.
bool DeleteFile(const std::filesystem::path& path);

// Renames a damaged file next to itself as "<name>.damaged-<UTC yyyymmdd-hhmmss>", adding
// "-2", "-3", ... when that name is taken, so nothing is ever overwritten or deleted.
// Returns the new path, or empty (logged) when the file is missing or cannot be renamed.
std::optional<std::filesystem::path> MoveAside(const std::filesystem::path& path);
std::optional<std::filesystem::path> MoveAside(const std::filesystem::path& path,
                                               std::chrono::system_clock::time_point when);

}  // namespace eng
