/*
 * Turns the command line into a TRunOptions in one pass from left to right. A flag's value is
 * stored as soon as it is read, so the last of a repeated flag holds, except for texture folders
 * and start-up steps, which are collected in order. The first bad argument ends the pass with a
 * message, and the fields set before it keep their new values. What depends on more than one flag
 * is checked after the pass or, for the pacing of frames, worked out by Paced when asked.
 */
#include "app/RunOptions.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace halvane {

namespace {

// The position in this list is the ModeIndex: 640x480 gives 1. The loop in ParseRunOptions counts
// to 4, so a mode added here needs that bound raised as well.
constexpr const char* kModeNames[] = {"320x240", "640x480", "800x600", "1024x768"};

// True only when the whole text is a decimal number from 1 to 4294967295. from_chars takes no
// leading space or sign for an unsigned type, reports a larger number through ec, and stops at the
// x of "12x", so that ptr falls short of end. Zero is refused because the callers' fields use 0
// for a report that is off.
bool ParseCount(const std::string& text, uint32_t& value) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end && value > 0;
}

// A finite decimal number, nothing before or after it.
bool ParseNumber(std::string_view text, float& value) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // from_chars also accepts "inf" and "nan", so the text being used up is not enough and the value
  // itself is tested.
  return ec == std::errc() && ptr == end && std::isfinite(value);
}

}  // namespace

