// A message box where nothing may wait (batch runs) writes its message to standard error, every byte of it:
// a script error's message may quote a NUL byte and go on after it.
#include <gtest/gtest.h>

#include <string>

#include "render/MessageBox.h"

namespace halvane::test {
namespace {

TEST(MessageBox, InBatchRunsTheWholeMessageGoesToStandardError) {
  const bool wasBatch = BatchMode();
  SetBatchMode(true);
  testing::internal::CaptureStderr();
  ShowMessageBox(std::string("Runtimeerror: 'a\0b' is not a valid integer value [Position 7]", 61), "Title");
  const std::string written = testing::internal::GetCapturedStderr();
  SetBatchMode(wasBatch);
  EXPECT_EQ(written,
            std::string("Title: Runtimeerror: 'a\0b' is not a valid integer value [Position 7]\n", 69));
}

}  // namespace
}  // namespace halvane::test
