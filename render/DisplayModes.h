// Display modes of the default display: the list of modes, the change to a
// mode record with a field mask, and the way back to the desktop mode. The
// mode search of the GL context runs over the IDisplayModes interface so that
// tests can give it any list.
#pragma once

#include <cstdint>

namespace halvane {

constexpr uint32_t DM_BITSPERPEL = 0x40000;
constexpr uint32_t DM_PELSWIDTH = 0x80000;
constexpr uint32_t DM_PELSHEIGHT = 0x100000;
constexpr uint32_t CDS_FULLSCREEN = 4;
constexpr int32_t DISP_CHANGE_SUCCESSFUL = 0;
constexpr int32_t DISP_CHANGE_BADMODE = -2;

struct TDevMode {
  uint32_t BitsPerPel = 0;
  uint32_t PelsWidth = 0;
  uint32_t PelsHeight = 0;
  uint32_t DisplayFrequency = 0;
  uint32_t Fields = 0;  // which of the three fields a change sets
};

class IDisplayModes {
 public:
  virtual ~IDisplayModes() = default;
  // Reads mode i into mode; false past the end of the list.
  virtual bool EnumMode(uint32_t index, TDevMode& mode) = 0;
  // Changes to mode (the fields its mask names; the others stay as the
  // desktop has them). Returns DISP_CHANGE_SUCCESSFUL on success.
  virtual int32_t ChangeMode(const TDevMode& mode, uint32_t flags) = 0;
  // Returns the display to the desktop mode.
  virtual void RestoreDesktopMode() = 0;
};

// The real display, through the window system.
IDisplayModes& SystemDisplayModes();

}  // namespace halvane
