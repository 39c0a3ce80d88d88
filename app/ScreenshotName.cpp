#include "app/ScreenshotName.h"

#include <sys/stat.h>

#include <cstdio>

namespace halvane {

std::string NextScreenshotName(const std::string& folder) {
  const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  for (unsigned number = 1;; ++number) {
    char name[32];
    std::snprintf(name, sizeof name, "halvane-%04u.png", number);
    struct stat status {};
    // Anything by that name, a dangling link too, keeps the number taken.
    if (lstat((prefix + name).c_str(), &status) != 0) return prefix + name;
  }
}

}  // namespace halvane
