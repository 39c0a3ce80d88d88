// Data paths as the engine names them ("Data\Textures\wall.jpg"): backslashes
// are path separators on every platform, files exported on Windows name their
// textures in any letter case, and an installed program finds its data in the
// installed data folder. Used by every loader that opens a file.
#pragma once

#include <string>

namespace halvane {

// Returns the path to open for reading name: backslashes become "/", and when
// the file does not exist under its exact name, each component is looked up
// without regard to ASCII letter case. A relative name found nowhere under
// the current folder is looked up the same way in InstalledDataFolder().
// Returns the converted name unchanged when no match exists, so that the
// caller's open fails as it would have.
std::string ResolvePath(const std::string& name);

// The same for a file about to be written: only under the current folder, so
// that nothing is ever written into the installed data.
std::string ResolveWritePath(const std::string& name);

// The folder an installed HalvaneTest keeps its data in (share/halvane beside
// the bin/ folder of the running program, the one that holds Data/), or an
// empty string when the program runs from where it was built.
const std::string& InstalledDataFolder();

}  // namespace halvane
