// HalvaneTest: the engine's program. Makes the main window, runs the message
// loop, and ends with the status the run earned.
#include <cfenv>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "app/Main.h"
#include "app/RunOptions.h"
#include "render/Application.h"
#include "render/HeapSettings.h"
#include "render/MessageBox.h"

namespace {

// Every floating-point exception stays masked for the whole run: divisions
// by zero and overflows give infinities or NaN.
void MaskFloatingPointExceptions() {
  std::fenv_t environment;
  std::feholdexcept(&environment);
}

// Over a file size limit the system would end the program with SIGXFSZ in
// the middle of a write; ignored, the write fails with EFBIG and the file
// writers report it ("Cannot write file ...") and leave the old file.
void KeepRunningOverTheFileSizeLimit() {
  std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace halvane;
  const std::vector<std::string> args(argv + 1, argv + argc);
  TRunOptions options;
  std::string error;
  if (!ParseRunOptions(args, options, &error)) {
    std::fprintf(stderr, "HalvaneTest: %s\n", error.c_str());
    return 2;
  }
  if (options.Help) {
    std::fputs(RunOptionsHelp().c_str(), stdout);
    return 0;
  }
  if (options.Version) {
    std::printf("HalvaneTest %s\n", HALVANE_VERSION);
    return 0;
  }
  MaskFloatingPointExceptions();
  KeepRunningOverTheFileSizeLimit();
  UseFrameFriendlyHeap();
  SetBatchMode(options.Batch);

  TApplication& app = Application();
  app.SetTitle("Halvane");
  if (!app.Initialize(&error)) {
    std::fprintf(stderr, "HalvaneTest: %s\n", error.c_str());
    return 1;
  }
  TMainForm form(options);
  app.SetMainForm(&form);
  app.OnDisplayLost = [&form] { form.DumpConsoleNow(); };
  try {
    form.FormCreate();
    if (form.Started() && !form.RunStartupSteps(options.StartupSteps, &error)) {
      std::fprintf(stderr, "HalvaneTest: %s\n", error.c_str());
      form.SetExitCode(2);
      app.Terminate();
    }
  } catch (const std::exception& e) {
    app.ShowException(e);
    // No frame will ever be drawn; a batch run has nobody to press Escape.
    if (options.Batch) {
      form.SetExitCode(1);
      app.Terminate();
    }
  }
  if (!app.Terminated()) {
    form.Show();
    app.Run();
  }
  form.Destroy();
  app.OnDisplayLost = nullptr;
  return form.ExitCode();
}
