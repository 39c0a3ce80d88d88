// The names of the screenshots taken with F12: halvane-0001.png, -0002 and
// on, the first that no file in the folder has yet.
#pragma once

#include <string>

namespace halvane {

// The first free "halvane-NNNN.png" (four digits, more after 9999) in
// folder ("" is the current folder); the name is returned with the folder
// in front, as given.
std::string NextScreenshotName(const std::string& folder);

}  // namespace halvane
