// Data paths as the engine names them ("Data\Textures\wall.jpg"): backslashes
// are path separators on every platform, and files exported on Windows name
// their textures in any letter case. Used by every loader that opens a file.
#pragma once

#include <string>

namespace halvane {

// Returns the path to open for name: backslashes become "/", and when the file
// does not exist under its exact name, each component is looked up without
// regard to ASCII letter case. Returns the converted name unchanged when no
// match exists, so that the caller's open fails as it would have.
std::string ResolvePath(const std::string& name);

}  // namespace halvane
