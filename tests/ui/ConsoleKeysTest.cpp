// TConsole's keys besides typed characters: PageUp, PageDown and the wheel
// scroll back through every line, Ctrl+Up and Ctrl+Down recall entered lines,
// pasting goes through KeyPress; the rows Draw shows while scrolled back.
#include "tests/ui/ConsoleFixture.h"

namespace halvane::test {
namespace {

// Shows the console before each test, because a hidden one takes neither the scroll keys nor the
// recall keys. The helpers send keys the way a user would: Key for the special ones, Enter for
// typed text and a carriage return.
class ConsoleKeysTest : public GLConsoleTest {
 protected:
  void SetUp() override {
    GLConsoleTest::SetUp();
    console_->SetVisible(1);
  }
  // The banner, 40 written lines and the prompt: 50 lines.
  void WriteForty() {
    for (int i = 1; i <= 40; ++i) console_->Write("line " + std::to_string(i));
    console_->AddPrompt();
  }
  // Returns what KeyDown returned: true when the console took the key, false when it is left to
  // others such as the camera.
  bool Key(uint16_t key, TShiftState shift = 0) { return console_->KeyDown(key, shift); }
  // The carriage return also adds a new prompt, so calls can follow one another. The first call
  // needs a prompt already there, since typing goes to the last line.
  void Enter(const std::string& line) {
    Type(line);
    Type("\r");
  }
};

// The steps share one console, so each starts from the offset the step before left. With 50 lines
// and 10 rows the offset runs from 0 to 40.
TEST_F(ConsoleKeysTest, PagesMoveTheViewThroughEveryLine) {
  WriteForty();
  const struct {
    const char* name;
    std::function<void()> act;
    // Lines the view stands above the bottom. A wheel notch moves a page too: two notches down
    // take 40 to 22, one up takes 22 to 31.
    int offset;
  } steps[] = {
      {"PageUp: a page of 9 lines", [this] { Key(VK_PRIOR); }, 9},
      {"PageUp again", [this] { Key(VK_PRIOR); }, 18},
      {"PageDown", [this] { Key(VK_NEXT); }, 9},
      {"four pages up stop at the first line on top",
       [this] {
         // From 9, four pages would reach 45; the offset stops at 40, where row 0 shows the first
         // line.
         for (int i = 0; i < 4; ++i) Key(VK_PRIOR);
       },
       40},
      {"wheel towards the user", [this] { console_->MouseWheel(-2); }, 22},
      {"wheel away from the user", [this] { console_->MouseWheel(1); }, 31},
      {"new output returns to the bottom", [this] { console_->Write("x"); }, 0},
      {"PageDown at the bottom stays there", [this] { Key(VK_NEXT); }, 0},
      {"an added line returns",
       [this] {
         // Scrolls up first; from offset 0 the return to the bottom would prove nothing.
         Key(VK_PRIOR);
         console_->AddLine("y");
       },
       0},
      {"typing returns",
       [this] {
         Key(VK_PRIOR);
         Type("z");
       },
       0},
      {"entering a line returns",
       [this] {
         Key(VK_PRIOR);
         Type("\r");
       },
       0},
  };
  for (const auto& step : steps) {
    step.act();
    EXPECT_EQ(console_->ScrollOffset, step.offset) << step.name;
  }
}

TEST_F(ConsoleKeysTest, HiddenOrShortConsoleTakesNoKeys) {
  WriteForty();
  console_->SetVisible(0);
  EXPECT_FALSE(Key(VK_PRIOR));
  console_->MouseWheel(1);
  EXPECT_EQ(console_->ScrollOffset, 0);
  EXPECT_FALSE(Key(VK_UP, ssCtrl)) << "hidden: Ctrl+Up moves the camera";

  console_->SetVisible(1);
  EXPECT_FALSE(Key(VK_UP)) << "plain arrows stay the camera's";
  EXPECT_FALSE(Key(VK_DOWN, ssShift));
  EXPECT_FALSE(Key(VK_INSERT)) << "Insert without Shift";
  EXPECT_FALSE(Key(VK_LEFT, ssCtrl));

  console_->Lines.Clear();
  console_->AddPrompt();
  // The key is taken even though the view has nowhere to go.
  EXPECT_TRUE(Key(VK_PRIOR));
  EXPECT_EQ(console_->ScrollOffset, 0) << "ten lines or fewer: nothing to scroll back to";
}

TEST_F(ConsoleKeysTest, CtrlArrowsRecallEnteredLines) {
  console_->AddPrompt();
  for (const char* line : {"About;", "", "x := 1", "x := 1", "GLRenderer;"}) Enter(line);
  EXPECT_EQ(console_->History.Entries(), (std::deque<std::string>{"About;", "x := 1", "GLRenderer;"}))
      << "empty lines and repeats are not kept";

  // Not entered, so it is no history entry; walking down past the newest entry must bring it back.
  Type("draft");
  const struct {
    uint16_t key;
    std::string input;
  } steps[] = {
      {VK_UP, ">GLRenderer;"}, {VK_UP, ">x := 1"},        {VK_UP, ">About;"},  {VK_UP, ">About;"},
      {VK_DOWN, ">x := 1"},    {VK_DOWN, ">GLRenderer;"}, {VK_DOWN, ">draft"}, {VK_DOWN, ">draft"},
  };
  // Walks up to the oldest entry and back to the draft, pressing once more at each end to show
  // that the walk stops there without wrapping. Shift held along with Ctrl changes nothing.
  for (const auto& step : steps) {
    EXPECT_TRUE(Key(step.key, ssCtrl | ssShift));
    EXPECT_EQ(Last(), step.input);
  }

  Key(VK_UP, ssCtrl);
  // The backspace removes the semicolon of the recalled "GLRenderer;" before the new character is
  // typed.
  Type("\b!\r");
  EXPECT_EQ(console_->History.Recent(0), "GLRenderer!") << "a recalled line is edited and entered";
  EXPECT_EQ(Last(), ">");
  Key(VK_UP, ssCtrl);
  EXPECT_EQ(Last(), ">GLRenderer!") << "entering starts again from the latest";
}

TEST_F(ConsoleKeysTest, RecallKeepsTheLastHundredWithinTheLengthLimit) {
  console_->AddPrompt();
  for (int i = 0; i < 105; ++i) Enter(std::to_string(i));
  EXPECT_EQ(console_->History.Count(), 100);
  // More presses than entries. Of 0 to 104 the last hundred are 5 to 104, so the walk ends at 5.
  for (int i = 0; i < 120; ++i) Key(VK_UP, ssCtrl);
  EXPECT_EQ(Last(), ">5");

  // Entering ends the walk, so the next Ctrl+Up starts from the latest entry.
  Type("\r");
  // Added directly, because a typed line stops at 38 characters after the prompt and could never
  // be this long.
  console_->History.Add(std::string(60, 'w'));
  Key(VK_UP, ssCtrl);
  EXPECT_EQ(Last(), ">" + std::string(38, 'w'));
  Type("v");
  EXPECT_EQ(Last().size(), 39u) << "the limit holds after a recall";
}

// Ctrl+Space completes the name before the end of the input line; several
// matches extend it to what they share and are listed above it.
TEST_F(ConsoleKeysTest, CtrlSpaceCompletesTheNameBeforeTheCursor) {
  // Out of alphabetical order on purpose: the listing is expected sorted. The names in capitals
  // follow the case of the typed letters, the others keep their own.
  console_->CompletionNames = [] {
    return std::vector<std::string>{"ConDump", "Camera", "CameraYaw", "CameraX", "INTTOSTR", "IF", "INC"};
  };
  // With "Con" the line holds 36 characters; "ConDump" would make it 40, so the line must stay as
  // typed.
  const std::string full = std::string(31, 'x') + "+";  // 33 of the 39 characters with the prompt
  const struct {
    const char* name;
    std::string typed;
    std::string input;  // afterwards
    TLines listed;      // the lines written above the input line
  } cases[] = {
      {"one match, in its declared case", "con", ">ConDump", {}},
      {"several share a part", "x := cam", ">x := Camera", {"Camera  CameraX  CameraYaw"}},
      {"the shared part is there already", "i", ">i", {"if  inc  inttostr"}},
      {"a built-in takes lower case", "a := intt", ">a := inttostr", {}},
      {"and capitals", "INT", ">INTTOSTR", {}},
      {"no match", "zz", ">zz", {}},
      {"no name before the cursor", "x := ", ">x := ", {}},
      {"a number is no name", "1i", ">1i", {}},
      {"too long for the line", full + "Con", ">" + full + "Con", {}},
  };
  for (const auto& c : cases) {
    console_->AddPrompt();
    Type(c.typed);
    // Counts the input line too, which sits at index before - 1 until matches are listed above it.
    const int before = console_->Lines.Count();
    EXPECT_TRUE(Key(VK_SPACE, ssCtrl)) << c.name;
    EXPECT_EQ(Last(), c.input) << c.name;
    const TLines all = Lines();
    // Skips the older lines and the input line at the end. With 10 lines before and one listed,
    // this is index 9 alone; with none listed the range is empty.
    EXPECT_EQ(TLines(all.begin() + before - 1, all.end() - 1), c.listed) << c.name;
  }
  EXPECT_FALSE(Key(VK_SPACE)) << "a plain space is a typed character";
  console_->SetVisible(0);
  EXPECT_FALSE(Key(VK_SPACE, ssCtrl));
}

TEST_F(ConsoleKeysTest, PasteTypesUpToTheFirstLineBreak) {
  const struct {
    const char* name;
    std::string text;
    std::string input;
  } cases[] = {
      {"plain text", "About;", ">About;"},
      {"stops at LF", "x := 1\nQuit;", ">x := 1"},
      {"stops at CR", "ab\r\ncd", ">ab"},
      {"a line break first pastes nothing", "\nabc", ">"},
      {"the length limit holds", std::string(50, 'p'), ">" + std::string(38, 'p')},
      {"control codes go through KeyPress", "ab\bc\td", ">ac\td"},
  };
  for (const auto& c : cases) {
    console_->AddPrompt();
    // Text after a line break is dropped and the break itself is not typed, so a paste cannot
    // enter a line.
    console_->Paste(c.text);
    EXPECT_EQ(Last(), c.input) << c.name;
  }
  EXPECT_EQ(console_->History.Count(), 0) << "nothing was entered";
}

// Scrolled back, the bottom row gives way to a marker, so nine lines of text show instead of ten.
TEST_F(ConsoleDrawTest, ScrolledBackRowsEndWithTheMarker) {
  console_->Lines.Clear();
  for (char c = 'a'; c <= 't'; ++c) console_->AddLine(std::string(1, c));
  console_->AddPrompt();  // 21 lines
  console_->SetVisible(1);
  // Must follow SetVisible, which starts a fade in; mode 2 holds the alpha still, so the pixels
  // read back keep exact glyph numbers.
  font_->SetFade(2);
  console_->CursorOn = true;

  const struct {
    int pages;
    // From 21 lines, one page up puts index 21 - 10 - 9 = 2 on top, 'c'. The second page stops at
    // offset 11, 'a'; a page down leaves offset 2 and index 9, 'j'.
    char top;  // the line on row 0; rows 0 to 8 hold the nine lines from it on
  } views[] = {{1, 'c'}, {1, 'a'}, {-1, 'j'}};
  for (const auto& view : views) {
    console_->Scroll(view.pages);
    // The background is added onto what is there, so an earlier frame would show through.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    console_->Draw();
    // The font image stores the glyph number in the red channel, and glyph 0 is the space, code
    // 32.
    for (int row = 0; row < 9; ++row) EXPECT_EQ(GlyphAtRow(row), view.top + row - 32) << view.top << row;
    EXPECT_EQ(GlyphAtRow(9), '^' - 32) << "the marker, not the last line";
    // The marker is carets with spaces between them, so the samples here fall on a space and then
    // on the next caret.
    EXPECT_EQ(At(10, 9 * 16 + 2)[0], ' ' - 32);
    EXPECT_EQ(At(18, 9 * 16 + 2)[0], '^' - 32);
  }
  // Offset 2 less a page stops at 0.
  console_->Scroll(-1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  console_->Draw();
  EXPECT_EQ(GlyphAtRow(8), 't' - 32);
  EXPECT_EQ(GlyphAtRow(9), '>' - 32) << "back at the bottom: the input line";
}

}  // namespace
}  // namespace halvane::test
