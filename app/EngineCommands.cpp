/*
 * Registers the script commands that work on the running scene and carries them out. Load ties
 * each TFunc to a declaration, a help text and a handler; when a script calls the command, the
 * handler evaluates its arguments and acts on the main window's objects. Handlers reach the window
 * through Engine(), which throws before start-up is done, and bad arguments also end in an ERTE.
 * Screenshot commands and F12 only queue a request in screenshots_, which FrameCompleted empties
 * once a frame has been drawn.
 */
#include "app/EngineCommands.h"

#include <cctype>
#include <cfloat>
#include <cmath>

#include "app/Main.h"
#include "app/Screenshot.h"
#include "app/ScreenshotName.h"
#include "render/Application.h"
#include "script/ScriptHost.h"
#include "script/ScriptText.h"
#include "script/ScriptValueText.h"

namespace halvane {

namespace {

// Null for a registry entry that is no TCompFunction, such as a built-in or a keyword; the callers
// tell host commands from the rest by this.
const TFunc* CommandOf(const TFunction& function) {
  const auto* command = dynamic_cast<const TCompFunction*>(&function);
  return command != nullptr ? command->Component : nullptr;
}

// Argument `index` as a number a single can hold; the camera and the fire
// keep singles, and an infinity or NaN there would spoil every later frame.
float NumberArg(const TFunc* sender, TArgList& args, int index) {
  Variant value;
  args.Items(index)->Eval(value);
  const long double number = VariantToFloat(value);
  // Written as a negated <= so that NaN, for which the comparison is false, is refused too. 1e39
  // is finite as a long double but above FLT_MAX (about 3.4e38), so it throws here, before the
  // narrowing cast.
  if (!(std::fabs(number) <= FLT_MAX))
    throw ERTE("Function " + sender->FuncName() + " expects a finite number at argument " +
               std::to_string(index + 1));
  return static_cast<float>(number);
}

// A number or Boolean given for a string counts as its text.
std::string StringArg(TArgList& args, int index) {
  Variant value;
  args.Items(index)->Eval(value);
  return VariantToString(value);
}

// A colour part, 0 to 1.
float UnitArg(const TFunc* sender, TArgList& args, int index) {
  const float number = NumberArg(sender, args, index);
  // Both ends are allowed: 0 and 1 pass, 1.5 throws.
  if (!(number >= 0 && number <= 1))
    throw ERTE("Function " + sender->FuncName() + " expects a number from 0 to 1 at argument " +
               std::to_string(index + 1));
  return number;
}

}  // namespace

std::vector<std::string> CommandDeclarations(const TFuncs& funcs) {
  std::vector<std::string> lines;
  for (const auto& function : funcs.FunctionList())
    if (const TFunc* command = CommandOf(*function)) lines.push_back(command->Declaration());
  return lines;
}

std::vector<std::string> CommandHelp(const TFuncs& funcs, const std::string& name) {
  // The name is put in capitals for the lookup only, so 'camera' and 'Camera' ask for the same
  // entry; the failure line quotes it as typed.
  const TFunction* function = funcs.Find(UpperCase(name));
  const TFunc* command = function != nullptr ? CommandOf(*function) : nullptr;
  // A built-in that the registry does find ends here as well. Each path returns at least one line,
  // which HelpFuncEval relies on when it takes lines[0].
  if (command == nullptr) return {"No command " + name + "; Help; lists them all"};
  std::vector<std::string> lines{command->Declaration()};
  if (!command->Description().empty()) lines.push_back(command->Description());
  return lines;
}

std::vector<std::string> CompletionNames(const TFuncs& funcs) {
  std::vector<std::string> names;
  for (const auto& function : funcs.FunctionList()) {
    if (const TFunc* command = CommandOf(*function)) {
      const std::string& declaration = command->Declaration();
      // Cuts at the first bracket, colon, semicolon or space: "CameraX: float;" gives CameraX and
      // "FireOff;" gives FireOff. If none is there, find_first_of returns npos and the whole
      // declaration is kept.
      names.push_back(declaration.substr(0, declaration.find_first_of("(:; ")));
    } else if (const std::string& name = function->Name();
               !name.empty() && std::isalpha(static_cast<unsigned char>(name[0])) &&
               !IsCompilerOnlyName(name) &&
               name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") == std::string::npos) {
      // Reached only by names that begin with a letter and hold nothing but capitals, digits and
      // underscores, which keeps operator symbols out of the completion list.
      names.push_back(name);
    }
  }
  return names;
}

// The flag belongs to a TScope, whose destructor clears it even when drawing throws, so a failed
// frame does not block the next one.
void TFrameGuard::CheckNotDrawing() const {
  if (drawing_) throw ERTE("Frame cannot be drawn while a frame is being drawn");
}

// Declared like the form's own five: the declaration, the handler, then the
// registry. Each description is what Help prints under the declaration.
void TEngineCommands::Load() {
  using Handler = void (TEngineCommands::*)(int, TArgList&, Variant&);
  // This lambda and the two after it turn a member function, a camera reader or a fixed switch
  // value into the one handler type the table holds. The handlers keep this, so the object must
  // outlive their registration.
  const auto member = [this](Handler handler) -> TOnExEvalEvent {
    return [this, handler](TFunc*, int pat, TArgList& args, Variant& result) {
      (this->*handler)(pat, args, result);
    };
  };
  // The camera is looked up at each call, not here: Load runs from the form's constructor, before
  // FormCreate has made a camera. The readers capture nothing, so they convert to a plain function
  // pointer.
  const auto cameraReader = [this](float (*read)(const TFirstPersonCamera&)) -> TOnExEvalEvent {
    return [this, read](TFunc*, int, TArgList&, Variant& result) {
      result = Variant(static_cast<double>(read(*Engine().Camera)));
    };
  };
  const auto fireSwitch = [this](bool visible) -> TOnExEvalEvent {
    return [this, visible](TFunc*, int, TArgList&, Variant&) { Engine().SetFireShown(visible); };
  };
  // func is a reference, so the loop below sets up the member TFunc itself although the table is
  // local.
  struct Command {
    TFunc& func;
    const char* declaration;
    const char* description;
    TOnExEvalEvent handler;
  };
  // The order here is the order of registration, and so of Help's listing. Where a declaration has
  // two parameter lists, as in "Help(), (string);", the handler's pat tells which one matched: 0
  // for the first, 1 for the second.
  const Command commands[] = {
      {HelpFunc, "Help(), (string);", "Help; lists every command; Help('name'); shows one and what it does",
       member(&TEngineCommands::HelpFuncEval)},
      {PrintFunc, "Print(ALL OPEN);",
       "writes its arguments' texts as one console line, with nothing between them",
       member(&TEngineCommands::PrintFuncEval)},
      {CameraFunc, "Camera(mult, mult, mult, mult, mult);",
       "puts the camera at x, y, z with pitch and yaw in degrees", member(&TEngineCommands::CameraFuncEval)},
      {CameraXFunc, "CameraX: float;", "the camera's x position",
       cameraReader([](const TFirstPersonCamera& c) { return c.Position.x; })},
      {CameraYFunc, "CameraY: float;", "the camera's y position (height)",
       cameraReader([](const TFirstPersonCamera& c) { return c.Position.y; })},
      {CameraZFunc, "CameraZ: float;", "the camera's z position",
       cameraReader([](const TFirstPersonCamera& c) { return c.Position.z; })},
      {CameraPitchFunc, "CameraPitch: float;", "the camera's pitch in degrees; positive looks up",
       cameraReader([](const TFirstPersonCamera& c) { return c.Pitch; })},
      {CameraYawFunc, "CameraYaw: float;", "the camera's yaw in degrees; positive turns left",
       cameraReader([](const TFirstPersonCamera& c) { return c.Yaw; })},
      {ModelFunc, "Model(string), (string, boolean);",
       "shows another ASE model in place of this one, framed as --model frames it (Model('file', FALSE); "
       "keeps the camera); when it cannot be read, this one stays",
       member(&TEngineCommands::ModelFuncEval)},
      {ScreenshotFunc, "Screenshot(string);", "writes the next frame drawn to a PNG file",
       member(&TEngineCommands::ScreenshotFuncEval)},
      {FireFunc, "Fire(mult, mult, mult, mult);",
       "sets the fire's colour: red, green, blue, alpha from 0 to 1", member(&TEngineCommands::FireFuncEval)},
      {FireOffFunc, "FireOff;", "leaves the fire out of the frames", fireSwitch(false)},
      {FireOnFunc, "FireOn;", "draws the fire again", fireSwitch(true)},
      {SpeedFunc, "Speed(mult);",
       "sets how far a held arrow key moves the camera each frame, as --speed does",
       member(&TEngineCommands::SpeedFuncEval)},
      {VSyncFunc, "VSync(boolean);",
       "TRUE waits for the display's refresh before each frame, FALSE draws at once",
       member(&TEngineCommands::VSyncFuncEval)},
      {FrameFunc, "Frame;", "draws one frame now, so that a script can animate; Escape stops the script",
       member(&TEngineCommands::FrameFuncEval)},
      {FpsFunc, "Fps: float;", "the frames drawn per second, sampled once a second",
       [this](TFunc*, int, TArgList&, Variant& result) {
         result = Variant(static_cast<double>(Engine().Timer->FramesPerSecond()));
       }},
  };
  for (const Command& c : commands) {
    c.func.SetDeclaration(c.declaration);
    c.func.SetDescription(c.description);
    c.func.SetOnExEval(c.handler);
    c.func.SetFuncs(&form_.Funcs);
  }
  // The form has registered these five by now without a description; CommandHelp skips an empty
  // one, so Help would show their declarations alone.
  form_.QuitFunc.SetDescription("closes the window once the rest of the line has run");
  form_.AboutFunc.SetDescription("prints the first four lines of the banner");
  form_.ConDumpFunc.SetDescription("adds a dated line, then saves every console line to the file");
  form_.GetExtensionsFunc.SetDescription("lists the GL extensions, numbered");
  form_.GetRendererFunc.SetDescription("prints the GL renderer string");
}

// FormCreate marks the form as started only after it has made the camera, timer, console, mesh and
// fire, so a command run earlier gets a script error here instead of a null pointer.
TMainForm& TEngineCommands::Engine() const {
  if (!form_.Started()) throw ERTE("The engine has not started: there is no scene to work on");
  return form_;
}

void TEngineCommands::FrameCompleted(int width, int height) {
  if (screenshots_.empty()) return;
  for (const std::string& asked : screenshots_) {
    // Worked out inside the loop, after the earlier entries have been written, so that two F12
    // presses before one frame do not settle on the same name.
    const std::string fileName = asked.empty() ? NextScreenshotName("") : asked;
    std::string error;
    // At a frame of the loop the input line is there: the message goes above
    // it, never into it.
    if (!SaveScreenshot(fileName, width, height, &error))
      form_.Console->WriteAboveInputLine(error);
    else if (asked.empty())
      form_.Console->WriteAboveInputLine("Screenshot saved to " + fileName);
  }
  // Failed entries go too: a picture that could not be saved is reported once and not tried again
  // at the next frame.
  screenshots_.clear();
}

void TEngineCommands::HelpFuncEval(int pat, TArgList& args, Variant&) {
  TConsole& console = *Engine().Console;
  if (pat == 0) {
    for (const std::string& line : CommandDeclarations(form_.Funcs)) console.AddLine(line);
    return;
  }
  const std::vector<std::string> lines = CommandHelp(form_.Funcs, StringArg(args, 0));
  console.AddLine(lines[0]);  // a declaration stays one line, as in the listing
  for (size_t i = 1; i < lines.size(); ++i) console.Write(lines[i]);
}

void TEngineCommands::PrintFuncEval(int, TArgList& args, Variant&) {
  std::string line;
  // The texts are joined before anything is written, so Print('a', 1) adds the single line a1.
  // With no arguments an empty line is added.
  for (int i = 0; i < args.Count(); ++i) {
    Variant scratch;
    AppendValueText(line, args.Items(i)->ValueOf(scratch));
  }
  Engine().Console->AddLine(line);
}

void TEngineCommands::CameraFuncEval(int, TArgList& args, Variant&) {
  float values[5];
  // All five are checked before the camera is touched: an infinite yaw throws and leaves the
  // position and pitch as they were.
  for (int i = 0; i < 5; ++i) values[i] = NumberArg(&CameraFunc, args, i);
  TFirstPersonCamera& camera = *Engine().Camera;
  camera.Position = MakeVector(values[0], values[1], values[2]);
  camera.Pitch = values[3];
  camera.Yaw = values[4];
}

// The same loader and framing as --model, so the same texture lookup,
// messages and start view.
void TEngineCommands::ModelFuncEval(int pat, TArgList& args, Variant&) {
  TMainForm& form = Engine();
  // Without the second argument the new model is framed; in pattern 1 the Boolean decides.
  bool frame = true;
  if (pat == 1) {
    Variant value;
    args.Items(1)->Eval(value);
    frame = value.AsBoolean();
  }
  form.OpenModel(StringArg(args, 0), frame);
}

void TEngineCommands::SpeedFuncEval(int, TArgList& args, Variant&) {
  const float units = NumberArg(&SpeedFunc, args, 0);
  // NumberArg has refused NaN by now, so a plain comparison is enough; 0 passes, -1 throws.
  if (units < 0) throw ERTE("Function SPEED expects a number of units per frame, 0 or more");
  Engine().SetSpeed(units);
}

void TEngineCommands::VSyncFuncEval(int, TArgList& args, Variant&) {
  Variant on;
  args.Items(0)->Eval(on);
  TMainForm& form = Engine();
  // A refusal by the driver is only a console message, not an error, so the rest of the script
  // still runs. For TRUE, the form tries swap interval -1 and then 1 before it gives up.
  if (!form.SetVSync(on.AsBoolean())) form.Console->Write("The driver cannot switch vertical sync");
}

void TEngineCommands::ScreenshotFuncEval(int, TArgList& args, Variant&) {
  // Called for its check alone, so that nothing is queued before start-up. Several requests made
  // before one frame all save that same frame.
  Engine();
  screenshots_.push_back(StringArg(args, 0));
}

// The new colour goes to the particles alive now as well, so that the next
// frame shows it; their alpha follows their life whatever Color says.
void TEngineCommands::FireFuncEval(int, TArgList& args, Variant&) {
  float values[4];
  // Fire(1, 0.5, 0, 2) throws at argument 4, before the fire or its particles have changed.
  for (int i = 0; i < 4; ++i) values[i] = UnitArg(&FireFunc, args, i);
  TFire& fire = *Engine().Fire;
  fire.Color = MakeColor(values[0], values[1], values[2], values[3]);
  for (const auto& particle : fire.Particles) particle->Billboard.Color = fire.Color;
}

// One pass of the message loop: the pending messages first (keys move the
// camera, Escape closes the window), then the timer's tick, which draws the
// frame as the idle pass does. A closed window draws nothing more; the
// script stops at its next call, also when this frame was a --frames run's
// last.
void TEngineCommands::FrameFuncEval(int, TArgList&, Variant&) {
  // Comes before the message pass, so a refused Frame handles no key or close request either.
  Guard.CheckNotDrawing();
  TMainForm& form = Engine();
  TApplication& application = Application();
  application.ProcessMessages();
  AskScriptHostAtNextCall();  // the pass may have closed the window
  // FormDestroy releases the camera, the mesh and the GL object, so no tick may follow once the
  // window has closed.
  if (application.Terminated() || form.Closed()) return;
  if (!form.Visible()) form.Show();  // a script run before the first frame
  // The tick reaches RenderFrame through OnTimer; RenderFrame takes Guard's scope itself, so the
  // scope must not be held here.
  form.Timer->Tick();
  // RenderFrame may have ended the run during the tick; without this second request the script
  // could go on until the engine's next regular look at the host.
  AskScriptHostAtNextCall();
}

}  // namespace halvane
