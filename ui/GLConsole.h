// TConsole: the drop-down console over the scene. Its lines end with the
// input line after the prompt ">", it word-wraps what it is told to write,
// blinks a "_" cursor, draws 10 lines over an additive background (the last
// ones, or earlier ones while scrolled back), recalls entered lines, pastes,
// and hands each entered line to OnLine. Made and fed by the main window; the
// console commands and script errors write into it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "render/Input.h"
#include "render/Timer.h"
#include "ui/ConsoleHistory.h"
#include "ui/GLText.h"
#include "ui/GLTexture.h"
#include "ui/StringList.h"

namespace halvane {

// Word wrap at column maxCol (columns and positions count from 1): a line
// breaks after the last break character before the column, an existing
// breakStr always ends a line, nothing inside single or double quotes is
// broken, and a word longer than a line stays whole. The pieces are joined
// with breakStr.
std::string WrapText(std::string_view text, std::string_view breakStr, std::string_view breakChars,
                     int maxCol);

class TConsole {
 public:
  // font must be constructed (it sets CharWidth and CharHeight) and outlive
  // the console. Writes the banner.
  explicit TConsole(TGLFont& font);
  ~TConsole();
  TConsole(const TConsole&) = delete;
  TConsole& operator=(const TConsole&) = delete;

  // Shown exactly while the font fades in; SetVisible starts the font's fade
  // and runs the cursor timer while shown.
  bool Visible() const { return Font->FadeMode != 0; }
  void SetVisible(uint8_t shown);

  // New lines, as any output, bring the view back to the bottom.
  void AddPrompt() { AddLine(">"); }
  void AddLine(const std::string& text) {
    ScrollOffset = 0;
    Lines.Add(text);
  }
  // Appends text wrapped at MaxLineLength with CR LF, a zero byte shown as
  // \0; a line already in the list that holds a CR or LF is split there.
  void Write(std::string_view text);
  // Runs write with the input line taken off and put back after it as it
  // was, so that what write adds lands above the input line: output that
  // comes between entered lines (a screenshot's failure at a frame, a
  // start-up report, a start-up script). Where there is no input line now
  // (inside OnLine, or inside another such call), write just runs.
  void AboveInputLine(const std::function<void()>& write);
  void WriteAboveInputLine(std::string_view text) {
    AboveInputLine([&] { Write(text); });
  }
  // One typed character: 8 deletes (never the prompt), 13 enters the line
  // (as EnterLine(true)), any other code is appended while the line stays
  // within MaxLineLength. The view goes back to the bottom.
  void KeyPress(uint8_t code);
  // Enter: the input line, without its prompt, stays in the list and goes to
  // OnLine, then a new prompt follows. remember: the user typed it, so it
  // goes into History too (lines a run gives with --exec do not).
  void EnterLine(bool remember);
  // The keys the console takes besides typed characters, while it is shown:
  // PageUp and PageDown scroll a page, Ctrl+Up and Ctrl+Down recall entered
  // lines, Shift+Insert pastes the clipboard, Ctrl+Space completes. True
  // when the key was the console's, so that the main window does not act on
  // it too.
  bool KeyDown(uint16_t key, TShiftState shift);
  // The mouse, while the console is shown: each wheel step scrolls a page
  // (steps above 0 turn away from the user: back), the middle button pastes
  // the primary selection.
  void MouseWheel(int steps);
  void MouseDown(TMouseButton button);
  // Each byte of text before its first CR or LF goes through KeyPress, so the
  // length limit holds.
  void Paste(std::string_view text);
  // Completes the name before the end of the input line from
  // CompletionNames, letters compared without case: one match replaces the
  // name, several extend it to what they share and are listed above the
  // input line. A name in capitals only (a built-in) takes the case of what
  // was typed when that has no capital. Nothing that would make the line
  // longer than MaxLineLength.
  void Complete();
  // Moves the view pages * (VisibleLines - 1) lines back (pages above 0) or
  // forward, no further than the first line on the top row or the bottom.
  void Scroll(int pages);
  // Background and VisibleLines lines, the last ones unless scrolled back,
  // when the bottom row shows ScrollMarker; expects SetOrtho2D and the
  // font's GridMode. Allocates nothing.
  void Draw();
  void ToggleCursor() { CursorOn = !CursorOn; }
  // The banner's title block, its first four lines; the About command prints
  // them again.
  static const std::array<std::string, 4>& BannerHead();

  // The console keeps at most this many lines, of at most this many bytes
  // together; the first line then says how many earlier ones were dropped.
  static constexpr size_t MaxLines = 100000;
  static constexpr size_t MaxBytes = size_t{16} << 20;

  TGLFont* Font;      // borrowed
  TStringList Lines;  // oldest first; the last one is the input line
  int VisibleLines = 10;
  int MaxLineLength = 0;                // wrap column and longest input line, prompt included
  std::unique_ptr<TTimer> CursorTimer;  // 200 ms, runs ToggleCursor while shown
  bool CursorOn = false;
  std::function<void(const std::string& line)> OnLine;
  // The names Complete chooses from; set by the owner.
  std::function<std::vector<std::string>()> CompletionNames;
  int Width = 0;
  int Height = 0;
  TTexture Background;  // loaded by the owner
  int CharSet = 0;
  int ScrollOffset = 0;     // lines the view is moved back from the bottom
  TConsoleHistory History;  // entered lines; the owner names their file
  static constexpr std::string_view ScrollMarker = "^ ^ ^";

 private:
  // Puts the entry ago steps back (0 the latest) into the input line, or the
  // line that was being typed for -1.
  void Recall(int ago);
  int MaxScrollOffset() const { return Lines.Count() > VisibleLines ? Lines.Count() - VisibleLines : 0; }

  std::string drawLine_;  // the input line with its cursor; keeps its capacity
  int recalled_ = -1;     // the history entry in the input line; -1: none
  std::string typed_;     // the typed line, kept while entries are recalled
  // Inside OnLine or AboveInputLine, the last line is not the input line:
  // typing and recalling wait for it to come back.
  bool inputLineAway_ = false;
};

}  // namespace halvane
