// The command line of HalvaneTest. With no flags the program behaves as the
// engine always has (start-up dialog, full screen); the flags are for
// automation, benchmarks and users who want a window.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace halvane {

// --camera X,Y,Z[,PITCH,YAW]: a start position and angles in degrees.
struct TStartCamera {
  float X = 0, Y = 0, Z = 0;
  float Pitch = 0, Yaw = 0;
};

// --exec LINE or --run FILE; the steps run in the order given, before the
// first frame.
struct TStartupStep {
  bool IsFile = false;  // --run: Value names a script file; --exec: Value is a console line
  std::string Value;
};

struct TRunOptions {
  // One of the dialog's modes, given with --mode WxH: the dialog is skipped.
  std::optional<int> ModeIndex;
  bool Windowed = false;
  std::optional<uint32_t> Frames;           // close after this many frames
  std::string Screenshot;                   // PNG of the last frame drawn
  bool Bench = false;                       // frame-time line at exit
  bool Batch = false;                       // no modal UI; implied by --frames
  bool CheckGL = false;                     // count GL errors once per frame, print them at exit
  uint32_t BenchEvery = 0;                  // seconds between --bench lines of the frames since the last
  uint32_t ResourcesEvery = 0;              // seconds between lines of heap, GL object and console figures
  bool ReportCamera = false;                // camera position and angles at exit
  bool ReportVSync = false;                 // the swap interval in force at exit
  std::optional<bool> VSync;                // --vsync / --no-vsync; otherwise see Paced
  bool EmptyFrame = false;                  // draw no scene objects: the loop's own cost
  std::string Model;                        // an ASE file drawn in place of the bundled hall
  std::optional<TStartCamera> Camera;       // the start view; otherwise the default or the model's
  float Speed = 0.2f;                       // movement per frame while an arrow key is held
  bool NoFire = false;                      // leave the fire out
  bool Watch = false;                       // load the model again when its files change
  bool CameraFromFile = false;              // --camera file: the model's own first camera
  bool Fire = false;                        // --fire: the fire burns in front of a --model too
  std::vector<std::string> TextureFolders;  // --textures: more folders a model's textures are looked for in
  std::vector<TStartupStep> StartupSteps;
  std::string DumpConsole;
  bool Help = false;
  bool Version = false;
};

// Whether the frames wait for the display: yes unless --no-vsync, and for
// --frames and --bench runs (which measure the engine) only with --vsync.
bool Paced(const TRunOptions& options);

// X,Y,Z or X,Y,Z,PITCH,YAW, finite numbers, as --camera takes them.
bool ParseCamera(std::string_view text, TStartCamera& camera);

// Parses argv; returns false with a message in *error for a bad command line.
bool ParseRunOptions(const std::vector<std::string>& args, TRunOptions& options, std::string* error);

std::string RunOptionsHelp();

}  // namespace halvane
