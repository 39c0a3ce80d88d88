#include "app/Main.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "app/Screenshot.h"
#include "app/Startup.h"
#include "render/Application.h"
#include "render/Input.h"
#include "render/MessageBox.h"
#include "render/Timer.h"

namespace halvane {

namespace {
// Frame times kept for --bench when no frame count bounds the run.
constexpr size_t kDefaultStatsCapacity = 1 << 20;
}  // namespace

TMainForm::TMainForm(const TRunOptions& options)
    : TWindow(nullptr),
      options_(options),
      stats_(options.Bench ? (options.Frames ? *options.Frames : kDefaultStatsCapacity) : 0),
      windowStats_(options.BenchEvery > 0 ? kDefaultStatsCapacity : 0) {
  SetCaption("Halvane");
  SetClientSize(536, 348);
  OnKeyDown = [this](uint16_t& key, TShiftState shift) { FormKeyDown(key, shift); };
  OnKeyUp = [this](uint16_t& key, TShiftState shift) { FormKeyUp(key, shift); };
  OnKeyPress = [this](char& key) { FormKeyPress(key); };
  OnMouseDown = [this](TMouseButton button, TShiftState) {
    if (Console) Console->MouseDown(button);
  };
  OnMouseWheel = [this](int steps, TShiftState) {
    if (Console) Console->MouseWheel(steps);
  };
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

  int modalResult = mrOk;
  {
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
      return;  // nothing below may run without a context
    }
    OpenGL->CreateContext();
  }
  if (OpenGL->RC == nullptr) {
    exitCode_ = 1;
    Application().Terminate();
    throw std::runtime_error("Could not create an OpenGL rendering context on this display");
  }

  SetupGLState();
  Camera = std::make_unique<TFirstPersonCamera>();
  Camera->Position = MakeVector(0, 2, 0);
  Camera->ViewVolume.ViewportWidth = ClientWidth();
  Camera->ViewVolume.ViewportHeight = ClientHeight();
  Camera->ViewVolume.FarClip = 50.0;
  CreateFrameTimer();

  Font = std::make_unique<TGLFont>("Data\\UI\\font.TGA");
  Font->GridMode = true;
  Font->SetFade(1);

  Console = std::make_unique<TConsole>(*Font);
  Console->CharSet = 0;
  Console->SetVisible(0);
  Console->Background.LoadFromFile("Data\\UI\\conback.JPG");
  Console->OnLine = [this](const std::string& line) { RunConsoleLine(line); };
  Console->History.UseFile(DefaultConsoleHistoryPath());
  Console->AddPrompt();

  Mesh = std::make_unique<TMeshASE>();
  Mesh->TexturePath = "Data\\Textures\\";
  Mesh->Load("Data\\Models\\pillars2.ASE");
  Mesh->UseVertexNormals = true;
  Mesh->BuildBoundingVolumes();

  Fire = std::make_unique<TFire>();
  Fire->UpdateInterval = 0;
  Fire->Color = MakeColor(1.0f, 0.8f, 0.1f, 0.5f);
  Fire->LoadTexture("Data\\Textures\\particle.JPG");
  Fire->Origin = MakeVector(0, 1, 0);
  Fire->ParticleSize = 0.5f;
  Fire->Decay = 0.1f;
  Fire->Init(30);

  Camera->Apply();
  started_ = true;
  Timer->SetEnabled(true);
}

void TMainForm::SetupGLState() {
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);
  glEnable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glEnable(GL_BLEND);
}

void TMainForm::CreateFrameTimer() {
  Timer = new TGLTimer(this);
  Timer->SetEnabled(false);
  Timer->OnTimer = [this](TComponent* sender, int32_t lagCount) { RenderFrame(sender, lagCount); };
  Timer->SetInterval(0);
}

