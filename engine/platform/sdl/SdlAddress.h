#pragma once
// Opening web and store addresses on a real device, through SDL's own call (no shell).
// On desktop Linux that call hands the address to xdg-open and reports success even when
// xdg-open is missing, so a machine without it is caught first and told in the log.

#include <string>

namespace eng {

// The opener the SDL loop installs (see OpenAddress.h): false, with a log line saying why,
// when the address could not be handed on.
bool OpenAddressWithSdl(const std::string& url);

// True when `program` is an executable file in one of the folders of `searchPath` (the
// form of $PATH: folders separated by ':'; an empty entry is the current folder).
bool ProgramOnPath(const std::string& program, const std::string& searchPath);

}  // namespace eng
