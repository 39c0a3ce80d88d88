// Data paths: backslashes as separators, letter case ignored where the exact
// name is missing, and writes that stay under the current folder.
#include "render/FilePaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/GLTestContext.h"

namespace halvane::test {
namespace {

namespace fs = std::filesystem;

class FilePathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    root_ = TempDir();
    fs::create_directories(fs::path(root_) / "Data" / "Textures");
    std::ofstream(fs::path(root_) / "Data" / "Textures" / "Wall.JPG") << "x";
    fs::current_path(root_);
  }
  void TearDown() override { fs::current_path(previous_); }

  fs::path previous_;
  std::string root_;
};

TEST_F(FilePathsTest, NamesResolveExactlyOrWithoutLetterCase) {
  const std::pair<const char*, std::string> cases[] = {
      {"Data\\Textures\\Wall.JPG", "Data/Textures/Wall.JPG"},
      {"data\\TEXTURES\\wall.jpg", "Data/Textures/Wall.JPG"},
      {"Data/textures/WALL.jpg", "Data/Textures/Wall.JPG"},
      {"./data/textures/wall.jpg", "./Data/Textures/Wall.JPG"},
      // Found nowhere: the converted name, so that the caller's open fails as it would have.
      {"Data\\Textures\\Missing.jpg", "Data/Textures/Missing.jpg"},
      {"Nothing\\wall.jpg", "Nothing/wall.jpg"},
      {"", ""},
  };
  for (const auto& [name, expected] : cases) {
    EXPECT_EQ(ResolvePath(name), expected) << name;
    EXPECT_EQ(ResolveWritePath(name), expected) << name;
  }
  EXPECT_EQ(ResolvePath(root_ + "/DATA/textures/wall.jpg"), root_ + "/Data/Textures/Wall.JPG");
}

TEST(InstalledDataFolderTest, AProgramRunFromItsBuildFolderHasNone) {
  EXPECT_EQ(InstalledDataFolder(), "");
}

}  // namespace
}  // namespace halvane::test
