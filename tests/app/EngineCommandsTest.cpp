// The engine's console commands on a real main window (SDL's offscreen
// driver, the repository's Data folder): Help against the registry, the
// argument checks of the declarations, and what the commands do to the
// scene, read back from the window's objects.
#include "app/EngineCommands.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>

#include "app/Main.h"
#include "render/GLBinding.h"
#include "render/MessageBox.h"
#include "script/ScriptLine.h"
#include "tests/app/PngPixels.h"
#include "tests/support/GLTestContext.h"

namespace halvane::test {
namespace {

// Help lists exactly the host commands of a registry, built-ins left out,
// and finds one case-blind with its description.
TEST(CommandHelpTest, ListsTheHostCommandsInOrderAndDescribesOne) {
  TFuncs funcs;
  TFunc first, second;
  first.SetDeclaration("Zoom(mult);");
  first.SetDescription("zooms");
  first.SetFuncs(&funcs);
  second.SetDeclaration("Alpha;");
  second.SetFuncs(&funcs);
  EXPECT_EQ(CommandDeclarations(funcs), (std::vector<std::string>{"Zoom(mult);", "Alpha;"}));
  EXPECT_EQ(CommandHelp(funcs, "zOOm"), (std::vector<std::string>{"Zoom(mult);", "zooms"}));
  EXPECT_EQ(CommandHelp(funcs, "alpha"), (std::vector<std::string>{"Alpha;"}));
  for (const char* name : {"for", "nosuch", ""})
    EXPECT_EQ(CommandHelp(funcs, name),
              (std::vector<std::string>{std::string("No command ") + name + "; Help; lists them all"}));
}

// One window for the whole suite, as the program makes one: started in a
// 320 x 240 window from the folder that holds Data. The test adds a command
// of its own, Keep(value), that keeps what it is given.
class EngineCommandsTest : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(SourceDir());
    SetBatchMode(true);
    std::string error;
    ASSERT_TRUE(Application().Initialize(&error)) << error;
    TRunOptions options;
    options.ModeIndex = 0;
    options.Windowed = true;
    options.Batch = true;
    form_ = new TMainForm(options);
    form_->FormCreate();
    ASSERT_TRUE(form_->Started());
    keep_.emplace();
    keep_->SetDeclaration("Keep(all);");
    keep_->SetOnEval([](TFunc*, TArgList& args, Variant&) {
      Variant value;
      args.Items(0)->Eval(value);
      kept_.push_back(value);
    });
    keep_->SetFuncs(&form_->Funcs);
  }
  static void TearDownTestSuite() {
    keep_.reset();
    if (form_ != nullptr) form_->Destroy();
    delete form_;
    form_ = nullptr;
    std::filesystem::current_path(previous_);
  }

 protected:
  void SetUp() override { kept_.clear(); }
  // Runs a line as the console does; returns what it printed, "" if nothing.
  static std::string Run(const std::string& line) {
    std::string printed;
    RunScriptLine(form_->Script, line, [&](const std::string& message) { printed = message; });
    return printed;
  }
  static TMainForm* form_;
  static std::optional<TFunc> keep_;
  static std::vector<Variant> kept_;
  static std::filesystem::path previous_;
};

TMainForm* EngineCommandsTest::form_ = nullptr;
std::optional<TFunc> EngineCommandsTest::keep_;
std::vector<Variant> EngineCommandsTest::kept_;
std::filesystem::path EngineCommandsTest::previous_;

TEST_F(EngineCommandsTest, HelpListsEveryDeclarationOfTheRegistryTheFiveFirst) {
  std::vector<std::string> lines = CommandDeclarations(form_->Funcs);
  ASSERT_EQ(lines.back(), "Keep(all);");
  lines.pop_back();
  EXPECT_EQ(lines, (std::vector<std::string>{"Quit;",
                                             "About;",
                                             "ConDump(string);",
                                             "GLExtensions;",
                                             "GLRenderer;",
                                             "Help(), (string);",
                                             "Print(ALL OPEN);",
                                             "Camera(mult, mult, mult, mult, mult);",
                                             "CameraX: float;",
                                             "CameraY: float;",
                                             "CameraZ: float;",
                                             "CameraPitch: float;",
                                             "CameraYaw: float;",
                                             "Model(string), (string, boolean);",
                                             "Screenshot(string);",
                                             "Fire(mult, mult, mult, mult);",
                                             "FireOff;",
                                             "FireOn;",
                                             "Speed(mult);",
                                             "VSync(boolean);",
                                             "Frame;",
                                             "Fps: float;"}));
  for (const std::string& declaration : lines) {
    const std::string name = declaration.substr(0, declaration.find_first_of("(:;"));
    const std::vector<std::string> help = CommandHelp(form_->Funcs, name);
    ASSERT_EQ(help.size(), 2u) << name << " has no description";
    EXPECT_EQ(help[0], declaration);
  }
}

