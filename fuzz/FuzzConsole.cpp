// Fuzzing entry points of the console's text logic: WrapText alone, and a
// console that is written to, typed into and completed. The console needs a font, and
// the font a GL context, both made once for the process.
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzEntries.h"
#include "fuzz/MemoryFile.h"
#include "render/Input.h"
#include "render/OffscreenGL.h"
#include "ui/GLConsole.h"

namespace halvane::fuzz {

namespace {

// A 16 x 16 glyph image of blank 32-bit pixels: enough for the font, whose
// pictures the console never looks at.
std::vector<uint8_t> BlankFontTGA() {
  std::vector<uint8_t> file(18 + 16 * 16 * 4, 0);
  file[2] = 2;
  file[12] = 16;
  file[14] = 16;
  file[16] = 32;
  return file;
}

struct TConsoleWorld {
  TConsoleWorld() {
    std::string error;
    gl = TOffscreenGL::Create(64, 64, &error);
    if (!gl) throw std::runtime_error(error);
    const std::vector<uint8_t> tga = BlankFontTGA();
    font = std::make_unique<TGLFont>(fontFile.Fill(tga.data(), tga.size()));
  }
  std::unique_ptr<TOffscreenGL> gl;
  TMemoryFile fontFile{"halvane-fuzz-font"};
  std::unique_ptr<TGLFont> font;
};

TGLFont& Font() {
  static TConsoleWorld world;
  return *world.font;
}

// Escape quits the program and is never typed into the console: in the
// typed keys it stands for the key or mouse step the next byte chooses.
constexpr uint8_t kEscape = 27;

void PressConsoleKey(TConsole& console, uint8_t choice) {
  switch (choice % 8) {
    case 0:
      console.KeyDown(VK_PRIOR, 0);
      break;
    case 1:
      console.KeyDown(VK_NEXT, 0);
      break;
    case 2:
      console.KeyDown(VK_UP, ssCtrl);  // the entry before
      break;
    case 3:
      console.KeyDown(VK_DOWN, ssCtrl);
      break;
    case 4:
      console.KeyDown(VK_SPACE, ssCtrl);  // completion
      break;
    case 5:
      console.MouseWheel(1);
      break;
    case 6:
      console.MouseWheel(-1);
      break;
    default:
      console.Draw();
      break;
  }
}

}  // namespace

void FuzzConsole(const uint8_t* data, size_t size) {
  TConsole console(Font());
  if (size == 0) return;
  // The first byte is a signed length on purpose: negative and zero lengths are inputs too.
  console.MaxLineLength = static_cast<int8_t>(data[0]);  // NOLINT(bugprone-signed-char-misuse)
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const size_t end = std::min(rest.find('\0'), rest.size());
  console.Write(rest.substr(0, end));
  // An entered line comes back as the program's answer would: written.
  console.OnLine = [&console](const std::string& line) { console.Write(line); };
  console.CompletionNames = [] {
    return std::vector<std::string>{"ConDump", "Camera", "CameraX", "INTTOSTR", "IF", "x"};
  };
  console.AddPrompt();
  console.SetVisible(255);
  const std::string_view keys = rest.substr(std::min(end + 1, rest.size()));
  for (size_t i = 0; i < keys.size(); ++i) {
    const auto key = static_cast<uint8_t>(keys[i]);
    if (key == kEscape && i + 1 < keys.size())
      PressConsoleKey(console, static_cast<uint8_t>(keys[++i]));
    else
      console.KeyPress(key);
  }
  // Then what a frame may bring: a completion of the typed line and a
  // message above it, its zero bytes and all.
  console.Complete();
  console.WriteAboveInputLine(rest);
}

void FuzzWrapText(const uint8_t* data, size_t size) {
  if (size < 3) return;
  const int maxCol = static_cast<int8_t>(data[0]);  // NOLINT(bugprone-signed-char-misuse): signed on purpose
  std::string_view rest(reinterpret_cast<const char*>(data) + 3, size - 3);
  const std::string_view breakStr = rest.substr(0, std::min<size_t>(data[1] % 4, rest.size()));
  rest.remove_prefix(breakStr.size());
  const std::string_view breakChars = rest.substr(0, std::min<size_t>(data[2] % 8, rest.size()));
  rest.remove_prefix(breakChars.size());
  const std::string wrapped = WrapText(rest, breakStr, breakChars, maxCol);
  // Wrapping only drops break characters and line ends and adds break
  // strings, at most one per piece.
  if (wrapped.size() > rest.size() * (breakStr.size() + 1))
    throw std::logic_error("WrapText grew its text beyond one break per character");
}

}  // namespace halvane::fuzz
