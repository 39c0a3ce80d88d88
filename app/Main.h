// The main window: owner of every engine object, its creation order, the
// frame routine, the keys and mouse look, and the console commands.
// HalvaneTest makes exactly one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/ApplicationScriptHost.h"
#include "app/GLTimer.h"
#include "app/RunAutomation.h"
#include "app/RunOptions.h"
#include "ase/ASEMesh.h"
#include "effects/GLParticleSystem.h"
#include "render/GLClass.h"
#include "render/Window.h"
#include "scene/Camera.h"
#include "script/Script.h"
#include "script/ScriptDeclaration.h"
#include "script/ScriptRegistry.h"
#include "ui/GLConsole.h"
#include "ui/GLText.h"

namespace halvane {

class TMainForm : public TWindow {
 public:
  explicit TMainForm(const TRunOptions& options);
  ~TMainForm() override;

  void FormCreate();
  void FormDestroy();
  void FormKeyDown(uint16_t& key, TShiftState shift);
  void FormKeyUp(uint16_t& key, TShiftState shift);
  void FormKeyPress(char& key);

  void SetupGLState();
  void CreateFrameTimer();
  void RenderFrame(TComponent* sender, int32_t lagCount);
  // The console's OnLine: runs the line as a script and prints its error.
  void RunConsoleLine(const std::string& line);

  // The console commands.
  void QuitFuncEval(TFunc* sender, TArgList& args, Variant& result);
  void AboutFuncEval(TFunc* sender, TArgList& args, Variant& result);
  void ConDumpFuncEval(TFunc* sender, TArgList& args, Variant& result);
  void GetExtensionsFuncEval(TFunc* sender, TArgList& args, Variant& result);
  void GetRendererFuncEval(TFunc* sender, TArgList& args, Variant& result);

  // The form's components, made before FormCreate runs.
  TFuncs Funcs;
  TScript Script;
  TFunc QuitFunc;
  TFunc AboutFunc;
  TFunc ConDumpFunc;
  TFunc GetExtensionsFunc;
  TFunc GetRendererFunc;

  // Types each line into the console, character by character, then Enter.
  void TypeIntoConsole(const std::vector<std::string>& lines);

  // True once FormCreate has made a GL context the frames can use; false
  // after Close in the dialog or when no context could be made.
  bool Started() const { return started_; }
  // The exit status the program should report.
  int ExitCode() const { return exitCode_ != 0 ? exitCode_ : automation_.Failed() ? 1 : 0; }
  void SetExitCode(int code) { exitCode_ = code; }

 private:
  void LoadComponents();
  bool ChooseModeAndCreateContext();
  void CreateCamera();
  void CreateFont();
  void CreateConsole();
  void CreateMesh();
  void CreateFire();
  void DrawMesh();
  void DrawFire();
  void MouseLook();
  void Move();

  const TRunOptions options_;
  TRunAutomation automation_;  // reads options_
  TApplicationScriptHost scriptHost_;

  // Owned by the window, in the order it makes them.
  std::unique_ptr<TOpenGL> OpenGL;
  std::unique_ptr<TFirstPersonCamera> Camera;
  TGLTimer* Timer = nullptr;  // a component owned by this window
  std::unique_ptr<TGLFont> Font;
  std::unique_ptr<TConsole> Console;
  std::unique_ptr<TMeshASE> Mesh;
  std::unique_ptr<TFire> Fire;
  float ForwardSpeed = 0;
  float StrafeLeftSpeed = 0;
  float StrafeRightSpeed = 0;

  bool started_ = false;
  int exitCode_ = 0;
};

}  // namespace halvane
