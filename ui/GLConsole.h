// TConsole: the drop-down console over the scene. Its lines end with the
// input line after the prompt ">", it word-wraps what it is told to write,
// blinks a "_" cursor, draws its last 10 lines over an additive background and
// hands each entered line to OnLine. Made and fed by the main window; the
// console commands and script errors write into it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "render/Timer.h"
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

  void AddPrompt() { Lines.Add(">"); }
  void AddLine(const std::string& text) { Lines.Add(text); }
  // Appends text wrapped at MaxLineLength with CR LF; a line already in the
  // list that holds a CR or LF is split there.
  void Write(std::string_view text);
  // One typed character: 8 deletes (never the prompt), 13 enters the line,
  // any other code is appended while the line stays within MaxLineLength.
  void KeyPress(uint8_t code);
  // Background and the last VisibleLines lines; expects SetOrtho2D and the
  // font's GridMode. Allocates nothing.
  void Draw();
  void ToggleCursor() { CursorOn = !CursorOn; }
  // The banner's title block, its first four lines; the About command prints
  // them again.
  static const std::array<std::string, 4>& BannerHead();

  TGLFont* Font;      // borrowed
  TStringList Lines;  // oldest first; the last one is the input line
  int VisibleLines = 10;
  int MaxLineLength = 0;                // wrap column and longest input line, prompt included
  std::unique_ptr<TTimer> CursorTimer;  // 200 ms, runs ToggleCursor while shown
  bool CursorOn = false;
  std::function<void(const std::string& line)> OnLine;
  int Width = 0;
  int Height = 0;
  TTexture Background;  // loaded by the owner
  int CharSet = 0;

 private:
  std::string drawLine_;  // the input line with its cursor; keeps its capacity
};

}  // namespace halvane
