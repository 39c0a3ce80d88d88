// Reading a script file for HalvaneTest --run: only a regular file, and only
// up to a fixed size, so that a device, a FIFO or a huge file is refused at
// start-up instead of blocking or filling memory.
#pragma once

#include <cstddef>
#include <string>

namespace halvane {

constexpr size_t kMaxScriptFileSize = 1 << 20;

// Reads the whole file (a data path: backslashes and letter case as every
// loader takes them) into text. False with a message in *error when it is
// not a readable regular file of at most kMaxScriptFileSize bytes.
bool ReadScriptFile(const std::string& fileName, std::string& text, std::string* error);

}  // namespace halvane
