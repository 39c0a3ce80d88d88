// libFuzzer's entry for one fuzz_<name> executable: the build names the
// entry point it calls in HALVANE_FUZZ_ENTRY.
#include "fuzz/FuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  halvane::fuzz::HALVANE_FUZZ_ENTRY(data, size);
  return 0;
}
