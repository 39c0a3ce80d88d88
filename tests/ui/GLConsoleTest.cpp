// TConsole: the banner, Write with the wrap rule, KeyPress, the cursor
// timer, visibility through the font's fade and the rows Draw puts on screen.
#include <GL/gl.h>

#include <random>

#include "tests/ui/ConsoleFixture.h"

namespace halvane::test {
namespace {

TEST_F(GLConsoleTest, BannerAndSizes) {
  const std::string dashes(76, '-');
  EXPECT_EQ(Lines(), (TLines{dashes, "**Halvane console 2.0**", "Halvane engine by the Halvane team", dashes,
                             "OpenGL init....OK", "Console Init....OK", "Font Init....OK",
                             "Camera Init....OK", "Script Init....OK"}));
  console_->AddPrompt();
  EXPECT_EQ(console_->Lines.Count(), 10);
  EXPECT_EQ(Last(), ">");
  EXPECT_EQ(console_->MaxLineLength, 39);
  EXPECT_EQ(console_->VisibleLines, 10);
  EXPECT_EQ(console_->Width, 640);
  EXPECT_EQ(console_->Height, 330);
  EXPECT_EQ(console_->CharSet, 0);
  EXPECT_EQ(console_->Font, font_.get());
  EXPECT_EQ(console_->Background.GetID(), 0u);
}

TEST_F(GLConsoleTest, WriteWrapsAtMaxLineLength) {
  const struct {
    const char* name;
    std::string text;
    TLines added;
  } cases[] = {
      {"empty text adds nothing", "", {}},
      {"54 characters",
       "aaaaaaa bbbbbbb ccccccc ddddddd eeeeeeeeeeeeeeeeeeeeee",
       {"aaaaaaa bbbbbbb ccccccc ddddddd ", "eeeeeeeeeeeeeeeeeeeeee"}},
      {"60 characters of short words",
       "Unknown name in the line you typed at the prompt just now ok",
       {"Unknown name in the line you typed at ", "the prompt just now ok"}},
      {"quoted text is not broken",
       "Syntax error near \"aaaa bbbb cccc dddd eeee ffff\" at 3",
       {"Syntax error near ", "\"aaaa bbbb cccc dddd eeee ffff\" at 3"}},
      {"a word of 50 letters", std::string(50, 'w'), {std::string(50, 'w')}},
      {"line ends in the text", "one\r\ntwo\nthree\n\rfour\r\n", {"one", "two", "three", "", "four"}},
      {"a zero byte shows as \\0", std::string("Cannot create file a\0b", 22), {"Cannot create file a\\0b"}},
  };
  for (const auto& c : cases) {
    const int before = console_->Lines.Count();
    console_->Write(c.text);
    const TLines all = Lines();
    EXPECT_EQ(TLines(all.begin() + before, all.end()), c.added) << c.name;
  }
}

TEST_F(GLConsoleTest, AddLineKeepsTextWhole) {
  console_->AddLine("");
  console_->AddLine(std::string(60, 'x') + " y");
  EXPECT_EQ(Added(), (TLines{"", std::string(60, 'x') + " y"}));
}

TEST_F(GLConsoleTest, WriteSplitsOldLinesAtTheirLineEnds) {
  console_->AddPrompt();
  Type("ab\ncd");
  console_->AddLine("ef\r");
  console_->AddLine(std::string("g\0h", 3));
  console_->Write("x");
  EXPECT_EQ(Added(), (TLines{">ab", "cd", "ef", "", std::string("g\0h", 3), "x"}));
}

// The console's lines as the rule builds them on every Write: all lines
// joined, each followed by CR LF, the wrapped text (its zero bytes shown as
// \0) appended and the whole read back, a line ending at CR, LF or CR LF.
TLines ReadBackAfterWrite(const TLines& lines, std::string_view text, int maxCol) {
  std::string joined;
  for (const std::string& line : lines) joined.append(line).append("\r\n");
  std::string shown;
  for (const char c : text) shown += c == '\0' ? std::string("\\0") : std::string(1, c);
  joined.append(WrapText(shown, "\r\n", "\t -.", maxCol));
  TLines result;
  for (size_t p = 0; p < joined.size();) {
    const size_t end = joined.find_first_of("\r\n", p);
    result.emplace_back(joined.substr(p, end == std::string::npos ? std::string::npos : end - p));
    if (end == std::string::npos) break;
    p = end + (joined.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  return result;
}

// Texts of words, break characters, quotes and line ends, from one to a few
// hundred characters; now and then a zero byte.
std::string RandomText(std::mt19937& random) {
  static const char* const pieces[] = {" ", " ", " ", "  ", "-", ".", "\t", "'", "\"", "\r\n", "\n", "\r"};
  std::string text;
  const size_t length = random() % 4 == 0 ? 100 + random() % 900 : 1 + random() % 60;
  while (text.size() < length) {
    if (random() % 2 == 0) {
      text.append(1 + random() % 12, static_cast<char>('a' + random() % 26));
    } else if (random() % 200 == 0) {
      text += '\0';
    } else {
      text += pieces[random() % std::size(pieces)];
    }
  }
  return text;
}

// Writes of every kind mixed with lines added whole and input lines that hold
// a typed line feed: after 10,000 lines the console holds exactly what the
// rule gives.
TEST_F(GLConsoleTest, TenThousandWrittenLinesFollowTheRule) {
  std::mt19937 random(20261225);
  TLines expected = Lines();
  int writes = 0;
  while (console_->Lines.Count() < 10000) {
    switch (random() % 10) {
      case 0: {
        const std::string text = RandomText(random);
        console_->AddLine(text);
        expected.push_back(text);
        break;
      }
      case 1: {
        std::string keys;
        for (size_t n = random() % 20; n > 0; --n) keys += "ab \n-"[random() % 5];
        console_->AddPrompt();
        Type(keys);
        expected.push_back(">" + keys);
        if (random() % 2 == 0) {
          Type("\r");
          expected.back().erase(0, 1);
          expected.push_back(">");
        }
        break;
      }
      default: {
        const std::string text = RandomText(random);
        console_->Write(text);
        expected = ReadBackAfterWrite(expected, text, console_->MaxLineLength);
        ++writes;
        if (writes % 64 == 0) {
          ASSERT_EQ(Lines(), expected) << "after write " << writes;
        }
      }
    }
  }
  console_->Write("last");
  EXPECT_EQ(Lines(), ReadBackAfterWrite(expected, "last", console_->MaxLineLength));
}

// A script that prints without end: the console stays within its budget,
// says how much it dropped, and its input line still works.
TEST_F(GLConsoleTest, EndlessOutputKeepsTheLastLinesWithinTheBudget) {
  console_->AddPrompt();
  console_->OnLine = [this](const std::string&) {
    for (size_t i = 0; i < TConsole::MaxLines; ++i) console_->Write("line " + std::to_string(i));
  };
  Type("x\r");
  const size_t count = static_cast<size_t>(console_->Lines.Count());
  EXPECT_EQ(count, TConsole::MaxLines);
  // 9 banner lines, the entered line, MaxLines written and the new prompt,
  // with the note in the place of the first one.
  const size_t dropped = 9 + 1 + TConsole::MaxLines + 1 - (TConsole::MaxLines - 1);
  EXPECT_EQ(console_->Lines[0], "(" + std::to_string(dropped) + " earlier lines dropped)");
  EXPECT_EQ(console_->Lines[1], "line " + std::to_string(dropped - 10));
  EXPECT_EQ(console_->Lines[static_cast<int>(count) - 2], "line " + std::to_string(TConsole::MaxLines - 1));
  Type("ab");
  EXPECT_EQ(Last(), ">ab");
  console_->Write(std::string(TConsole::MaxBytes, 'w'));  // one line past the byte budget alone
  EXPECT_EQ(console_->Lines.Count(), 2);
  EXPECT_EQ(console_->Lines[1].size(), TConsole::MaxBytes);
}

TEST_F(GLConsoleTest, KeyPress) {
  const struct {
    const char* name;
    std::string keys;
    std::string input;  // the input line afterwards
  } cases[] = {
      {"letters after the prompt", "ab", ">ab"},
      {"backspace never deletes the prompt", "ab\b\b\b", ">"},
      {"backspace on the prompt alone", "\b", ">"},
      {"control codes are kept", "a\tb\nc\x1b", ">a\tb\nc\x1b"},
      {"38 characters after the prompt at most", std::string(45, 'x'), ">" + std::string(38, 'x')},
      {"room again after a backspace", std::string(40, 'x') + "\byz", ">" + std::string(37, 'x') + "y"},
  };
  for (const auto& c : cases) {
    console_->AddPrompt();
    Type(c.keys);
    EXPECT_EQ(Last(), c.input) << c.name;
  }
}

TEST_F(GLConsoleTest, EnterHandsTheLineToOnLineThenAddsAPrompt) {
  TLines received;
  console_->OnLine = [&](const std::string& line) {
    received.push_back(line);
    console_->Write("reply to " + line);
  };
  console_->AddPrompt();
  Type("About;\r\r");
  EXPECT_EQ(received, (TLines{"About;", ""}));
  EXPECT_EQ(Added(), (TLines{"About;", "reply to About;", "", "reply to ", ">"}));

  console_->OnLine = nullptr;
  Type("x\r");
  EXPECT_EQ(Last(), ">") << "no callback: the line stays and a prompt follows";

  console_->OnLine = [](const std::string&) { throw std::runtime_error("boom"); };
  Type("y");
  EXPECT_THROW(Type("\r"), std::runtime_error);
  EXPECT_EQ(Last(), "y") << "no new prompt after a failing callback";
}

// Output between entered lines goes above the input line, which stays as
// typed; inside a running line (or a nested call) it is plain output.
TEST_F(GLConsoleTest, OutputAboveTheInputLineLeavesItAsTyped) {
  console_->AddPrompt();
  Type("ab");
  console_->WriteAboveInputLine("a frame's message");
  EXPECT_EQ(Added(), (TLines{"a frame's message", ">ab"}));
  Type("c");
  EXPECT_EQ(Last(), ">abc");

  console_->AboveInputLine([&] {
    Type("typed meanwhile");  // a key from a message pass: no input line to take it
    console_->Write("first");
    console_->WriteAboveInputLine("nested");
  });
  EXPECT_EQ(Added(), (TLines{"a frame's message", "first", "nested", ">abc"}));

  console_->OnLine = [&](const std::string&) { console_->WriteAboveInputLine("reply"); };
  Type("\r");
  EXPECT_EQ(Added(), (TLines{"a frame's message", "first", "nested", "abc", "reply", ">"}));

  console_->OnLine = [](const std::string&) {};
  Type("typed");
  console_->EnterLine(true);
  Type("given");
  console_->EnterLine(false);
  EXPECT_EQ(console_->History.Entries(), (std::deque<std::string>{"abc", "typed"}))
      << "a line entered for the user stays out of the history";
  EXPECT_EQ(Last(), ">");
}

// A script that processes messages while it runs lets keys reach the
// console; they must not edit the running line or its output, and typing
// works again from the new prompt on.
TEST_F(GLConsoleTest, KeysTypedWhileALineRunsChangeNoLine) {
  int runs = 0;
  console_->SetVisible(1);
  console_->History.Add("recalled");
  console_->OnLine = [&](const std::string&) {
    ++runs;
    console_->Write("working");
    Type("xy\b\r");
    console_->Paste("pasted");
    EXPECT_TRUE(console_->KeyDown(VK_UP, ssCtrl));
  };
  console_->AddPrompt();
  Type("run;\r");
  EXPECT_EQ(runs, 1) << "no second line was entered while the first ran";
  EXPECT_EQ(Added(), (TLines{"run;", "working", ">"}));
  Type("z");
  EXPECT_EQ(Last(), ">z");

  console_->OnLine = [](const std::string&) { throw std::runtime_error("boom"); };
  EXPECT_THROW(Type("\r"), std::runtime_error);
  Type("w");
  EXPECT_EQ(Last(), "zw") << "a failing line does not leave the console refusing keys";
}

TEST_F(GLConsoleTest, KeyPressWithoutAnyLineIsIgnored) {
  console_->Lines.Clear();
  Type("a\b\r");
  EXPECT_EQ(console_->Lines.Count(), 0);
}

TEST_F(GLConsoleTest, VisibilityFollowsTheFontFadeAndRunsTheCursorTimer) {
  EXPECT_EQ(console_->CursorTimer->Interval(), 200u);
  EXPECT_FALSE(console_->CursorTimer->Enabled());
  EXPECT_FALSE(console_->Visible());

  console_->SetVisible(1);
  EXPECT_TRUE(console_->Visible());
  EXPECT_EQ(font_->FadeMode, 1);
  EXPECT_FALSE(font_->FadeDone);
  EXPECT_TRUE(console_->CursorTimer->Enabled());
  EXPECT_FALSE(console_->CursorOn);
  console_->CursorTimer->FireIfDue(GetTickCount() + 200);
  EXPECT_TRUE(console_->CursorOn);
  console_->CursorTimer->FireIfDue(GetTickCount() + 400);
  EXPECT_FALSE(console_->CursorOn);

  console_->SetVisible(0);
  EXPECT_FALSE(console_->Visible());
  EXPECT_EQ(font_->FadeMode, 0);
  EXPECT_FALSE(console_->CursorTimer->Enabled());
}

TEST_F(ConsoleDrawTest, HiddenConsoleDrawsNothing) {
  console_->Draw();
  EXPECT_EQ(At(2, 2), (std::vector<uint8_t>{0, 40, 0, 0}));
}

// Twelve lines: rows 0 to 9 show the last ten, the input line with its
// cursor at the bottom; the background is added onto the scene.
TEST_F(ConsoleDrawTest, LastTenLinesOverTheAdditiveBackground) {
  TBytes blue(8 * 8 * 3);
  for (size_t i = 2; i < blue.size(); i += 3) blue[i] = 80;
  ASSERT_TRUE(console_->Background.LoadFromFile(WriteJPEG(TempDir(), "conback.JPG", 8, 8, blue)));
  console_->Lines.Clear();
  for (char c = 'a'; c <= 'k'; ++c) console_->AddLine(std::string(1, c));
  console_->AddPrompt();
  console_->SetVisible(1);
  font_->SetFade(2);  // keep the alpha at 127 while drawing
  console_->CursorOn = true;

  console_->Draw();
  for (int row = 0; row < 9; ++row) EXPECT_EQ(GlyphAtRow(row), 'c' + row - 32) << row;
  EXPECT_EQ(GlyphAtRow(9), '>' - 32);
  EXPECT_EQ(At(13, 9 * 16 + 2)[0], '_' - 32) << "cursor after the prompt";
  EXPECT_EQ(console_->Height, 170);
  const auto background = At(200, 100);
  EXPECT_EQ(background[0], 0);
  EXPECT_EQ(background[1], 40);
  EXPECT_NEAR(background[2], 80, 3);
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));

  console_->CursorOn = false;
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  console_->Draw();
  EXPECT_NEAR(At(13, 9 * 16 + 2)[2], 80, 3) << "no cursor: only the background";
  EXPECT_EQ(At(200, 175), (std::vector<uint8_t>{0, 40, 0, 0})) << "below the background";
}

TEST_F(ConsoleDrawTest, FewLinesStartAtTheTopRow) {
  console_->Lines.Clear();
  console_->AddLine("z");
  console_->AddPrompt();
  console_->SetVisible(1);
  font_->SetFade(2);
  console_->Draw();
  EXPECT_EQ(GlyphAtRow(0), 'z' - 32);
  EXPECT_EQ(GlyphAtRow(1), '>' - 32);
  EXPECT_EQ(At(2, 2 * 16 + 2), At(200, 2 * 16 + 2)) << "row 2 holds no text";
  // Without a background picture the quad is added untextured.
  EXPECT_EQ(At(200, 100), (std::vector<uint8_t>{255, 255, 255, 255}));
}

}  // namespace
}  // namespace halvane::test
