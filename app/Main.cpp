#include "app/Main.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <stdexcept>

#include "app/ModelView.h"
#include "app/SceneSetup.h"
#include "app/Startup.h"
#include "ase/FileCamera.h"
#include "effects/FireSettings.h"
#include "math/PrintableText.h"
#include "render/Application.h"
#include "render/FilePaths.h"
#include "render/Input.h"
#include "render/MessageBox.h"
#include "render/Timer.h"

namespace halvane {

namespace {

// "Could not load WHAT: REASON", the reason left out when the loader gave none.
std::string LoadFailure(const std::string& what, const std::string& reason) {
  return "Could not load " + what + (reason.empty() ? "" : ": " + reason);
}

}  // namespace

TMainForm::TMainForm(const TRunOptions& options)
    : TWindow(nullptr),
      options_(options),
      automation_(options_),
      keySpeed_(options.Speed / 2),
      // The fire burns in the hall, not in a user's model.
      fireShown_(!options.NoFire && (options.Model.empty() || options.Fire)) {
  SetCaption("Halvane");
  SetClientSize(536, 348);
  OnKeyDown = [this](uint16_t& key, TShiftState shift) { FormKeyDown(key, shift); };
  OnKeyUp = [this](uint16_t& key, TShiftState shift) { FormKeyUp(key, shift); };
  OnKeyPress = [this](char& key) { FormKeyPress(key); };
  OnMouseDown = [this](TMouseButton button, TShiftState shift) {
    if (Console) Console->MouseDown(button);
    if (Viewer) Viewer->MouseDown(button, shift);
  };
  OnMouseUp = [this](TMouseButton button, TShiftState) {
    if (Viewer) Viewer->MouseUp(button);
  };
  OnMouseMove = [this](int dx, int dy, TShiftState) {
    if (Viewer) Viewer->MouseMove(dx, dy, ClientHeight());
  };
  // The wheel scrolls the console while it is shown, else it zooms a model.
  OnMouseWheel = [this](int steps, TShiftState) {
    if (Console && Console->Visible())
      Console->MouseWheel(steps);
    else if (Viewer)
      Viewer->MouseWheel(steps);
  };
  OnDropFile = [this](const std::string& fileName) {
    if (started_) OpenModel(fileName, true);
  };
  OnPaint = [this] { Repaint(); };
  OnDestroy = [this] { FormDestroy(); };
  LoadComponents();
}

TMainForm::~TMainForm() {
  Destroy();
}

void TMainForm::FormCreate() {
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  HideCursor();
  OpenGL = std::make_unique<TOpenGL>(this);
  if (!ChooseModeAndCreateContext()) return;
  SetVSync(Paced(options_));
  SetupGLState();
  CreateCamera();
  CreateFrameTimer();
  CreateFont();
  CreateConsole();
  CreateMesh();
  CreateFire();
  PlaceCamera();
  if (!options_.Model.empty()) StartViewer();
  if (options_.Watch) WatchModel(options_.Model);
  Camera->Apply();
  started_ = true;
  Timer->SetEnabled(true);
}

// The start-up dialog picks the mode (or --mode does, without showing it);
// its size and depth go to the GL object and the overlay, then the context
// is made. False after Close in the dialog: nothing else may run without a
// context.
bool TMainForm::ChooseModeAndCreateContext() {
  int modalResult = mrOk;
  auto dialog = std::make_unique<TStartupForm>(nullptr);
  dialog->FullscreenCheckBox.SetChecked(!options_.Windowed);
  dialog->FullscreenCheckBox.Enabled = false;
  if (options_.ModeIndex) {
    dialog->ModesComboBox.ItemIndex = *options_.ModeIndex;
    dialog->ModesComboBoxChange();
  } else if (!BatchMode()) {
    modalResult = dialog->ShowModal();
  }
  OpenGL->Width = static_cast<int32_t>(dialog->ModeWidth);
  OpenGL->Height = static_cast<int32_t>(dialog->ModeHeight);
  ScreenWidth = static_cast<int>(dialog->ModeWidth);
  ScreenHeight = static_cast<int>(dialog->ModeHeight);
  if (!dialog->Fullscreen)
    SetClientSize(static_cast<int>(dialog->ModeWidth), static_cast<int>(dialog->ModeHeight));
  OpenGL->SetFullscreen(dialog->Fullscreen);
  ColorBits = static_cast<uint8_t>(dialog->ModeBits);
  if (modalResult == mrClose) {
    Application().Terminate();
    return false;
  }
  OpenGL->CreateContext();
  if (OpenGL->RC == nullptr) {
    exitCode_ = 1;
    Application().Terminate();
    throw std::runtime_error("Could not create an OpenGL rendering context on this display");
  }
  return true;
}

bool TMainForm::SetVSync(bool on) {
  if (!on) return SetSwapInterval(0);
  return SetSwapInterval(-1) || SetSwapInterval(1);
}

void TMainForm::SetupGLState() {
  SetupSceneGLState();
}

void TMainForm::CreateCamera() {
  Camera = std::make_unique<TFirstPersonCamera>();
  SetUpSceneCamera(*Camera, ClientWidth(), ClientHeight());
}

void TMainForm::CreateFrameTimer() {
  Timer = new TGLTimer(this);
  Timer->SetEnabled(false);
  Timer->OnTimer = [this](TComponent* sender, int32_t lagCount) { RenderFrame(sender, lagCount); };
  Timer->SetInterval(0);
}

void TMainForm::CreateFont() {
  Font = std::make_unique<TGLFont>("Data\\UI\\font.TGA");
  Font->GridMode = true;
  Font->SetFade(1);
}

void TMainForm::CreateConsole() {
  Console = std::make_unique<TConsole>(*Font);
  Console->CharSet = 0;
  Console->SetVisible(0);
  // The console works without its background; a decoder that gives up
  // (even for want of memory) costs the picture and nothing else.
  const std::string background = "Data\\UI\\conback.JPG";
  bool loaded = false;
  std::string reason;
  try {
    loaded = Console->Background.LoadFromFile(background);
    reason = Console->Background.LoadError();
  } catch (const std::exception& e) {
    reason = e.what();
  }
  Console->OnLine = [this](const std::string& line) { RunConsoleLine(line); };
  Console->CompletionNames = [this] { return CompletionNames(Funcs); };
  Console->History.UseFile(DefaultConsoleHistoryPath());
  Console->AddPrompt();
  if (!loaded) ReportFailure(LoadFailure("console background " + background, reason));
}

void TMainForm::CreateMesh() {
  std::string message;
  if (options_.Model.empty()) {
    if (!LoadModel("Data\\Models\\pillars2.ASE", TMeshKind::Hall, &message)) ReportFailure(message);
    return;
  }
  if (LoadModel(options_.Model, TMeshKind::UserModel, &message)) return;
  ReportFailure(message);
  // A run that nobody watches says by its status that it showed nothing of
  // what it was asked to.
  if (options_.Batch) exitCode_ = 1;
}

bool TMainForm::LoadModel(const std::string& fileName, TMeshKind kind, std::string* message) {
  auto mesh = std::make_unique<TMeshASE>();
  mesh->Kind = kind;
  for (const std::string& folder : options_.TextureFolders)
    mesh->TextureFolders.push_back(folder.empty() || folder.back() == '/' ? folder : folder + "/");
  const bool loaded = LoadSceneMesh(*mesh, fileName);
  for (const std::string& line : mesh->Messages) ReportFailure(line);
  if (!loaded && message)
    *message = LoadFailure("model " + PrintableText(fileName), PrintableText(mesh->LoadError));
  if (!loaded && Mesh) return false;
  Mesh = std::move(mesh);
  if (Viewer) Viewer->ModelChanged();
  return loaded;
}

void TMainForm::ReportFailure(const std::string& message) {
  // A console command's message goes out before the console's next prompt;
  // at start-up, and at a frame, the prompt is there already.
  if (Console) Console->WriteAboveInputLine(message);
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
}

void TMainForm::CreateFire() {
  Fire = std::make_unique<TFire>();
  if (!SetUpFire(*Fire))
    ReportFailure(
        LoadFailure(std::string("particle texture ") + kFireTextureFile, Fire->Texture.LoadError()));
}

// --camera puts the camera where it says; a model of the user's own is
// otherwise framed whole, and its clip planes always fit it.
void TMainForm::PlaceCamera() {
  if (!options_.Model.empty() && options_.CameraFromFile) {
    if (const std::optional<TFileCamera> file = ReadFirstCamera(ResolvePath(options_.Model))) {
      PlaceAtFileCamera(*Mesh, *file, *Camera);
      return;
    }
    ReportFailure("The model has no camera: it is framed whole");
  }
  if (!options_.Model.empty())
    PlaceModelCamera(*Mesh, *Camera, options_.Camera);
  else if (const auto& start = options_.Camera)
    PlaceStartCamera(*Camera, *start);
}

// One frame; the run automation looks at the frame before it is swapped.
void TMainForm::RenderFrame(TComponent*, int32_t) {
  const TFrameGuard::TScope drawing(EngineCommands.Guard);
  if (!watchedModel_.empty() && ModelWatch.Changed()) ReloadWatchedModel();
  DrawScene();
  if (!Viewer) MouseLook();
  Move();
  EngineCommands.FrameCompleted(ClientWidth(), ClientHeight());
  // A run's last frame closes the window and ends a script that drew it
  // (Frame) at its next call, as Escape would.
  if (automation_.AfterFrame(ClientWidth(), ClientHeight(), Console->Lines)) {
    Close();
    Application().Terminate();
  }
  OpenGL->Swap();
}

// While another application is active the frame loop waits; a window
// uncovered or resized meanwhile gets its picture back, drawn once, with no
// look, movement or frame counted.
void TMainForm::Repaint() {
  if (!started_ || Closed() || Application().Active() || EngineCommands.Guard.Drawing()) return;
  const TFrameGuard::TScope drawing(EngineCommands.Guard);
  DrawScene();
  OpenGL->Swap();
}

// --empty-frame leaves out the scene objects to time the loop itself.
void TMainForm::DrawScene() {
  OpenGL->Clear();
  Camera->Apply();
  Camera->UpdateFrustum();
  if (!options_.EmptyFrame) {
    DrawMesh();
    if (fireShown_) DrawFire();
  }
  SetOrtho2D(ClientWidth(), ClientHeight());
  if (!options_.EmptyFrame) {
    if (Viewer) Viewer->DrawOverlay(*Font, ClientWidth(), ClientHeight());
    Console->Draw();
  }
}

void TMainForm::DrawMesh() {
  if (Viewer)
    Viewer->DrawModel(*Camera);
  else
    Mesh->Draw(*Camera);
  SetCaption(std::to_string(Mesh->DrawnCount));
}

void TMainForm::DrawFire() {
  Fire->BeginDraw();
  Fire->Update(GetTickCount());
  Fire->Draw(*Camera);
  Fire->EndDraw();
}

// Each call every frame, also with speed 0.
void TMainForm::Move() {
  Camera->MoveForward(ForwardSpeed);
  Camera->StrafeLeft(StrafeLeftSpeed);
  Camera->StrafeRight(StrafeRightSpeed);
}

// The cursor is put back at the centre every frame and the distance it
// travelled turns the camera: one pixel is 0.05 degrees. Full screen puts the
// window at the screen's corner, so the centre is half the window's size; a
// windowed run measures against the window's own centre on the screen, so
// that a still mouse turns nothing there too.
void TMainForm::MouseLook() {
  const TPoint p = GetCursorPos();
  TPoint origin;
  int w = Width(), h = Height();
  if (!OpenGL->Fullscreen) {
    origin = ClientOrigin();
    w = ClientWidth();
    h = ClientHeight();
  }
  SetCursorPos(origin.x + w / 2, origin.y + h / 2);
  // Where the pointer happened to be at start-up is no look: the first frame
  // only brings it to the centre.
  if (!lookStarted_) {
    lookStarted_ = true;
    return;
  }
  const int W = ClientWidth(), H = ClientHeight();
  Camera->ChangePitch(static_cast<float>(static_cast<double>(origin.y + H / 2 - p.y) / 100 * 5));
  Camera->ChangeYaw(static_cast<float>(static_cast<double>(origin.x + W / 2 - p.x) / 100 * 5));
}

void TMainForm::FormKeyDown(uint16_t& key, TShiftState shift) {
  if (Console && Console->KeyDown(key, shift)) return;  // the console's own keys move nothing
  if (key == VK_F12) {
    EngineCommands.TakeNumberedScreenshot();
    return;
  }
  if (Viewer && !Console->Visible() && Viewer->KeyDown(key)) return;
  switch (key) {
    case VK_ESCAPE:
      Close();
      break;
    case VK_LEFT:
      StrafeLeftSpeed = keySpeed_;
      break;
    case VK_UP:
      ForwardSpeed = keySpeed_;
      break;
    case VK_RIGHT:
      StrafeRightSpeed = keySpeed_;
      break;
    case VK_DOWN:
      ForwardSpeed = -keySpeed_;
      break;
    default:
      break;
  }
}

void TMainForm::FormKeyUp(uint16_t& key, TShiftState) {
  switch (key) {
    case VK_TAB:
      if (Console) Console->SetVisible(Console->Visible() ? 0 : 1);
      break;
    case VK_LEFT:
      StrafeLeftSpeed = 0;
      break;
    case VK_UP:
    case VK_DOWN:
      ForwardSpeed = 0;
      break;
    case VK_RIGHT:
      StrafeRightSpeed = 0;
      break;
    default:
      break;
  }
}

void TMainForm::FormKeyPress(char& key) {
  if (Console && Console->Visible()) Console->KeyPress(static_cast<uint8_t>(key));
}

void TMainForm::FormDestroy() {
  if (Timer != nullptr) Timer->SetEnabled(false);
  ShowCursor();
  automation_.AtClose(Camera.get(), Console ? &Console->Lines : nullptr);
  // The objects that hold GL resources go while the context is still current.
  Viewer.reset();
  Mesh.reset();
  Fire.reset();
  Console.reset();
  Font.reset();
  Camera.reset();
  OpenGL.reset();
}

}  // namespace halvane
