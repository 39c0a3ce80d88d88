#include "render/FilePaths.h"

#include <algorithm>
#include <filesystem>

#include "math/TextCase.h"

namespace halvane {

namespace fs = std::filesystem;

namespace {

// path (with "/" separators) under base (empty: the current folder) as it is
// on disk: exactly, or else with each missing component matched without
// regard to ASCII letter case. Empty when some component has no match.
std::string FindOnDisk(const fs::path& base, const std::string& path) {
  std::error_code ec;
  const fs::path given(path);
  if (fs::exists(base / given, ec)) return (base / given).string();

  fs::path resolved = given.is_absolute() ? given.root_path() : base;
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
    if (!found) return {};
  }
  return resolved.string();
}

std::string WithSlashes(std::string name) {
  std::replace(name.begin(), name.end(), '\\', '/');
  return name;
}

}  // namespace

std::string ResolvePath(const std::string& name) {
  const std::string path = WithSlashes(name);
  if (path.empty()) return path;
  std::string found = FindOnDisk({}, path);
  if (found.empty() && fs::path(path).is_relative() && !InstalledDataFolder().empty())
    found = FindOnDisk(InstalledDataFolder(), path);
  return found.empty() ? path : found;
}

std::string ResolveWritePath(const std::string& name) {
  const std::string path = WithSlashes(name);
  const std::string found = path.empty() ? path : FindOnDisk({}, path);
  return found.empty() ? path : found;
}

const std::string& InstalledDataFolder() {
  // Found once, from where the running program lies: the installed layout
  // puts the data at HALVANE_DATA_FROM_BIN relative to the program's folder.
  static const std::string folder = [] {
    std::error_code ec;
    const fs::path program = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return std::string();
    const fs::path data = program.parent_path() / HALVANE_DATA_FROM_BIN;
    return fs::is_directory(data / "Data", ec) ? fs::weakly_canonical(data, ec).string() : std::string();
  }();
  return folder;
}

}  // namespace halvane
