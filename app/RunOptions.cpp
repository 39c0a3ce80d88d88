#include "app/RunOptions.h"

#include <charconv>

namespace halvane {

namespace {

constexpr const char* kModeNames[] = {"320x240", "640x480", "800x600", "1024x768"};

bool ParseCount(const std::string& text, uint32_t& value) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end && value > 0;
}

}  // namespace

bool ParseRunOptions(const std::vector<std::string>& args, TRunOptions& options, std::string* error) {
  const auto fail = [&](const std::string& message) {
    if (error) *error = message;
    return false;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string text;
    if (arg == "--mode") {
      if (!value(text)) return fail("--mode needs a value such as 640x480");
      options.ModeIndex.reset();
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
    } else if (arg == "--empty-frame") {
      options.EmptyFrame = true;
    } else if (arg == "--batch") {
      options.Batch = true;
    } else if (arg == "--exec") {
      if (!value(text)) return fail("--exec needs a console line");
      options.ExecLines.push_back(text);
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
  return true;
}

std::string RunOptionsHelp() {
  return "Usage: HalvaneTest [options]\n"
         "Run from the folder that holds Data/. With no options the start-up dialog asks for a video\n"
         "mode and the program runs full screen.\n"
         "\n"
         "  --mode WxH           320x240, 640x480, 800x600 or 1024x768; skips the dialog\n"
         "  --windowed           run in a window of the mode's size; the display mode is left alone\n"
         "  --frames N           close after N frames (implies --batch)\n"
         "  --screenshot FILE    write the last frame drawn as a PNG file\n"
         "  --bench              print frames, seconds, fps, median and 99th percentile frame times at exit\n"
         "  --batch              no modal UI: message boxes print to standard error\n"
         "  --bench-every S      also print a --bench line for each S seconds of frames\n"
         "  --check-gl           look for GL errors after every frame; print their count at exit\n"
         "  --resources-every S  every S seconds and at exit, print the heap in use, the GL objects alive\n"
         "                       and the console's line count\n"
         "  --report-camera      print the camera's position and angles at exit\n"
         "  --empty-frame        draw no model, fire or console (measures the frame loop itself)\n"
         "  --exec LINE          type LINE into the console and press Enter before the first frame "
         "(repeatable)\n"
         "  --dump-console FILE  write the console's lines to FILE at exit\n"
         "  --help, --version\n"
         "\n"
         "Keys: arrows move, the mouse looks around, Tab shows the console, Escape quits.\n";
}

}  // namespace halvane