TEST_F(EngineCommandsTest, CompletionNamesAreTheCommandsAsDeclaredAndTheBuiltInWords) {
  const std::vector<std::string> names = CompletionNames(form_->Funcs);
  for (const char* name :
       {"ConDump", "GLRenderer", "Print", "CameraX", "Keep", "INTTOSTR", "WHILE", "FORMAT"})
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
  // The compiler's own names for a script's root and its assignments are no words a user types.
  for (const char* name : {"SCRIPT", "SET"})
    EXPECT_EQ(std::find(names.begin(), names.end(), name), names.end()) << name;
  for (const std::string& name : names)
    EXPECT_EQ(name.find_first_of("+-*/<>=~:;( "), std::string::npos) << name << " is no word";
}

TEST_F(EngineCommandsTest, ArgumentsAreCheckedByTheDeclarations) {
  const struct {
    const char* line;
    const char* message;
  } cases[] = {
      {"Camera(1, 2, 3, 4)", "Not enough arguments for function CAMERA (4 instead of 5)."},
      {"Camera(1, 2, 3, 4, 5, 6)", "Too many arguments for function CAMERA!"},
      {"Camera(1, 2, 'x', 4, 5)",
       "Function CAMERA expects type INTEGER/FLOAT instead of type STRING at argument 3"},
      {"Fire(1, 0, TRUE, 1)",
       "Function FIRE expects type INTEGER/FLOAT instead of type BOOLEAN at argument 3"},
      {"Screenshot(7)", "Function SCREENSHOT expects type STRING instead of type INTEGER at argument 1"},
      {"Frame(1)", "Too many arguments for function FRAME!"},
      {"Keep(CameraX(1))", "Too many arguments for function CAMERAX!"},
      {"Camera(1, 2, 3, 4, 1e39)", "Function CAMERA expects a finite number at argument 5"},
      {"Fire(0, 0, 0, 1.0 / 0)", "Function FIRE expects a finite number at argument 4"},
      {"Fire(2, -1, 0.5, 1)", "Function FIRE expects a number from 0 to 1 at argument 1"},
      {"Fire(1, -0.01, 0.5, 1)", "Function FIRE expects a number from 0 to 1 at argument 2"},
      {"Fire(1, 0, 0, 1.5)", "Function FIRE expects a number from 0 to 1 at argument 4"},
      {"Model(TRUE)", "The arguments don't fit to a parameter pattern"},
      {"Model('a', 'b')", "The arguments don't fit to a parameter pattern"},
      {"Speed(-0.5)", "Function SPEED expects a number of units per frame, 0 or more"},
      {"Speed()", "Not enough arguments for function SPEED (0 instead of 1)."},
      {"VSync(1)", "Function VSYNC expects type BOOLEAN instead of type INTEGER at argument 1"},
  };
  for (const auto& c : cases) {
    const std::string printed = Run(c.line);
    EXPECT_EQ(printed.rfind("Runtimeerror: ", 0), 0u) << c.line << ": " << printed;
    EXPECT_NE(printed.find(c.message), std::string::npos) << c.line << ": " << printed;
    EXPECT_NE(printed.find("[Position "), std::string::npos) << printed;
  }
  EXPECT_NE(Run("Help(1)").find("The arguments don't fit to a parameter pattern"), std::string::npos);
}

// Print's line and the strings that commands take, from values that are not
// strings, read back from the console's dump.
TEST_F(EngineCommandsTest, PrintWritesValuesAndStringArgumentsTakeTheirText) {
  const std::filesystem::path dir = TempDir();
  std::filesystem::current_path(dir);  // ConDump(i + 1) writes the file 2 here
  EXPECT_EQ(Run("Camera(1.5, 2, 0, 0, 0); Print(CameraX, ' ', 2 * 3, TRUE, 'x'); Print; Print('a', 1 = 2)"),
            "");
  EXPECT_EQ(Run("i := 1; ConDump(i + 1)"), "");
  std::filesystem::current_path(SourceDir());
  std::ifstream dump(dir / "2", std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(dump, line);) lines.push_back(line.substr(0, line.size() - 1));
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(lines.end() - 4, lines.end() - 1),
            (std::vector<std::string>{"1.5 6Truex", "", "aFalse"}));
  EXPECT_EQ(lines.back().rfind("Console dump at ", 0), 0u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1) << "the file 2 only";
}

