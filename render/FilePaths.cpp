#include "render/FilePaths.h"

#include <algorithm>
#include <filesystem>

#include "math/TextCase.h"

namespace halvane {

std::string ResolvePath(const std::string& name) {
  std::string path = name;
  std::replace(path.begin(), path.end(), '\\', '/');
  namespace fs = std::filesystem;
  std::error_code ec;
  if (path.empty() || fs::exists(path, ec)) return path;

  fs::path given(path);
  fs::path resolved = given.is_absolute() ? given.root_path() : fs::path();
  for (const fs::path& part : given.relative_path()) {
    const std::string component = part.string();
    fs::path exact = resolved / part;
    if (component == "." || component == ".." || fs::exists(exact, ec)) {
      resolved = exact;
      continue;
    }
    const fs::path folder = resolved.empty() ? fs::path(".") : resolved;
    bool found = false;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      if (SameIgnoringCase(it->path().filename().string(), component)) {
        resolved /= it->path().filename();
        found = true;
        break;
      }
    }
    if (!found) return path;
  }
  return resolved.string();
}

}  // namespace halvane
