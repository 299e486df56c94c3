#pragma once
// Where the game's data lives (content/). Set once at start-up; tests use the default,
// "content" under the working directory, or SKYSTUNT_CONTENT_DIR when set.

#include <cstddef>
#include <string>

namespace eng {

// Largest content file read (scenes, prefabs, models, sprites, fonts, sounds).
inline constexpr std::size_t kMaxContentBytes = std::size_t(64) << 20;

const std::string& ContentRoot();
void SetContentRoot(std::string root);
// ContentRoot() + "/" + relative
std::string ContentPath(const std::string& relative);

// Reads a content file whole into `out`. Only a regular file of at most kMaxContentBytes is
// read: a name that leads to a FIFO or a device (/dev/zero) would block or never end.
// Returns "" on success, else why not: "no file PATH" when it is missing, "PATH is not a
// regular file", "PATH is N bytes, more than the limit of M", "cannot read PATH".
std::string ReadContentFile(const std::string& path, std::string& out);

}  // namespace eng