// A zero byte in a file name would have the system write the file named by
// the part before it; the name is refused and the message shows it whole.
TEST_F(EngineCommandsTest, AFileNameWithAZeroByteIsRefusedAndShownWhole) {
  const std::filesystem::path dir = TempDir();
  std::filesystem::current_path(dir);
  EXPECT_EQ(Run("ConDump('x' + #0 + 'y'); ConDump('dump.txt')"), "");
  std::filesystem::current_path(SourceDir());
  std::ifstream dump(dir / "dump.txt", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(dump)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("\r\nCannot create file x\\0y\r\n"), std::string::npos) << text;
  EXPECT_FALSE(std::filesystem::exists(dir / "x"));
}

TEST_F(EngineCommandsTest, CameraSetsWhatItsReadersReturnAsFloats) {
  EXPECT_EQ(Run("Camera(1.5, 2, -3.25, 10, -20)"), "");
  EXPECT_EQ(Run("Keep(CameraX); Keep(CameraY); Keep(CameraZ); Keep(CameraPitch); Keep(CameraYaw)"), "");
  ASSERT_EQ(kept_.size(), 5u);
  const double expected[] = {1.5, 2, -3.25, 10, -20};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(kept_[i], Variant(expected[i])) << i;
}

TEST_F(EngineCommandsTest, FrameDrawsTheScreenshotsFrameAndTheFireShowsItsColour) {
  const std::string dir = TempDir();
  // Four units in front of the fire, looking at it; the mouse may not turn the view meanwhile.
  const std::string look = "Camera(0, 1.3, 4, 0, 0); ";
  EXPECT_EQ(Run(look + "Fire(0, 0, 1, 1); FireOn; Frame; Frame"), "");
  EXPECT_EQ(Run(look + "Screenshot('" + dir + "/blue.png'); Frame"), "");
  EXPECT_EQ(Run(look + "Fire(1, 0, 0, 1); Frame; Frame"), "");
  EXPECT_EQ(Run(look + "Screenshot('" + dir + "/red.png'); Frame"), "");
  EXPECT_EQ(Run(look + "FireOff; Screenshot('" + dir + "/off.png'); Frame; FireOn"), "");
  // The fire adds its colour onto the hall behind it: count the pixels it
  // made brighter in one channel and not in the other.
  int width = 0, height = 0;
  const std::vector<uint8_t> off = ReadPng(dir + "/off.png", width, height);
  const auto brighter = [&](const std::string& fileName, int channel, int other) {
    int w = 0, h = 0, count = 0;
    const std::vector<uint8_t> shot = ReadPng(fileName, w, h);
    if (shot.size() != off.size()) return -1;
    for (size_t i = 0; i < shot.size(); i += 3)
      if (shot[i + channel] > off[i + channel] + 40 && shot[i + other] <= off[i + other] + 8) ++count;
    return count;
  };
  ASSERT_EQ(width * height, 320 * 240);
  EXPECT_GT(brighter(dir + "/blue.png", 2, 0), 200);
  EXPECT_GT(brighter(dir + "/red.png", 0, 2), 200);
  EXPECT_EQ(brighter(dir + "/blue.png", 0, 2), 0);
}

TEST_F(EngineCommandsTest, AScreenshotThatCannotBeWrittenSaysSoOnTheConsoleAtTheFrame) {
  const std::string dir = TempDir();
  const std::string fileName = dir + "/missing/x.png";
  EXPECT_EQ(Run("Screenshot('" + fileName + "')"), "");
  EXPECT_EQ(Run("Frame; ConDump('" + dir + "/console.txt')"), "");
  std::ifstream dump(dir + "/console.txt", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(dump)), std::istreambuf_iterator<char>());
  std::string joined;  // the console wraps the message
  for (char c : text)
    if (c != '\r' && c != '\n') joined += c;
  EXPECT_NE(joined.find("Cannot create file " + fileName), std::string::npos) << text;
}

TEST_F(EngineCommandsTest, FrameIsRefusedWhileAFrameIsBeingDrawn) {
  {
    const TFrameGuard::TScope drawing(form_->EngineCommands.Guard);  // as the frame routine holds it
    EXPECT_EQ(Run("Frame"), "Runtimeerror: Frame cannot be drawn while a frame is being drawn [Position 1]");
  }
  EXPECT_EQ(Run("Frame"), "");
}

