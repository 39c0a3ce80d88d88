// The table of fuzzing entry points by name, for the regression test that
// replays saved inputs of every target.
#include "fuzz/FuzzEntries.h"

namespace halvane::fuzz {

std::span<const TFuzzTarget> FuzzTargets() {
  static constexpr TFuzzTarget kTargets[] = {
      {"ase", FuzzAse},
      {"asefile", FuzzAseFile},
      {"tga", FuzzTga},
      {"bmp", FuzzBmp},
      {"jpg", FuzzJpg},
      {"png", FuzzPng},
      {"wal", FuzzWal},
      {"tokenizer", FuzzTokenizer},
      {"compiler", FuzzCompiler},
      {"run", FuzzRun},
      {"declaration", FuzzDeclaration},
      {"console", FuzzConsole},
      {"wraptext", FuzzWrapText},
  };
  return kTargets;
}

}  // namespace halvane::fuzz
