#include "app/MainWindowRun.h"

#include <cfenv>
#include <csignal>
#include <cstdio>
#include <string>

#include "app/Main.h"
#include "render/Application.h"
#include "render/HeapSettings.h"
#include "render/MessageBox.h"

namespace halvane {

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

int RunMainWindow(const TRunOptions& options, const char* programName) {
  MaskFloatingPointExceptions();
  KeepRunningOverTheFileSizeLimit();
  UseFrameFriendlyHeap();
  SetBatchMode(options.Batch);

  std::string error;
  TApplication& app = Application();
  app.SetTitle("Halvane");
  if (!app.Initialize(&error)) {
    std::fprintf(stderr, "%s: %s\n", programName, error.c_str());
    return 1;
  }
  TMainForm form(options);
  app.SetMainForm(&form);
  app.OnDisplayLost = [&form] { form.DumpConsoleNow(); };
  try {
    form.FormCreate();
    if (form.Started() && !form.RunStartupSteps(options.StartupSteps, &error)) {
      std::fprintf(stderr, "%s: %s\n", programName, error.c_str());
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

}  // namespace halvane
