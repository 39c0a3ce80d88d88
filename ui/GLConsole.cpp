/*
 * Word-wraps output and keeps the console's list of lines, whose last line doubles as the input
 * line. Typed, pasted, recalled and completed text edits that line in place; EnterLine strips its
 * prompt, passes it to OnLine and adds a new prompt. While OnLine or an AboveInputLine callback
 * runs, inputLineAway_ marks the last line as output, and the editing methods return early. Draw
 * shows a window of lines placed by ScrollOffset, which Write and the edits set back to 0. The
 * constructor writes the banner without a prompt, so AddPrompt must come before the first key.
 */
#include "ui/GLConsole.h"

#include <GL/gl.h>

#include <algorithm>

#include "math/TextCase.h"
#include "render/Clipboard.h"

namespace halvane {

namespace {

bool IsQuote(char c) {
  return c == '\'' || c == '"';
}

// Complete uses this to find where a name starts: in "cam.po" the dot ends the search, leaving
// "po".
bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool HasLowerCase(std::string_view text) {
  for (const char c : text)
    if (c >= 'a' && c <= 'z') return true;
  return false;
}

bool HasUpperCase(std::string_view text) {
  for (const char c : text)
    if (c >= 'A' && c <= 'Z') return true;
  return false;
}

// Changes A to Z alone, so the bytes of UTF-8 characters pass through unaltered.
std::string LowerCase(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

}  // namespace

// Scans once, keeping in breakPosition the latest place outside quotes where a line may end. With
// maxCol 5, "aaa bbb" is cut once its fifth character is read: the first piece keeps its space,
// and column restarts at 2 because one "b" is already behind the scan.
std::string WrapText(std::string_view text, std::string_view breakStr, std::string_view breakChars,
                     int maxCol) {
  // Positions are 1-based as in the rule; at(p) is the character at p.
  const auto at = [&](size_t p) { return text[p - 1]; };
  const auto isBreakChar = [&](char c) { return breakChars.find(c) != std::string_view::npos; };
  const size_t n = text.size();
  long column = 1;
  size_t position = 1;
  size_t lineStart = 1;
  size_t breakPosition = 0;
  char quote = 0;
  bool existingBreak = false;
  std::string result;
  result.reserve(n + n / 8);
  while (position <= n) {
    const char c = at(position);
    if (!breakStr.empty() && c == breakStr[0]) {
      if (quote == 0) {
        existingBreak = SameIgnoringCase(breakStr, text.substr(position - 1, breakStr.size()));
        if (existingBreak) {
          // Stops on the last character of the break, so that the shared increment below steps
          // past it and the piece takes in the whole break.
          position += breakStr.size() - 1;
          breakPosition = position;
        }
      }
    } else if (isBreakChar(c)) {
      if (quote == 0) breakPosition = position;
    } else if (IsQuote(c)) {
      // A quote is closed by its own mark alone; the apostrophe of "it's" within double quotes is
      // plain text.
      if (c == quote)
        quote = 0;
      else if (quote == 0)
        quote = c;
    }
    ++position;
    ++column;
    // After a cut breakPosition equals lineStart, so a long word runs on past maxCol until another
    // break character turns up.
    if (quote == 0 && (existingBreak || (column > maxCol && breakPosition > lineStart))) {
      column = static_cast<long>(position) - static_cast<long>(breakPosition);
      result.append(text.substr(lineStart - 1, breakPosition - lineStart + 1));
      if (!IsQuote(c)) {
        // The skipped characters stay in the text, since lineStart still follows the cut, but take
        // up no columns. So the banner's 76 dashes remain one line at maxCol 39: the scan skips to
        // the end and no breakStr is added.
        while (position <= n && (isBreakChar(at(position)) || at(position) == '\r' || at(position) == '\n'))
          ++position;
      }
      if (!existingBreak && position < n) result.append(breakStr);
      ++breakPosition;
      lineStart = breakPosition;
      existingBreak = false;
    }
  }
  if (lineStart <= n) result.append(text.substr(lineStart - 1));
  return result;
}

TConsole::TConsole(TGLFont& font) : Font(&font) {
  Lines.SetBudget(MaxLines, MaxBytes);
  // A screen 640 wide has characters 16 wide, which gives 39 columns.
  MaxLineLength = CharWidth > 0 ? ScreenWidth / CharWidth - 1 : 0;
  CursorTimer = std::make_unique<TTimer>(nullptr);
  CursorTimer->SetEnabled(false);
  CursorTimer->SetInterval(200);
  CursorTimer->OnTimer = [this] { ToggleCursor(); };
  Width = ScreenWidth;
  // Print stretches glyphs to twice CharHeight: ten lines of height 16 take 320, and the
  // background reaches 10 further.
  Height = VisibleLines * CharHeight * 2 + 10;

  for (const std::string& line : BannerHead()) Write(line);
  Write("OpenGL init....OK");
  Write("Console Init....OK");
  Write("Font Init....OK");
  Write("Camera Init....OK");
  Write("Script Init....OK");
}

TConsole::~TConsole() = default;

const std::array<std::string, 4>& TConsole::BannerHead() {
  static const std::array<std::string, 4> head = {std::string(76, '-'), "**Halvane console 2.0**",
                                                  "Halvane engine by the Halvane team", std::string(76, '-')};
  return head;
}

void TConsole::SetVisible(uint8_t shown) {
  Font->SetFade(shown);
  CursorTimer->SetEnabled(shown != 0);
}

// Appends after the last line. With an input line present, callers need WriteAboveInputLine, or
// the output becomes the line that KeyPress edits.
void TConsole::Write(std::string_view text) {
  // Joining the lines and reading them back changes only the lines that hold
  // a CR or LF, and the list knows which ones may. A zero byte in a message
  // (a file name given with one, say) shows as \0, so that nothing after it
  // is lost; one in an old line is kept as it is.
  ScrollOffset = 0;
  Lines.SplitLineEnds();
  if (text.find('\0') == std::string_view::npos) {
    Lines.AddText(WrapText(text, "\r\n", "\t -.", MaxLineLength));
    return;
  }
  std::string shown;
  for (const char c : text) {
    if (c == '\0')
      shown += "\\0";
    else
      shown += c;
  }
  Lines.AddText(WrapText(shown, "\r\n", "\t -.", MaxLineLength));
}

void TConsole::KeyPress(uint8_t code) {
  // While the input line is away, the last line is the running line or its
  // output: what is typed then would be written into them.
  if (Lines.Empty() || inputLineAway_) return;  // no input line yet, or none now
  if (code == 13) {
    EnterLine(true);
    return;
  }
  ScrollOffset = 0;
  std::string& last = Lines[Lines.Count() - 1];
  if (code == 8) {
    if (last.size() > 1) last.pop_back();
  } else if (static_cast<int>(last.size()) + 1 <= MaxLineLength) {
    // With MaxLineLength 39, the prompt and 38 characters fit; further ones are dropped.
    last += static_cast<char>(code);
  }
}

void TConsole::EnterLine(bool remember) {
  if (Lines.Empty() || inputLineAway_) return;
  ScrollOffset = 0;
  std::string& last = Lines[Lines.Count() - 1];
  if (!last.empty()) last.erase(0, 1);
  // A copy, because OnLine may add lines and the reference into the list may not outlast that.
  const std::string line = last;
  recalled_ = -1;
  if (remember) History.Add(line);
  if (OnLine) {
    inputLineAway_ = true;
    try {
      OnLine(line);
    } catch (...) {
      // Left set, the flag would make the console ignore typing from then on.
      inputLineAway_ = false;
      throw;
    }
    inputLineAway_ = false;
  }
  AddPrompt();
}

void TConsole::AboveInputLine(const std::function<void()>& write) {
  if (Lines.Empty() || inputLineAway_) {
    write();
    return;
  }
  std::string input = std::move(Lines[Lines.Count() - 1]);
  Lines.Delete(Lines.Count() - 1);
  inputLineAway_ = true;
  const auto putBack = [&] {
    inputLineAway_ = false;
    // Adds to the list directly, as AddLine would also reset the scroll position.
    Lines.Add(std::move(input));
  };
  try {
    write();
  } catch (...) {
    putBack();
    throw;
  }
  putBack();
}

bool TConsole::KeyDown(uint16_t key, TShiftState shift) {
  if (!Visible()) return false;
  const bool ctrl = (shift & ssCtrl) != 0;
  switch (key) {
    case VK_PRIOR:
      Scroll(1);
      return true;
    case VK_NEXT:
      Scroll(-1);
      return true;
    case VK_UP:
      if (!ctrl) return false;
      // With three entries, recalled_ goes from -1 to 0, 1, 2 and stays there. With no history
      // this is Recall(-1), which leaves the typed line as it was.
      Recall(std::min(recalled_ + 1, History.Count() - 1));
      return true;
    case VK_DOWN:
      if (!ctrl) return false;
      if (recalled_ >= 0) Recall(recalled_ - 1);
      return true;
    case VK_INSERT:
      if ((shift & ssShift) == 0) return false;
      Paste(GetClipboardText());
      return true;
    case VK_SPACE:
      if (!ctrl) return false;
      Complete();
      return true;
    default:
      return false;
  }
}

void TConsole::MouseWheel(int steps) {
  if (Visible()) Scroll(steps);
}

void TConsole::MouseDown(TMouseButton button) {
  if (Visible() && button == TMouseButton::Middle) Paste(GetPrimarySelectionText());
}

// Cutting at the first CR or LF keeps code 13 from KeyPress, so a paste can't enter the line.
void TConsole::Paste(std::string_view text) {
  for (const char c : text.substr(0, text.find_first_of("\r\n"))) KeyPress(static_cast<uint8_t>(c));
}

void TConsole::Complete() {
  if (Lines.Empty() || inputLineAway_ || !CompletionNames) return;
  const std::string input = Lines[Lines.Count() - 1];
  size_t start = input.size();
  while (start > 1 && IsNameChar(input[start - 1])) --start;
  const std::string_view typed = std::string_view(input).substr(start);
  // A number is not the start of a name.
  if (typed.empty() || (typed[0] >= '0' && typed[0] <= '9')) return;
  std::vector<std::string> matches;
  for (std::string& name : CompletionNames()) {
    if (name.size() < typed.size() ||
        !SameIgnoringCase(std::string_view(name).substr(0, typed.size()), typed))
      continue;
    // For a name SIN, typing "si" gives "sin", while "Si" gives "SIN".
    matches.push_back(!HasLowerCase(name) && !HasUpperCase(typed) ? LowerCase(std::move(name))
                                                                  : std::move(name));
  }
  if (matches.empty()) return;
  std::sort(matches.begin(), matches.end(),
            [](const std::string& a, const std::string& b) { return UpperCase(a) < UpperCase(b); });
  size_t shared = matches[0].size();
  // Shrinks shared to the prefix common to all matches: "camera_x" and "camera_y" leave 7,
  // "camera_".
  for (const std::string& name : matches) {
    size_t n = 0;
    while (n < shared && n < name.size() && SameIgnoringCase(matches[0].substr(n, 1), name.substr(n, 1))) ++n;
    shared = n;
  }
  // start counts the prompt and the text before the name, so the sum is the new line's full
  // length. When it is too long the line stays, but several matches are still listed.
  if (start + shared <= static_cast<size_t>(MaxLineLength) && shared >= typed.size()) {
    Lines[Lines.Count() - 1] = input.substr(0, start) + matches[0].substr(0, shared);
    ScrollOffset = 0;
  }
  if (matches.size() > 1) {
    std::string listing;
    for (const std::string& name : matches) listing += (listing.empty() ? "" : "  ") + name;
    WriteAboveInputLine(listing);
  }
}

// A page is one line short of the view because ScrollMarker covers the bottom row while scrolled
// back. Of 25 lines, offset 0 shows 15 to 24 (from 0) and offset 9 shows 6 to 14 above the marker,
// so none is missed.
void TConsole::Scroll(int pages) {
  const long moved = static_cast<long>(ScrollOffset) + static_cast<long>(pages) * (VisibleLines - 1);
  ScrollOffset = static_cast<int>(std::clamp<long>(moved, 0, MaxScrollOffset()));
}

void TConsole::Recall(int ago) {
  if (Lines.Empty() || inputLineAway_ || ago < -1 || ago >= History.Count()) return;
  std::string& last = Lines[Lines.Count() - 1];
  // Saved just when leaving the typed line; saving on later steps would overwrite it with a
  // recalled entry.
  if (recalled_ < 0) typed_.assign(last, std::min<size_t>(1, last.size()));
  recalled_ = ago;
  const std::string& text = ago < 0 ? typed_ : History.Recent(ago);
  // A long entry is cut to leave room for the prompt; the history keeps it whole.
  last.assign(">").append(text, 0, static_cast<size_t>(std::max(MaxLineLength - 1, 0)));
  ScrollOffset = 0;
}

void TConsole::Draw() {
  if (!Visible()) return;
  glLoadIdentity();
  Background.AdditiveBlend();
  Background.Bind();
  DrawTexturedQuad(Width, Height);
  // Text and background both lie at z 0, so the depth test could reject the text.
  glDisable(GL_DEPTH_TEST);
  const TStringList& lines = Lines;
  const int count = lines.Count();
  // Limited again here, since the list may have become shorter since the last Scroll.
  const int offset = std::min(ScrollOffset, MaxScrollOffset());
  const int end = count - offset;
  const int first = end > VisibleLines ? end - VisibleLines : 0;
  for (int k = first, row = 0; k < end; ++k, ++row) {
    if (offset > 0 && k == end - 1) {
      Font->Print(0, row, static_cast<unsigned>(CharSet), ScrollMarker);
    } else if (k == count - 1 && CursorOn) {
      // The cursor goes onto a copy, so it never becomes part of the input.
      drawLine_.assign(lines[k]);
      drawLine_ += '_';
      Font->Print(0, row, static_cast<unsigned>(CharSet), drawLine_);
    } else {
      Font->Print(0, row, static_cast<unsigned>(CharSet), lines[k]);
    }
  }
  glEnable(GL_DEPTH_TEST);
}

}  // namespace halvane
