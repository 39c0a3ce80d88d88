/*
 * Turns the mouse and keys into camera moves and display switches for one loaded model, and draws
 * that model with its helper lines and a key list. Key and mouse handlers change the borrowed
 * camera, the pivot distance in Orbit, or Switches; DrawModel and DrawOverlay then read the
 * switches at each draw. The key list's text and the mesh's headlight are not read from the
 * switches per frame: they are brought up to date in KeyDown and ModelChanged, so code that sets a
 * switch directly must see to them itself.
 */
#include "app/Viewer.h"

#include <GL/gl.h>

#include <cmath>

#include "app/ModelView.h"
#include "ase/ASEMesh.h"
#include "ui/GLText.h"

namespace halvane {

TViewer::TViewer(TFirstPersonCamera& camera, const std::unique_ptr<TMeshASE>& mesh)
    : camera_(camera), mesh_(mesh) {
  SetStartView();
  ModelChanged();
}

// The pivot is aimed first because its distance is saved with the camera; in the other order Home
// would bring back the previous pivot distance.
void TViewer::SetStartView() {
  AimPivotAtModel();
  start_ = {camera_.Position, camera_.Pitch, camera_.Yaw, Orbit.PivotDistance()};
}

void TViewer::ModelChanged() {
  lines_.Build(*mesh_->ASEFile);
  mesh_->SetHeadlight(Switches.Headlight);
  BuildKeyList();
}

void TViewer::AimPivotAtModel() {
  const TSphere sphere = ModelSphere(*mesh_);
  const TVector view = ViewDirection(camera_);
  // The offset to the centre projected on the view direction, so a sideways offset does not count:
  // from the origin looking along (0, 0, -1), a centre at (3, 0, -10) gives 10.
  const double ahead = (sphere.Center.x - camera_.Position.x) * view.x +
                       (sphere.Center.y - camera_.Position.y) * view.y +
                       (sphere.Center.z - camera_.Position.z) * view.z;
  // A model behind the camera (or none) leaves a pivot as far as the model
  // would fill the view.
  Orbit.SetPivotDistance(ahead > 0 ? ahead : FillingDistance(sphere.Radius, camera_.ViewVolume.FieldOfView));
}

void TViewer::FrameModel() {
  // The qualification is needed: a plain FrameModel here would find this member and not the free
  // function. The saved start view is left alone, so Home still goes back to it.
  halvane::FrameModel(*mesh_, camera_);
  AimPivotAtModel();
}

// Keys that flip a switch break out to the rebuild of the key list; F and Home change no switch
// and return at once.
bool TViewer::KeyDown(uint16_t key) {
  switch (key) {
    case 'F':
      FrameModel();
      return true;
    case VK_HOME:
      camera_.Position = start_.Position;
      camera_.Pitch = start_.Pitch;
      camera_.Yaw = start_.Yaw;
      Orbit.SetPivotDistance(start_.PivotDistance);
      return true;
    case 'W':
      Switches.Edges = !Switches.Edges;
      break;
    case 'T':
      Switches.Textures = !Switches.Textures;
      break;
    case 'L':
      Switches.Headlight = !Switches.Headlight;
      mesh_->SetHeadlight(Switches.Headlight);
      break;
    case 'G':
      Switches.Grid = !Switches.Grid;
      break;
    case 'X':
      Switches.Axes = !Switches.Axes;
      break;
    case 'H':
      Switches.KeyList = !Switches.KeyList;
      break;
    default:
      return false;
  }
  BuildKeyList();
  return true;
}

void TViewer::MouseDown(TMouseButton button, TShiftState shift) {
  // Shift is looked at only on the press, so letting it go in mid-drag keeps panning. A press of
  // the middle button leaves a running drag as it is.
  if (button == TMouseButton::Right || (button == TMouseButton::Left && (shift & ssShift) != 0))
    drag_ = TDrag::Pan;
  else if (button == TMouseButton::Left)
    drag_ = TDrag::Orbit;
}

void TViewer::MouseUp(TMouseButton button) {
  // Releasing left or right ends the drag whichever of them began it.
  if (button != TMouseButton::Middle) drag_ = TDrag::None;
}

void TViewer::MouseMove(int dx, int dy, int viewportHeight) {
  if (drag_ == TDrag::Orbit)
    Orbit.Orbit(camera_, static_cast<float>(dx), static_cast<float>(dy));
  else if (drag_ == TDrag::Pan)
    Orbit.Pan(camera_, static_cast<float>(dx), static_cast<float>(dy), viewportHeight);
}

void TViewer::MouseWheel(int steps) {
  Orbit.Zoom(camera_, steps);
}

void TViewer::DrawModel(TCamera& camera) {
  TMeshASE& mesh = *mesh_;
  // Edges drawn over the faces must win the depth test along them: the
  // faces are pushed back a little instead of the lines forward.
  if (Switches.Edges) {
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1, 1);
  }
  if (!Switches.Textures) glDisable(GL_TEXTURE_2D);
  mesh.Draw(camera);
  if (!Switches.Textures) glEnable(GL_TEXTURE_2D);
  // Ended before the lines and later drawing, so that only the mesh's faces are pushed back.
  if (Switches.Edges) glDisable(GL_POLYGON_OFFSET_FILL);
  if (Switches.Grid) lines_.DrawGrid();
  if (Switches.Axes) lines_.DrawAxes();
  if (Switches.Edges) lines_.DrawEdges();
}

