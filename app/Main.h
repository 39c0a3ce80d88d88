// The main window: owner of every engine object, its creation order, the
// frame routine, the keys and mouse look, and the console commands.
// HalvaneTest makes exactly one.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ApplicationScriptHost.h"
#include "app/EngineCommands.h"
#include "app/GLTimer.h"
#include "app/ModelWatch.h"
#include "app/RunAutomation.h"
#include "app/RunOptions.h"
#include "app/Viewer.h"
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
  // The window's OnPaint: the frame drawn again while the frame loop waits.
  void Repaint();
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
  TEngineCommands EngineCommands{*this};  // the commands after those five

  // Reads an ASE file with the start-up's texture folders and mesh set-up,
  // by the hall's rules or as a user's own model, and draws it from the next
  // frame on; the mesh's texture lines are reported as failures. On failure
  // the model shown so far stays (at start-up, when there is none yet, what
  // could be read is shown) and *message is "Could not load model FILE: " +
  // the reader's reason, outside text escaped.
  bool LoadModel(const std::string& fileName, TMeshKind kind, std::string* message);
  // Model() and a file dropped on the window: LoadModel, its failure
  // reported; the camera frames the model (or stays, with frame false, the
  // clip planes fitted) and the viewer's controls work from then on, with
  // this view as the one Home goes back to.
  void OpenModel(const std::string& fileName, bool frame);
  // A failure the user should see: a console line (once the console exists)
  // and the same on standard error.
  void ReportFailure(const std::string& message);

  // Movement per frame while an arrow key is held (the keys move the camera
  // by twice their speed, so they take half of it).
  float Speed() const { return keySpeed_ * 2; }
  void SetSpeed(float unitsPerFrame) { keySpeed_ = unitsPerFrame / 2; }
  void SetFireShown(bool shown) { fireShown_ = shown; }
  // Paces the frames by the display's refresh (adaptive sync where the
  // driver has it, plain sync otherwise) or lets them run unpaced. False
  // when the driver offers neither kind of sync.
  bool SetVSync(bool on);

  // The run's --exec lines and --run files, in their order, before the first
  // frame. Refuses them all, with the reason in *error, when a line is
  // longer than the console's input line or a file cannot be read.
  bool RunStartupSteps(const std::vector<TStartupStep>& steps, std::string* error);
  // Types the line into the console, character by character, then Enter;
  // the line stays out of the console's history.
  void TypeIntoConsole(const std::string& line);
  // Runs a script with the console's host commands: its output and any error
  // on the console, above a new input line.
  void RunScript(const std::string& text);

  // True once FormCreate has made a GL context the frames can use; false
  // after Close in the dialog or when no context could be made.
  bool Started() const { return started_; }
  // Writes --dump-console's file now, for a way out that never reaches the
  // window's close (the display going away); the close then writes none.
  void DumpConsoleNow() { automation_.DumpConsole(Console ? &Console->Lines : nullptr); }
  // The exit status the program should report.
  int ExitCode() const { return exitCode_ != 0 ? exitCode_ : automation_.Failed() ? 1 : 0; }
  void SetExitCode(int code) { exitCode_ = code; }

 private:
  friend class TEngineCommands;
  void LoadComponents();
  bool ChooseModeAndCreateContext();
  void CreateCamera();
  void CreateFont();
  void CreateConsole();
  void CreateMesh();
  void CreateFire();
  void PlaceCamera();
  // The viewer's controls in place of the mouse look, with the cursor shown.
  void StartViewer();
  // With --watch: the shown model's file and textures are watched from now
  // on, and ReloadWatchedModel loads them again when they change, keeping
  // the camera (a failed load keeps the model shown and says why; a model
  // that was absent at start-up is framed when it first loads).
  void WatchModel(const std::string& fileName);
  void ReloadWatchedModel();
  // What a frame shows: the scene, the overlay and the console.
  void DrawScene();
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
  std::unique_ptr<TViewer> Viewer;  // only while a model of the user's own is shown
  TModelWatch ModelWatch;
  std::string watchedModel_;  // the file ModelWatch looks after; empty without --watch
  float ForwardSpeed = 0;
  float StrafeLeftSpeed = 0;
  float StrafeRightSpeed = 0;
  float keySpeed_ = 0;  // what a held arrow key sets its speed to
  bool fireShown_ = true;
  bool lookStarted_ = false;  // the pointer has been brought to the centre once

  bool started_ = false;
  int exitCode_ = 0;
};

}  // namespace halvane
