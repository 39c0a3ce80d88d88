// Every input a fuzzing campaign found a fault with, kept in
// tests/fuzz/regressions/TARGET/, and every hand-written seed, run again
// through the same entry point the fuzz_TARGET executable calls.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/FuzzEntries.h"
#include "tests/support/GLTestContext.h"

namespace halvane::test {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The regular files of a folder, in name order; none when it is absent.
std::vector<fs::path> FilesIn(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The seeds live per kind of input; a target reads the kinds it is fed.
std::vector<std::string> SeedKinds(const std::string& target) {
  if (target == "tokenizer") return {"script", "declaration"};
  if (target == "compiler" || target == "run") return {"script"};
  if (target == "asefile") return {"ase"};
  if (target == "ase" || target == "tga" || target == "bmp" || target == "png" || target == "declaration" ||
      target == "console")
    return {target};
  return {};
}

class FuzzRegressionTest : public ::testing::TestWithParam<fuzz::TFuzzTarget> {};

TEST_P(FuzzRegressionTest, SavedInputsAndSeedsRunClean) {
  const fuzz::TFuzzTarget target = GetParam();
  const fs::path source = SourceDir();
  std::vector<fs::path> inputs = FilesIn(source / "tests/fuzz/regressions" / target.Name);
  for (const std::string& kind : SeedKinds(target.Name)) {
    for (const fs::path& seed : FilesIn(source / "fuzz/seeds" / kind)) inputs.push_back(seed);
  }
  for (const fs::path& input : inputs) {
    SCOPED_TRACE(input.string());
    const std::vector<uint8_t> bytes = ReadBytes(input);
    EXPECT_NO_THROW(target.Entry(bytes.data(), bytes.size()));
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzRegressionTest,
                         ::testing::ValuesIn(fuzz::FuzzTargets().begin(), fuzz::FuzzTargets().end()),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace halvane::test
