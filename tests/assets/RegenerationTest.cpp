// halvane-make-assets writes the same bytes on every run, and the files whose
// bytes its own code alone decides (models, TGA and BMP pictures) are the ones
// committed in Data/, so a change of a procedure cannot land without the
// regenerated files. JPEG, PNG and the font also depend on the versions of
// libjpeg, zlib, FreeType and the fonts, so only the two runs are compared there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/assets/DataFiles.h"
#include "tests/support/RunCommand.h"

namespace halvane::test {
namespace {

namespace fs = std::filesystem;

class TScratchFolder {
 public:
  TScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "halvane-assets-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TScratchFolder() {
    std::error_code error;
    if (!path_.empty()) fs::remove_all(path_, error);
  }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

// The files under folder, as paths relative to it, in a fixed order.
std::vector<fs::path> FilesUnder(const fs::path& folder) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), folder));
  std::sort(files.begin(), files.end());
  return files;
}

bool DecidedByOurCodeAlone(const fs::path& file) {
  std::string extension = file.extension().string();
  for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
  return (extension == ".ase" || extension == ".tga" || extension == ".bmp") &&
         file != fs::path("UI/font.TGA");
}

TEST(Regeneration, TwoRunsWriteTheSameBytesAndTheCommittedFiles) {
  TScratchFolder first, second;
  ASSERT_FALSE(first.Path().empty() || second.Path().empty());
  for (const TScratchFolder* run : {&first, &second})
    ASSERT_EQ(RunCommand(HALVANE_MAKE_ASSETS, ShellQuote(run->Path().string())).status, 0);

  const std::vector<fs::path> files = FilesUnder(first.Path());
  ASSERT_EQ(files, FilesUnder(second.Path()));
  for (const char* expected : {"Models/pillars2.ASE", "Examples/Courtyard/courtyard.ASE",
                               "Examples/Courtyard/cobbles.png", "Examples/Courtyard/fountainstone.jpg"})
    EXPECT_NE(std::find(files.begin(), files.end(), fs::path(expected)), files.end()) << expected;
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.string());
    const TBytes written = ReadBytes((first.Path() / file).string());
    ASSERT_FALSE(written.empty());
    EXPECT_TRUE(written == ReadBytes((second.Path() / file).string()));
    const TBytes committed = ReadBytes(DataDir() + file.string());
    ASSERT_FALSE(committed.empty()) << "written but not committed";
    if (DecidedByOurCodeAlone(file)) {
      EXPECT_TRUE(written == committed) << "differs from the committed file";
    }
  }
}

}  // namespace
}  // namespace halvane::test
