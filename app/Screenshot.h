// Screenshots: the back buffer read back and written as a PNG file, for
// HalvaneTest --screenshot and for tests that look at a frame.
#pragma once

#include <string>

namespace halvane {

// Reads width x height pixels of the current GL back buffer and writes them
// to fileName as an 8-bit RGB PNG, top row first, all or nothing (as
// ReplaceFileContents). Returns false with a message in *error on failure:
// the target is then as it was.
bool SaveScreenshot(const std::string& fileName, int width, int height, std::string* error);

}  // namespace halvane