void TViewer::BuildKeyList() {
  const auto state = [](bool on) { return std::string(on ? "on" : "off"); };
  keyList_ = {
      "Left drag   turn about the model",
      "Right drag  pan (or Shift+left)",
      "Wheel       zoom",
      "Arrows      fly",
      "F           frame the model",
      "Home        start view",
      "W           edges: " + state(Switches.Edges),
      "T           textures: " + state(Switches.Textures),
      "L           headlight: " + state(Switches.Headlight),
      "G           grid: " + state(Switches.Grid),
      "X           axes: " + state(Switches.Axes),
      "F12         screenshot",
      "Tab         console",
      "H           hide these keys",
  };
}

void TViewer::DrawOverlay(TGLFont& font, int width, int height) {
  if (!Switches.KeyList) return;
  // An overlay twice the window's size drawn into the window halves the
  // glyphs, so that the list fits beside the model.
  SetOrtho2D(2 * width, 2 * height);
  glViewport(0, 0, width, height);
  const int lineHeight = CharHeight * 2;
  const int margin = CharWidth;
  // Room for 38 characters; the longest entry now has 32, and one beyond 38 would run out of the
  // box.
  const int boxWidth = static_cast<int>(38 * font.Advance) + 2 * margin;
  const int boxHeight = static_cast<int>(keyList_.size()) * lineHeight + 2 * margin;
  // Saves the enables, the current colour and the blend function changed below; glPopAttrib must
  // be reached to balance it.
  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glColor4f(0, 0, 0, 0.65f);
  glRecti(margin, margin, margin + boxWidth, margin + boxHeight);
  glEnable(GL_TEXTURE_2D);
  // The console shows and hides itself by the font's fade; the list is
  // printed at full strength without a fade step and the fade goes on after.
  const uint8_t fadeMode = font.FadeMode;
  const bool fadeDone = font.FadeDone, gridMode = font.GridMode;
  const TPackedColor colour = font.Colour;
  font.FadeMode = 2;
  font.FadeDone = true;
  font.GridMode = false;
  font.Colour = MakePackedColor(127, 127, 127, 127);
  for (size_t i = 0; i < keyList_.size(); ++i)
    font.Print(2 * margin, 2 * margin + static_cast<int>(i) * lineHeight, 0, keyList_[i]);
  font.FadeMode = fadeMode;
  font.FadeDone = fadeDone;
  font.GridMode = gridMode;
  font.Colour = colour;
  glPopAttrib();
  SetOrtho2D(width, height);
}

}  // namespace halvane
