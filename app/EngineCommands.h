// The console commands that drive the engine: Help, Print, the camera, the model,
// screenshots, the fire, movement speed, vsync, frames drawn from a script
// and the frame rate. The main window registers them after its first five;
// the console and script files reach the scene through them.
#pragma once

#include <string>
#include <vector>

#include "script/ScriptDeclaration.h"

namespace halvane {

class TMainForm;

// Help's lines: every host command's declaration in the registry's order,
// and one command's declaration followed by its description (the TFunc's
// Description). A name that is no host command gives one line saying so.
std::vector<std::string> CommandDeclarations(const TFuncs& funcs);
std::vector<std::string> CommandHelp(const TFuncs& funcs, const std::string& name);
// What the console's Ctrl+Space completes: every host command's name as its
// declaration writes it, and every other function of the registry whose name
// is a word (the built-ins and keywords, in capitals), in the registry's order.
std::vector<std::string> CompletionNames(const TFuncs& funcs);

// Knows whether a frame is being drawn: the frame routine holds a TScope
// while it draws, and a frame asked for meanwhile (by a script run from
// inside the frame) is refused with a script error instead of nesting.
class TFrameGuard {
 public:
  class TScope {
   public:
    explicit TScope(TFrameGuard& guard) : guard_(guard) { guard_.drawing_ = true; }
    ~TScope() { guard_.drawing_ = false; }
    TScope(const TScope&) = delete;
    TScope& operator=(const TScope&) = delete;

   private:
    TFrameGuard& guard_;
  };

  bool Drawing() const { return drawing_; }
  // Raises ERTE "Frame cannot be drawn while a frame is being drawn".
  void CheckNotDrawing() const;

 private:
  bool drawing_ = false;
};

class TEngineCommands {
 public:
  explicit TEngineCommands(TMainForm& form) : form_(form) {}
  TEngineCommands(const TEngineCommands&) = delete;
  TEngineCommands& operator=(const TEngineCommands&) = delete;

  // Declares the commands and registers them in the form's registry, after
  // the five the form declares itself; gives those five their descriptions.
  void Load();

  // The frame routine's part: it holds Guard's scope while it draws and
  // calls FrameCompleted just before the swap, which writes the screenshots
  // asked for since the last frame.
  TFrameGuard Guard;
  void FrameCompleted(int width, int height);
  // F12: the next frame goes to the first free halvane-NNNN.png of the
  // current folder, and the console says which.
  void TakeNumberedScreenshot() { screenshots_.emplace_back(); }

  TFunc HelpFunc;
  TFunc PrintFunc;
  TFunc CameraFunc;
  TFunc CameraXFunc;
  TFunc CameraYFunc;
  TFunc CameraZFunc;
  TFunc CameraPitchFunc;
  TFunc CameraYawFunc;
  TFunc ModelFunc;
  TFunc ScreenshotFunc;
  TFunc FireFunc;
  TFunc FireOffFunc;
  TFunc FireOnFunc;
  TFunc SpeedFunc;
  TFunc VSyncFunc;
  TFunc FrameFunc;
  TFunc FpsFunc;

 private:
  // The form once its start-up made the scene; raises a script error before.
  TMainForm& Engine() const;
  void HelpFuncEval(int pat, TArgList& args, Variant& result);
  void PrintFuncEval(int pat, TArgList& args, Variant& result);
  void CameraFuncEval(int pat, TArgList& args, Variant& result);
  void ModelFuncEval(int pat, TArgList& args, Variant& result);
  void SpeedFuncEval(int pat, TArgList& args, Variant& result);
  void VSyncFuncEval(int pat, TArgList& args, Variant& result);
  void ScreenshotFuncEval(int pat, TArgList& args, Variant& result);
  void FireFuncEval(int pat, TArgList& args, Variant& result);
  void FrameFuncEval(int pat, TArgList& args, Variant& result);

  TMainForm& form_;
  std::vector<std::string> screenshots_;  // written at the next completed frame; "" for a numbered one
};

}  // namespace halvane