void TMainForm::RenderFrame(TComponent*, int32_t) {
  OpenGL->Clear();
  Camera->Apply();
  Camera->UpdateFrustum();
  if (!options_.EmptyFrame) {
    Mesh->Draw(*Camera);
    SetCaption(std::to_string(Mesh->DrawnCount));
    Fire->BeginDraw();
    Fire->Update(GetTickCount());
    Fire->Draw(*Camera);
    Fire->EndDraw();
    SetOrtho2D(ClientWidth(), ClientHeight());
    Console->Draw();
  } else {
    SetOrtho2D(ClientWidth(), ClientHeight());
  }
  MouseLook();
  Camera->MoveForward(ForwardSpeed);
  Camera->StrafeLeft(StrafeLeftSpeed);
  Camera->StrafeRight(StrafeRightSpeed);
  AfterFrame();
  OpenGL->Swap();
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
  const int W = ClientWidth(), H = ClientHeight();
  Camera->ChangePitch(static_cast<float>(static_cast<double>(origin.y + H / 2 - p.y) / 100 * 5));
  Camera->ChangeYaw(static_cast<float>(static_cast<double>(origin.x + W / 2 - p.x) / 100 * 5));
}

// The automation of HalvaneTest's flags: the screenshot is read back before
// the swap, the frame count closes the window through the normal close path.
void TMainForm::AfterFrame() {
  ++framesDrawn_;
  const uint64_t now = options_.Bench || options_.BenchEvery ? MonotonicNanoseconds() : 0;
  if (options_.Bench) stats_.Frame(now);
  if (options_.BenchEvery) {
    windowStats_.Frame(now);
    if (windowStats_.Span() >= uint64_t{options_.BenchEvery} * 1000000000) {
      std::printf("%s\n", windowStats_.Report().c_str());
      std::fflush(stdout);
      windowStats_.Reset();
      windowStats_.Frame(now);
    }
  }
  if (options_.CheckGL)
    while (glGetError() != GL_NO_ERROR) ++glErrors_;
  const bool last = options_.Frames && framesDrawn_ >= *options_.Frames;
  if (!options_.Screenshot.empty() && (last || !options_.Frames)) {
    std::string error;
    if (!SaveScreenshot(options_.Screenshot, ClientWidth(), ClientHeight(), &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      exitCode_ = 1;
    }
  }
  if (last) Close();
}

void TMainForm::FormKeyDown(uint16_t& key, TShiftState shift) {
  if (Console && Console->KeyDown(key, shift)) return;  // the console's own keys move nothing
  switch (key) {
    case VK_ESCAPE:
      Close();
      break;
    case VK_LEFT:
      StrafeLeftSpeed = 0.1f;
      break;
    case VK_UP:
      ForwardSpeed = 0.1f;
      break;
    case VK_RIGHT:
      StrafeRightSpeed = 0.1f;
      break;
    case VK_DOWN:
      ForwardSpeed = -0.1f;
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

void TMainForm::TypeIntoConsole(const std::vector<std::string>& lines) {
  if (!Console) return;
  for (const std::string& line : lines) {
    for (char c : line) Console->KeyPress(static_cast<uint8_t>(c));
    Console->KeyPress(VK_RETURN);
  }
}

void TMainForm::FormDestroy() {
  if (Timer != nullptr) Timer->SetEnabled(false);
  ShowCursor();
  if (options_.ReportCamera && Camera)
    std::printf("camera %.4f %.4f %.4f pitch %.4f yaw %.4f\n", Camera->Position.x, Camera->Position.y,
                Camera->Position.z, Camera->Pitch, Camera->Yaw);
  if (!options_.DumpConsole.empty() && Console) {
    try {
      Console->Lines.SaveToFile(options_.DumpConsole);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s\n", e.what());
      exitCode_ = 1;
    }
  }
  // The objects that hold GL resources go while the context is still current.
  Mesh.reset();
  Fire.reset();
  Console.reset();
  Font.reset();
  Camera.reset();
  OpenGL.reset();
  if (options_.Bench) std::printf("%s\n", stats_.Report().c_str());
  if (options_.CheckGL) std::printf("gl_errors %llu\n", static_cast<unsigned long long>(glErrors_));
}

}  // namespace halvane
