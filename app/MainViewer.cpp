// The main window's viewer path: a model of the user's own opened by
// Model() or a drop, the viewer's controls started, and --watch.
#include "app/Main.h"

#include "app/ModelView.h"
#include "render/FilePaths.h"
#include "render/Input.h"

namespace halvane {

void TMainForm::OpenModel(const std::string& fileName, bool frame) {
  std::string message;
  if (!LoadModel(fileName, TMeshKind::UserModel, &message)) {
    ReportFailure(message);
    return;
  }
  if (frame)
    FrameModel(*Mesh, *Camera);
  else
    FitClipPlanes(*Mesh, *Camera);
  if (Viewer)
    Viewer->SetStartView();
  else
    StartViewer();
  if (options_.Watch) WatchModel(fileName);
}

void TMainForm::WatchModel(const std::string& fileName) {
  std::vector<std::string> textures;
  for (const auto& texture : Mesh->Textures)
    if (texture && !texture->Name.empty()) textures.push_back(texture->Name);
  std::string error;
  // The file as the mesh found it: a name in another letter case, with
  // backslashes or in the installed data is watched where it lies.
  std::vector<std::string> folders{ResolvePath(Mesh->TexturePath)};
  for (const std::string& folder : Mesh->TextureFolders) folders.push_back(ResolvePath(folder));
  if (!ModelWatch.Watch(ResolvePath(fileName), textures, folders, &error)) {
    watchedModel_.clear();
    ReportFailure(error);
    return;
  }
  watchedModel_ = fileName;
}

void TMainForm::ReloadWatchedModel() {
  const std::string fileName = watchedModel_;  // WatchModel may change it
  // A model that did not load at start-up shows nothing to keep the camera on:
  // when it first loads it is placed as a model loaded at start-up is.
  const bool firstShown = !Mesh->LoadError.empty();
  std::string message;
  if (!LoadModel(fileName, TMeshKind::UserModel, &message)) {
    ReportFailure(message);
    return;
  }
  if (firstShown) {
    PlaceCamera();
    Viewer->SetStartView();
  }
  WatchModel(fileName);  // the textures may be others now
  Console->WriteAboveInputLine("Reloaded " + fileName);
}

void TMainForm::StartViewer() {
  Viewer = std::make_unique<TViewer>(*Camera, Mesh);
  ShowCursor();
}

}  // namespace halvane
