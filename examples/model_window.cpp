// Opens the engine's window on a model with the first-person camera and the
// console: mouse and arrow keys move, Tab drops the console, Escape quits.
// Run it where Data/ is (an installed share/halvane/ has it).
//   model_window [FILE.ASE [FRAMES SCREENSHOT.png]]
#include <halvane/engine.h>

#include <string>

int main(int argc, char** argv) {
  halvane::EngineOptions options;
  options.width = 800;
  options.height = 600;
  if (argc > 1) options.model = argv[1];
  // Lines for the console, run before the first frame as if typed.
  options.consoleLines = {"Fire(0.3, 0.5, 1, 0.5)", "About"};
  if (argc > 3) {
    options.frames = static_cast<uint32_t>(std::stoul(argv[2]));
    options.screenshot = argv[3];
  }
  return halvane::RunEngine(options);
}
