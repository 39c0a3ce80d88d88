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

// A budget of lines and bytes: the oldest lines go, the first line counts
// them, and the last line stays however long it is.
TEST(StringList, BudgetDropsTheOldestLinesAndSaysHowMany) {
  using L = std::vector<std::string>;
  TStringList list;
  list.SetBudget(4, 1000);
  for (int i = 1; i <= 3; ++i) list.Add("line " + std::to_string(i));
  list.Add("line 4");
  EXPECT_EQ(L(list.begin(), list.end()), (L{"line 1", "line 2", "line 3", "line 4"})) << "within the budget";
  list.Add("line 5");
  EXPECT_EQ(L(list.begin(), list.end()), (L{"(2 earlier lines dropped)", "line 3", "line 4", "line 5"}));
  list.AddText("a\r\nb\r\nc");
  EXPECT_EQ(L(list.begin(), list.end()), (L{"(5 earlier lines dropped)", "a", "b", "c"}));
  EXPECT_EQ(list.DroppedCount(), 5u);

  // Bytes, with the last line grown through the index before the next one
  // comes: its size counts as it is then.
  list.Clear();
  list.SetBudget(100, 10);
  list.Add("12345");
  list[0] += "678";
  list.Add("ab");
  EXPECT_EQ(L(list.begin(), list.end()), (L{"12345678", "ab"}));
  list.Add("c");
  EXPECT_EQ(L(list.begin(), list.end()), (L{"(1 earlier line dropped)", "ab", "c"}));
  list.Add(std::string(50, 'x'));
  EXPECT_EQ(L(list.begin(), list.end()), (L{"(3 earlier lines dropped)", std::string(50, 'x')}));

  // Lines split by a line end inside them count each on its own.
  list.Clear();
  list.SetBudget(3, 1000);
  list.Add("a");
  list.Add("b\nc\nd");
  list.SplitLineEnds();
  EXPECT_EQ(L(list.begin(), list.end()), (L{"(2 earlier lines dropped)", "c", "d"}));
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
