#include "render/GLInfo.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <climits>
#include <sstream>
#include <vector>

#include "tests/support/GLTestContext.h"

namespace halvane::test {
namespace {

TEST(ExtensionPieceTest, PiecesCarryTheBlankBeforeThemExceptTheFirst) {
  struct Case {
    const char* list;
    int32_t index;
    const char* piece;
  };
  const Case cases[] = {
      {"A B C ", 0, "A "},
      {"A B C ", 1, " B"},
      {"A B C ", 2, " C"},
      {"A B C ", 3, " "},
      {"A B C ", 4, ""},
      {"A B C ", 100, ""},
      {"A B C", 2, " C"},
      {"A B C", 3, ""},
      {"GL_one", 0, "GL_one"},
      {"GL_one", 1, ""},
      {"A  B", 1, " "},  // two blanks: a piece of one blank
      {"A  B", 2, " B"},
      {" A B", 0, ""},         // a leading blank leaves piece 0 empty
      {" A B", 1, " A "},      // its start is taken as 1 but the count stays 3
      {"A\tB C", 0, "A\tB "},  // only code 32 separates
      {"", 0, ""},
      {"", 1, ""},
      {"A B C ", -1, ""},
      {"A B C ", INT32_MIN, ""},
      {"A B C ", INT32_MAX, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ExtensionPiece(c.list, c.index), c.piece) << '"' << c.list << "\" piece " << c.index;
}

TEST(ExtensionPieceTest, CountStopsAtTheFirstBlankOrEmptyPiece) {
  struct Case {
    const char* list;
    int32_t count;
  };
  const Case cases[] = {
      {"A B C ", 3},   {"A B C", 3}, {"A  B", 1},   {" A B", 0},
      {"", 0},         {" ", 0},     {"GL_one", 1}, {"A \x01 B", 1},  // a control character is blank
      {"A \xE9 B", 3},                                                // a byte above 127 is not
  };
  for (const Case& c : cases) EXPECT_EQ(ExtensionPieceCount(c.list), c.count) << '"' << c.list << '"';
}

class GLInfoTest : public GLTest {};

TEST_F(GLInfoTest, ReadsTheStringsOfTheCurrentContext) {
  EXPECT_EQ(GetRendererString(), reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  const std::string all = GetExtensionsString();
  ASSERT_FALSE(all.empty());

  // The context's list has single blanks between its names, so the count is
  // the number of names and each piece is one name with one blank.
  std::istringstream words(all);
  std::vector<std::string> names;
  for (std::string name; words >> name;) names.push_back(name);
  ASSERT_EQ(GetExtensionCount(), static_cast<int32_t>(names.size()));
  EXPECT_EQ(GetExtension(0), names[0] + " ");
  for (size_t i = 1; i < names.size(); ++i) EXPECT_EQ(GetExtension(static_cast<int32_t>(i)), " " + names[i]);
}

}  // namespace
}  // namespace halvane::test
