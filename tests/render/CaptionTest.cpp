/*
 * Runs button-style captions through ParseCaption and compares the shown text, the upper-case
 * accelerator and its index, where 0 and npos stand for no accelerator.
 */
#include <gtest/gtest.h>

#include "render/ImGuiDialog.h"

namespace halvane::test {
namespace {

TEST(CaptionTest, AmpersandMarksTheAcceleratorAndDoubledIsLiteral) {
  struct Case {
    const char* caption;
    const char* text;
    char accelerator;
    size_t index;
  };
  // The index counts in the shown text: the C of "Fish && &Chips" is at 9 in the caption but at 7
  // once two ampersands are gone.
  const Case cases[] = {
      {"&Close", "Close", 'C', 0},
      {"&fullscreen", "fullscreen", 'F', 0},
      {"Save &as", "Save as", 'A', 5},
      {"OK", "OK", 0, std::string::npos},
      {"Fish && &Chips", "Fish & Chips", 'C', 7},
      {"&&Only", "&Only", 0, std::string::npos},
      {"&One &Two", "One Two", 'O', 0},  // only the first counts
      {"Trailing&", "Trailing&", 0, std::string::npos},
      {"", "", 0, std::string::npos},
  };
  for (const Case& c : cases) {
    const TCaption parsed = ParseCaption(c.caption);
    EXPECT_EQ(parsed.Text, c.text) << c.caption;
    EXPECT_EQ(parsed.Accelerator, c.accelerator) << c.caption;
    EXPECT_EQ(parsed.AcceleratorIndex, c.index) << c.caption;
  }
}

}  // namespace
}  // namespace halvane::test