// What one frame leaves behind for the next one. The texture binding is not
// part of it: every part of a frame binds its own textures, and a model
// loaded anew has new texture names.
std::vector<int> FrameState() {
  const GLenum names[] = {GL_PACK_ALIGNMENT,
                          GL_READ_BUFFER,
                          GL_BLEND,
                          GL_BLEND_SRC,
                          GL_BLEND_DST,
                          GL_DEPTH_TEST,
                          GL_DEPTH_WRITEMASK,
                          GL_TEXTURE_2D,
                          GL_MATRIX_MODE,
                          GL_MODELVIEW_STACK_DEPTH,
                          GL_PROJECTION_STACK_DEPTH,
                          GL_ATTRIB_STACK_DEPTH,
                          GL_CULL_FACE,
                          GL_UNPACK_ALIGNMENT,
                          GL_VIEWPORT};
  std::vector<int> state;
  for (GLenum name : names) {
    GLint value[4] = {};
    glGetIntegerv(name, value);
    state.insert(state.end(), value, value + (name == GL_VIEWPORT ? 4 : 1));
  }
  state.push_back(static_cast<int>(glGetError()));
  return state;
}

TEST_F(EngineCommandsTest, NoCommandLeavesGLStateForTheNextFrame) {
  const std::string dir = TempDir();
  EXPECT_EQ(Run("FireOn; Frame"), "");
  const std::vector<int> before = FrameState();
  const char* lines[] = {
      "Help; Help('Fire'); Keep(Fps); Keep(CameraYaw)",
      "Camera(0, 1.3, 4, 0, 0); Fire(0.2, 0.9, 0.1, 1)",
      "FireOff; Frame; FireOn",
      "Screenshot('x/y/z.png')",
  };
  for (const char* line : lines) EXPECT_EQ(Run(line), "") << line;
  EXPECT_EQ(Run("Screenshot('" + dir + "/a.png'); Frame; Frame"), "");
  EXPECT_EQ(FrameState(), before);
  // Loading a model makes textures; the next frame still starts from the state the last one left.
  EXPECT_EQ(Run("Model('tests/e2e/models/cube.ASE')"), "");
  EXPECT_EQ(FrameState(), before);
  EXPECT_EQ(Run("Model('Data/Models/pillars2.ASE'); Frame"), "");
  EXPECT_EQ(FrameState(), before);
}

// Model() frames the new model as --model does, from above and to one side
// with its clip planes; Model(name, FALSE) keeps the camera and fits only the
// planes. The cube's sphere, about the origin, has radius sqrt 3.
TEST_F(EngineCommandsTest, ModelFramesTheNewModelUnlessAskedToKeepTheCamera) {
  const auto view = [&](const std::string& line) {
    kept_.clear();
    EXPECT_EQ(Run(line + "; Keep(CameraX); Keep(CameraY); Keep(CameraZ); Keep(CameraPitch); Keep(CameraYaw)"),
              "");
    std::vector<double> values;
    for (const Variant& v : kept_) values.push_back(v.AsFloat());
    return values;
  };
  const std::vector<double> framed = view("Camera(0, 0, 900, 0, 0); Model('tests/e2e/models/cube.ASE')");
  ASSERT_EQ(framed.size(), 5u);
  const double distance = std::sqrt(3.0) / std::sin(15 * M_PI / 180);
  EXPECT_NEAR(std::sqrt(framed[0] * framed[0] + framed[1] * framed[1] + framed[2] * framed[2]), distance,
              1e-3);
  EXPECT_GT(framed[1], 0.0) << "from above";
  EXPECT_EQ(framed[3], -25.0);
  EXPECT_EQ(framed[4], 35.0);
  const std::vector<double> kept = view("Camera(1, 2, 300, 0, 0); Model('tests/e2e/models/cube.ASE', FALSE)");
  EXPECT_EQ(kept, (std::vector<double>{1, 2, 300, 0, 0}));
  EXPECT_EQ(Run("Model('Data/Models/pillars2.ASE', FALSE); Camera(0, 2, 0, 0, 0)"), "");
}

// SDL's offscreen driver sets the plain swap intervals.
TEST_F(EngineCommandsTest, VSyncSwitchesTheSwapInterval) {
  EXPECT_EQ(Run("VSync(TRUE)"), "");
  EXPECT_EQ(GetSwapInterval(), 1);
  EXPECT_EQ(Run("VSync(FALSE)"), "");
  EXPECT_EQ(GetSwapInterval(), 0);
}

TEST_F(EngineCommandsTest, FpsIsTheTimersFigureAsAFloat) {
  EXPECT_EQ(Run("Keep(Fps)"), "");
  ASSERT_EQ(kept_.size(), 1u);
  EXPECT_EQ(kept_[0].Kind(), TVarKind::Double);
  EXPECT_GE(kept_[0].AsFloat(), 0.0);
}

}  // namespace
}  // namespace halvane::test
