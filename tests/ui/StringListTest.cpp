// TStringList: reading text back into lines and saving them with CR LF.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/GLTestContext.h"
#include "ui/StringList.h"

namespace halvane::test {
namespace {

std::vector<std::string> LinesOf(std::string_view text) {
  TStringList list;
  list.SetText(text);
  return {list.begin(), list.end()};
}

TEST(StringList, TextIsReadBackIntoLines) {
  using L = std::vector<std::string>;
  const struct {
    std::string text;
    L lines;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\rb\nc", {"a", "b", "c"}},
      {"a\n\rb", {"a", "", "b"}},
      {"\r\n\r\n", {"", ""}},
      {"a\r\r\nb", {"a", "", "b"}},
      {std::string("ab\0cd\r\nef", 9), {"ab"}},
  };
  for (const auto& c : cases) EXPECT_EQ(LinesOf(c.text), c.lines) << c.text;

  TStringList list;
  list.AddLines(std::string("ab\0cd\r\nef", 9));
  EXPECT_EQ(std::vector<std::string>(list.begin(), list.end()), (L{std::string("ab\0cd", 5), "ef"}));
}

// Lines that hold CR or LF, however they got there, are split as reading
// the list's text back would split them; the others stay as they are.
TEST(StringList, SplitLineEndsSplitsEveryLineThatHoldsOne) {
  using L = std::vector<std::string>;
  TStringList list;
  list.SetText("a\r\nb\r\nc\r\nd");
  list.Add("e\rf");
  list.Add("g\r");
  list.Add(std::string("h\0", 2));
  list.SplitLineEnds();
  EXPECT_EQ(L(list.begin(), list.end()), (L{"a", "b", "c", "d", "e", "f", "g", "", std::string("h\0", 2)}));

  list[1] += "\n\nx";  // written through the index: the line is looked at again
  list.Delete(0);      // and the lines before it move up
  list.SplitLineEnds();
  EXPECT_EQ(L(list.begin(), list.end()),
            (L{"b", "", "x", "c", "d", "e", "f", "g", "", std::string("h\0", 2)}));

  list.Clear();
  list.Add("\n");
  list.SplitLineEnds();
  EXPECT_EQ(L(list.begin(), list.end()), (L{"", ""}));
}

TEST(StringList, IndexOutsideTheListRaises) {
  TStringList list;
  list.Add("x");
  EXPECT_EQ(list[0], "x");
  try {
    (void)list[1];
    FAIL() << "no exception";
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "List index out of bounds (1)");
  }
  EXPECT_THROW(list.Delete(-1), std::out_of_range);
}

TEST(StringList, SavesEveryLineWithCrLf) {
  TStringList list;
  list.Add("first");
  list.Add("");
  list.Add("last");
  const std::string path = TempDir() + "/dump.txt";
  list.SaveToFile(path);
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  EXPECT_EQ(content.str(), "first\r\n\r\nlast\r\n");

  const std::string bad = TempDir() + "/no/such/folder/dump.txt";
  try {
    list.SaveToFile(bad);
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot create file " + bad);
  }
}

}  // namespace
}  // namespace halvane::test
