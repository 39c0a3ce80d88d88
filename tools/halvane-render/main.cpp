// halvane-render MODEL OUT.png [--size WxH | --size N] [--camera X,Y,Z[,PITCH,YAW]]:
// draws an ASE model as the viewer first shows it (framed whole, or from
// --camera) on an offscreen GL context, which needs no display, and writes
// the picture as a PNG. File managers use it as a thumbnailer. Exit status 1
// with the reason when the model or the picture fails, 2 for a bad command
// line.
#include <GL/gl.h>

#include <charconv>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/SceneSetup.h"
#include "app/Screenshot.h"
#include "app/Viewer.h"
#include "ase/ASEMesh.h"
#include "render/MessageBox.h"
#include "render/OffscreenGL.h"
#include "scene/Camera.h"

namespace {

// Larger pictures would need more than the driver's largest viewport and
// hundreds of MiB to read back.
constexpr int kLargestSide = 8192;

constexpr const char* kUsage =
    "usage: halvane-render MODEL OUT.png [--size WxH | --size N] [--camera X,Y,Z[,PITCH,YAW]]\n";

struct TRenderOptions {
  std::string Model, Out;
  int Width = 640, Height = 480;
  std::optional<halvane::TStartCamera> Camera;
};

bool ParseSide(std::string_view text, int& side) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), side);
  return ec == std::errc() && end == text.data() + text.size() && side > 0 && side <= kLargestSide;
}

// "WxH" or one number for a square, as thumbnailers pass it.
bool ParseSize(std::string_view text, int& width, int& height) {
  const size_t x = text.find('x');
  if (x == std::string_view::npos) return ParseSide(text, width) && ParseSide(text, height);
  return ParseSide(text.substr(0, x), width) && ParseSide(text.substr(x + 1), height);
}

bool ParseArgs(int argc, char** argv, TRenderOptions& options, std::string& error) {
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--size" || arg == "--camera") {
      if (i + 1 == argc) return error = std::string(arg) + " needs a value", false;
      const std::string_view value = argv[++i];
      if (arg == "--size" && !ParseSize(value, options.Width, options.Height))
        return error = "--size needs WxH or N, from 1 to " + std::to_string(kLargestSide), false;
      halvane::TStartCamera camera;
      if (arg == "--camera" && !halvane::ParseCamera(value, camera))
        return error = "--camera needs X,Y,Z or X,Y,Z,PITCH,YAW (numbers)", false;
      if (arg == "--camera") options.Camera = camera;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return error = "unknown option " + std::string(arg), false;
    } else {
      files.emplace_back(arg);
    }
  }
  if (files.size() != 2) return error = "give one model and one picture file", false;
  options.Model = files[0];
  options.Out = files[1];
  return true;
}

int Render(const TRenderOptions& options) {
  using namespace halvane;
  std::string error;
  const auto context = TOffscreenGL::Create(options.Width, options.Height, &error);
  if (!context) {
    std::fprintf(stderr, "halvane-render: no GL context: %s\n", error.c_str());
    return 1;
  }
  SetupSceneGLState();
  TFirstPersonCamera camera;
  SetUpSceneCamera(camera, options.Width, options.Height);
  auto mesh = std::make_unique<TMeshASE>();
  mesh->Kind = TMeshKind::UserModel;
  const bool loaded = LoadSceneMesh(*mesh, options.Model);
  for (const std::string& line : mesh->Messages) std::fprintf(stderr, "halvane-render: %s\n", line.c_str());
  if (!loaded) {
    std::fprintf(stderr, "halvane-render: Could not load model %s: %s\n", options.Model.c_str(),
                 mesh->LoadError.c_str());
    return 1;
  }
  PlaceModelCamera(*mesh, camera, options.Camera);
  TViewer viewer(camera, mesh);
  glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  camera.Apply();
  camera.UpdateFrustum();
  viewer.DrawModel(camera);
  glFinish();
  if (!SaveScreenshot(options.Out, options.Width, options.Height, &error)) {
    std::fprintf(stderr, "halvane-render: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--help" || std::string_view(argv[i]) == "-h") {
      std::printf(
          "%s"
          "Draws an ASE model as HalvaneTest --model first shows it (framed whole, or from --camera), "
          "without\n"
          "a display, and writes the picture as a PNG. --size is 640x480 unless given; one number N is an\n"
          "N x N picture, as thumbnailers ask. Exit status 1 when the model or the picture cannot be made.\n",
          kUsage);
      return 0;
    }
  }
  TRenderOptions options;
  std::string error;
  if (!ParseArgs(argc, argv, options, error)) {
    std::fprintf(stderr, "halvane-render: %s\n%s", error.c_str(), kUsage);
    return 2;
  }
  // A missing texture's message box goes to standard error; its faces are white.
  halvane::SetBatchMode(true);
  return Render(options);
}
