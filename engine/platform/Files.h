#pragma once
// Whole-file helpers for the data folder: read a text file, replace a file atomically, test,
// delete, and move a damaged file aside. Every failure is logged with the path and the reason;
// none of them throws.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

// The whole file as bytes (no newline or encoding conversion). Empty when the file is missing
// (not logged) or cannot be read (logged as a warning).
std::optional<std::string> ReadTextFile(const std::filesystem::path& path);

// Replaces `path` with `contents` so that a crash or a failure at any point leaves either the
// old file or the new one, whole: a temporary file in the same folder is written, flushed to
// disk, then renamed over the target. On failure the old file is untouched, the temporary is
// removed, the reason is logged and the result is false.
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view contents);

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
