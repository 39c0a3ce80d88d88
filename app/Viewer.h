// The viewer path (a model of the user's own, from --model, Model() or a
// dropped file): orbit, zoom and pan with the mouse, the keys that frame the
// model again or go back to the start view, the switches for edges,
// textures, the headlight, grid and axes, and the H key list over the picture. The main
// window owns one while it shows such a model and passes it the mouse and
// the keys the console does not take; the hall has none.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/ModelLines.h"
#include "render/Input.h"
#include "scene/OrbitCamera.h"

namespace halvane {

class TMeshASE;
class TGLFont;

struct TViewerSwitches {
  bool Edges = false;
  bool Textures = true;
  bool Headlight = true;
  bool Grid = false;
  bool Axes = false;
  bool KeyList = false;
};

class TViewer {
 public:
  // Borrows the window's camera and its owning pointer of the mesh, which
  // may be replaced (and must not be null) while the viewer lives. The
  // camera as it is now is the start view that Home returns to.
  TViewer(TFirstPersonCamera& camera, const std::unique_ptr<TMeshASE>& mesh);

  // After a load replaced the mesh: the lines are built again and the new
  // mesh's headlight is as the switch says; the camera stays where it is.
  void ModelChanged();

  // F, Home, W, T, L, G, X and H; false for any other key.
  bool KeyDown(uint16_t key);
  void MouseDown(TMouseButton button, TShiftState shift);
  void MouseUp(TMouseButton button);
  // Turns or pans while a button is held; viewportHeight scales the pan.
  void MouseMove(int dx, int dy, int viewportHeight);
  void MouseWheel(int steps);

  // The mesh as the switches say, then the lines they ask for.
  void DrawModel(TCamera& camera);
  // The key list, when shown, in the font at half its size over a dimmed
  // box; the font's fade and mode are as they were afterwards.
  void DrawOverlay(TGLFont& font, int width, int height);

  // Frames the whole model as a start without --camera would.
  void FrameModel();
  // The camera as it is now becomes the view Home goes back to, its pivot
  // aimed at the model.
  void SetStartView();

  TViewerSwitches Switches;
  TOrbitControl Orbit;
  const TModelLines& Lines() const { return lines_; }
  // The key list's lines as DrawOverlay shows them.
  const std::vector<std::string>& KeyListLines() const { return keyList_; }

 private:
  // Aims the pivot at the model's centre, as far ahead as it lies.
  void AimPivotAtModel();
  void BuildKeyList();

  TFirstPersonCamera& camera_;
  const std::unique_ptr<TMeshASE>& mesh_;
  TModelLines lines_;
  std::vector<std::string> keyList_;  // rebuilt when a switch changes, not per frame
  struct {
    TVector Position;
    float Pitch, Yaw;
    double PivotDistance;
  } start_;
  enum class TDrag { None, Orbit, Pan } drag_ = TDrag::None;
};

}  // namespace halvane
