// The console's word-wrap rule: break string CR LF, break characters tab,
// space, "-" and ".", quotes never broken.
#include "tests/support/GLTestContext.h"
#include "ui/GLConsole.h"

namespace halvane::test {
namespace {

std::string Wrap(const std::string& text, int maxCol) {
  return WrapText(text, "\r\n", "\t -.", maxCol);
}

TEST(WrapText, Rule) {
  const std::string e22(22, 'e');
  const std::string long50(50, 'w');
  const std::string dashes(76, '-');
  const struct {
    const char* name;
    std::string text;
    int maxCol;
    std::string wrapped;
  } cases[] = {
      {"empty", "", 39, ""},
      {"short line unchanged", "OpenGL init....OK", 39, "OpenGL init....OK"},
      // The last space before column 40 is the 32nd character.
      {"54 characters", "aaaaaaa bbbbbbb ccccccc ddddddd " + e22, 39,
       "aaaaaaa bbbbbbb ccccccc ddddddd \r\n" + e22},
      {"word of 50 letters stays whole", long50, 39, long50},
      {"run of break characters to the end stays whole", dashes, 39, dashes},
      {"break after the last space", "aaaa bbbb cccc", 10, "aaaa bbbb \r\ncccc"},
      {"break characters after a break begin the next piece", "aaaa bbbb   cccc", 10, "aaaa bbbb \r\n  cccc"},
      {"dash and dot are break characters", "abc-defgh.ijklmno", 10, "abc-defgh.\r\nijklmno"},
      {"tab is a break character", "aaaa\tbbbb cc", 10, "aaaa\tbbbb \r\ncc"},
      {"quotes are never broken", "abc 'de fg hi' jk", 10, "abc \r\n'de fg hi' \r\njk"},
      {"double quotes too", "ab \"cd ef gh ij\" k.l", 8, "ab \r\n\"cd ef gh ij\" \r\nk.l"},
      {"an existing CR LF ends a line", "ab\r\ncd ef", 39, "ab\r\ncd ef"},
      {"an existing CR LF resets the column", "aaaaaaa\r\nbb cc dddd", 8, "aaaaaaa\r\nbb cc \r\ndddd"},
      {"a lone CR is no break", "ab\rcd", 39, "ab\rcd"},
      // Only a piece with more than one character left after it gets the
      // break string: the last character stays on the line.
      {"one character left", "aaaa bbbb c", 10, "aaaa bbbb c"},
  };
  for (const auto& c : cases) EXPECT_EQ(Wrap(c.text, c.maxCol), c.wrapped) << c.name;
}

}  // namespace
}  // namespace halvane::test