// X,Y,Z or X,Y,Z,PITCH,YAW.
bool ParseCamera(std::string_view text, TStartCamera& camera) {
  // The fields in the order they are typed. They are written while parsing, so a refused text may
  // leave the first ones changed; with three numbers Pitch and Yaw keep what the caller had in
  // them.
  float* const fields[] = {&camera.X, &camera.Y, &camera.Z, &camera.Pitch, &camera.Yaw};
  size_t count = 0;
  for (size_t start = 0;; ++count) {
    const size_t comma = text.find(',', start);
    // The count is tested first, since a sixth number would index past the array. Without a
    // further comma the length comes out larger than the text, and substr stops at its end. An
    // empty field, as in "1,,3" or after a last comma, fails in ParseNumber.
    if (count == 5 || !ParseNumber(text.substr(start, comma - start), *fields[count])) return false;
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  // The break skips the last ++count, so count is one less than the numbers read: "1,2,3" ends
  // with count 2 and passes, "1,2,3,4" ends with 3 and is refused.
  return count + 1 == 3 || count + 1 == 5;
}

// An explicit --vsync or --no-vsync wins over the defaults that --frames and --bench bring.
bool Paced(const TRunOptions& options) {
  if (options.VSync) return *options.VSync;
  return !options.Frames && !options.Bench;
}

// args must come without the program's name, as its first entry is already read as an option.
// error may be null.
bool ParseRunOptions(const std::vector<std::string>& args, TRunOptions& options, std::string* error) {
  const auto fail = [&](const std::string& message) {
    if (error) *error = message;
    return false;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Takes the next argument as the value and moves i past it, whatever it looks like: a value
    // beginning with dashes is not read as an option. At the end of the list it returns false and
    // leaves out unchanged.
    const auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string text;
    if (arg == "--mode") {
      if (!value(text)) return fail("--mode needs a value such as 640x480");
      // Cleared first, so that an unknown name after an earlier valid --mode is noticed below
      // instead of passing with the old index.
      options.ModeIndex.reset();
      // The name is also taken with "x16" behind it: 800x600 and 800x600x16 both give index 2.
      for (int m = 0; m < 4; ++m)
        if (text == kModeNames[m] || text == std::string(kModeNames[m]) + "x16") options.ModeIndex = m;
      if (!options.ModeIndex)
        return fail("unknown mode " + text + " (320x240, 640x480, 800x600 or 1024x768)");
    } else if (arg == "--windowed") {
      options.Windowed = true;
    } else if (arg == "--frames") {
      uint32_t frames = 0;
      if (!value(text) || !ParseCount(text, frames)) return fail("--frames needs a positive number");
      options.Frames = frames;
      options.Batch = true;
    } else if (arg == "--screenshot") {
      if (!value(options.Screenshot) || options.Screenshot.empty())
        return fail("--screenshot needs a file name");
    } else if (arg == "--bench") {
      options.Bench = true;
    } else if (arg == "--check-gl") {
      options.CheckGL = true;
    } else if (arg == "--bench-every") {
      uint32_t seconds = 0;
      if (!value(text) || !ParseCount(text, seconds))
        return fail("--bench-every needs a positive number of seconds");
      options.BenchEvery = seconds;
    } else if (arg == "--resources-every") {
      uint32_t seconds = 0;
      if (!value(text) || !ParseCount(text, seconds))
        return fail("--resources-every needs a positive number of seconds");
      options.ResourcesEvery = seconds;
    } else if (arg == "--report-camera") {
      options.ReportCamera = true;
    } else if (arg == "--report-vsync") {
      options.ReportVSync = true;
    } else if (arg == "--vsync" || arg == "--no-vsync") {
      // Both flags set the optional, which stays empty when neither is given; Paced tells the
      // three cases apart.
      options.VSync = arg == "--vsync";
    } else if (arg == "--empty-frame") {
      options.EmptyFrame = true;
    } else if (arg == "--batch") {
      options.Batch = true;
    } else if (arg == "--model") {
      if (!value(options.Model) || options.Model.empty()) return fail("--model needs an ASE file name");
    } else if (arg == "--camera") {
      TStartCamera camera;
      // A missing value leaves text empty, which ParseCamera refuses, so one message serves both
      // mistakes.
      const bool fromFile = value(text) && text == "file";
      if (!fromFile && !ParseCamera(text, camera))
        return fail("--camera needs X,Y,Z or X,Y,Z,PITCH,YAW (numbers), or file");
      // Each --camera replaces the one before it, so a start view and the model's own camera are
      // not both set.
      options.CameraFromFile = fromFile;
      if (fromFile)
        options.Camera.reset();
      else
        options.Camera = camera;
    } else if (arg == "--speed") {
      if (!value(text) || !ParseNumber(text, options.Speed) || options.Speed < 0)
        return fail("--speed needs a number of units per frame, 0 or more");
    } else if (arg == "--no-fire") {
      options.NoFire = true;
    } else if (arg == "--fire") {
      options.Fire = true;
    } else if (arg == "--textures") {
      if (!value(text) || text.empty()) return fail("--textures needs a folder");
      options.TextureFolders.push_back(text);
    } else if (arg == "--watch") {
      options.Watch = true;
    } else if (arg == "--exec") {
      if (!value(text)) return fail("--exec needs a console line");
      // Both --exec and --run append to this one list, which keeps their order relative to each
      // other. An empty console line is accepted here, while an empty script name is refused.
      options.StartupSteps.push_back({false, text});
    } else if (arg == "--run") {
      if (!value(text) || text.empty()) return fail("--run needs a script file name");
      options.StartupSteps.push_back({true, text});
    } else if (arg == "--dump-console") {
      if (!value(options.DumpConsole) || options.DumpConsole.empty())
        return fail("--dump-console needs a file name");
    } else if (arg == "--help" || arg == "-h") {
      options.Help = true;
    } else if (arg == "--version") {
      options.Version = true;
    } else {
      return fail("unknown option " + arg + " (see --help)");
    }
  }
  // Checked after the loop, so --watch may stand before --model.
  if (options.Watch && options.Model.empty()) return fail("--watch needs --model FILE");
  return true;
}

// The options in the order of the README's table, which says more of each.
std::string RunOptionsHelp() {
  // The mode names and the default speed of 0.2 are typed out here, so a change to kModeNames or
  // TRunOptions::Speed needs this text changed too.
  return "Usage: HalvaneTest [options]\n"
         "Run it from the folder that holds Data/, or install it and run it from anywhere. With no\n"
         "options the start-up dialog asks for a video mode and the program runs full screen.\n"
         "\n"
         "  --mode WxH           320x240, 640x480, 800x600 or 1024x768; the dialog is not shown\n"
         "  --windowed           a window of the mode's size; the display mode is left alone\n"
         "  --frames N           close through the normal close path after N frames (implies --batch)\n"
         "  --screenshot FILE    write the last frame drawn as a PNG file\n"
         "  --bench              at exit, print frames, seconds, fps, median and 99th percentile times\n"
         "  --bench-every S      also print a --bench line for each S seconds of frames\n"
         "  --batch              no modal UI: message boxes print to standard error\n"
         "  --exec LINE          type LINE into the console and press Enter before the first frame\n"
         "                       (repeatable; a line longer than the console's input line, or holding\n"
         "                       a Backspace or carriage return, is refused)\n"
         "  --run FILE           run a script file with the console's commands before the first frame,\n"
         "                       its output on the console (repeatable, in order with --exec)\n"
         "  --dump-console FILE  write the console's lines to FILE at exit\n"
         "  --model FILE         draw this ASE file instead of the bundled hall, lit, framed from above\n"
         "  --watch              load the model again when it or one of its textures changes\n"
         "  --camera X,Y,Z[,PITCH,YAW]  start the camera there (angles in degrees); --camera file: at the\n"
         "                       --model's own first camera\n"
         "  --speed UNITS        movement per frame while an arrow key is held (default 0.2)\n"
         "  --no-fire            leave the fire out\n"
         "  --fire               draw the fire in front of a --model too (it burns in the hall only)\n"
         "  --textures DIR       look for a --model's textures in DIR too, after Data/Textures/ and the\n"
         "                       model's folder (repeatable)\n"
         "  --vsync, --no-vsync  wait for the display's refresh or draw as fast as possible (default:\n"
         "                       wait, but not in --frames or --bench runs)\n"
         "  --report-camera      print the camera's position and angles at exit\n"
         "  --report-vsync       print the swap interval in force at exit (-1 adaptive, 1 sync, 0 none)\n"
         "  --resources-every S  every S seconds and at exit, print the heap in use, the GL objects alive\n"
         "                       and the console's line count\n"
         "  --check-gl           look for GL errors after every frame; print their count at exit\n"
         "  --empty-frame        draw no model, fire or console (measures the frame loop itself)\n"
         "  --help, --version\n"
         "\n"
         "Keys: arrows move, the mouse looks around, Tab shows the console, Escape quits; F12 writes a\n"
         "screenshot. With --model the mouse turns, pans and zooms round the model instead, and H lists\n"
         "its keys. Movement and look are per frame, so the frames wait for the display's refresh\n"
         "(see --vsync).\n";
}

}  // namespace halvane
