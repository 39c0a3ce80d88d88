// The --watch notices: which changes in the watched folders count, and that
// asking never waits.
#include "app/ModelWatch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace halvane::test {
namespace {

namespace fs = std::filesystem;

class ModelWatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's own name is part of the path, so the tests of this fixture never share a folder.
    folder = fs::temp_directory_path() /
             ("halvane-watch-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what a run that ended before TearDown may have left; a missing folder is no error
    // here.
    fs::remove_all(folder);
    fs::create_directories(folder / "textures");
    Write("model.ase");
  }
  void TearDown() override { fs::remove_all(folder); }

  // Creates or truncates the file. The temporary stream closes at the end of the statement, so the
  // text is written out before a test asks Changed().
  void Write(const std::string& name) { std::ofstream(folder / name) << "text"; }

  fs::path folder;
  TModelWatch watch;
};

TEST_F(ModelWatchTest, TheModelAndItsTexturesCountInEitherFolderAndNothingElse) {
  std::string error;
  ASSERT_TRUE(
      watch.Watch((folder / "model.ase").string(), {"Stone.TGA"}, {(folder / "textures").string()}, &error))
      << error;
  EXPECT_FALSE(watch.Changed());  // nothing yet, and no waiting for it
  struct Step {
    const char* what;
    std::string name;
    bool counts;
  };
  // Neither texture spelling matches the watched "Stone.TGA" exactly, and neither file exists
  // until its step creates it.
  const Step steps[] = {
      {"another file beside the model", "notes.txt", false},
      {"another file in the texture folder", "textures/other.ase", false},
      {"the texture in another letter case", "textures/stone.tga", true},
      {"the texture beside the model", "STONE.tga", true},
      {"the model written in place", "model.ase", true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    Write(step.name);
    EXPECT_EQ(watch.Changed(), step.counts);
    // Also keeps the steps apart: a notice left over here would be counted for the next one.
    EXPECT_FALSE(watch.Changed());  // each change is told once
  }
  // An editor's save: a new file renamed over the model.
  Write("model.ase.new");
  // The name only begins like the model's, so writing it must not count; the rename alone brings
  // the change.
  EXPECT_FALSE(watch.Changed());
  fs::rename(folder / "model.ase.new", folder / "model.ase");
  EXPECT_TRUE(watch.Changed());
}

TEST_F(ModelWatchTest, AModelInAFolderThatIsNotThereIsRefusedWithTheReason) {
  std::string error;
  // SetUp never makes "gone", so the folder itself is missing, not just the model.
  EXPECT_FALSE(watch.Watch((folder / "gone" / "model.ase").string(), {}, {}, &error));
  EXPECT_NE(error.find("Cannot watch the folder"), std::string::npos) << error;
  EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
  EXPECT_FALSE(watch.Changed());
}

}  // namespace
}  // namespace halvane::test
