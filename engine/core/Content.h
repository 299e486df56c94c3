#pragma once
// Where the game's data lives (content/). Set once at start-up; tests use the default,
// "content" under the working directory, or SKYSTUNT_CONTENT_DIR when set.

#include <string>

namespace eng {

const std::string& ContentRoot();
void SetContentRoot(std::string root);
// ContentRoot() + "/" + relative
std::string ContentPath(const std::string& relative);

}  // namespace eng
