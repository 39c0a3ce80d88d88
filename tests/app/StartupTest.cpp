/*
 * Drives the startup form's controls from code and reads back the mode and fullscreen fields that
 * their handlers fill.
 */
#include "app/Startup.h"

#include <gtest/gtest.h>

namespace halvane::test {
namespace {

TEST(StartupFormTest, OpensOn640x480x16WithFullscreenOff) {
  TStartupForm form(nullptr);
  EXPECT_EQ(form.Caption, "Halvane startup");
  EXPECT_EQ(form.ModesComboBox.ItemIndex, 1);
  EXPECT_EQ(form.ModeWidth, 640u);
  EXPECT_EQ(form.ModeHeight, 480u);
  EXPECT_EQ(form.ModeBits, 16u);
  EXPECT_FALSE(form.Fullscreen);
}

TEST(StartupFormTest, ModesComeFromTheTableAndNoSelectionKeepsTheLast) {
  struct Case {
    int index;
    uint32_t width, height;
  };
  // The order matters: -1 and 4 select no mode, so both must leave the 800 x 600 set by index 2
  // before them.
  const Case cases[] = {{0, 320, 240}, {3, 1024, 768}, {2, 800, 600}, {-1, 800, 600}, {4, 800, 600}};
  TStartupForm form(nullptr);
  for (const Case& c : cases) {
    form.ModesComboBox.ItemIndex = c.index;
    form.ModesComboBoxChange();
    EXPECT_EQ(form.ModeWidth, c.width) << c.index;
    EXPECT_EQ(form.ModeHeight, c.height) << c.index;
    EXPECT_EQ(form.ModeBits, 16u) << c.index;
  }
}

TEST(StartupFormTest, CheckingTheBoxFromCodeFiresItsClickHandler) {
  TStartupForm form(nullptr);
  form.FullscreenCheckBox.SetChecked(true);
  // Disabling the box must not stop a change made from code: the unchecking below still has to
  // reach Fullscreen.
  form.FullscreenCheckBox.Enabled = false;
  EXPECT_TRUE(form.Fullscreen);
  form.FullscreenCheckBox.SetChecked(false);
  EXPECT_FALSE(form.Fullscreen);
}

}  // namespace
}  // namespace halvane::test
