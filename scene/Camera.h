// The viewer: TCamera owns the view volume, reads the GL matrices back and
// derives the six planes of the visible space for culling; the first-person
// camera adds a position, three angles, horizontal movement and the
// rotation that billboards use to face the viewer. Owned by the main window.
#pragma once

#include <array>

#include "math/BaseMath.h"
#include "render/ViewVolume.h"

namespace halvane {

// Frustum plane order.
enum TFrustumPlane { fpRight, fpLeft, fpBottom, fpTop, fpFar, fpNear };

class TCamera {
 public:
  TCamera() = default;
  virtual ~TCamera() = default;
  TCamera(const TCamera&) = delete;
  TCamera& operator=(const TCamera&) = delete;

  virtual void GetRotationMatrix(TMatrix& M) = 0;
  virtual void Apply();  // the view volume's projection and viewport

  // Reads the projection and model-view matrices, ClipMatrix := projection x
  // model-view, and forms the six planes normalised with their normals
  // pointing inwards, in the world space of the current model-view matrix.
  // A plane with a zero or NaN normal raises "Zero length vector" and leaves
  // it and the planes after it as they were.
  void UpdateFrustum();

  TViewVolume ViewVolume;
  TMatrix ProjectionMatrix{};
  TMatrix ModelViewMatrix{};  // also overwritten by GetRotationMatrix
  TMatrix ClipMatrix{};
  std::array<TPlane, 6> Frustum{};  // indexed by TFrustumPlane
};

class TFirstPersonCamera : public TCamera {
 public:
  // The view volume, then a model-view of identity, rotations by -Roll
  // about z, -Pitch about x, -Yaw about y, and a translation by -Position.
  // Leaves the matrix mode at GL_MODELVIEW.
  void Apply() override;
  // Rotations by +Roll, +Pitch and +Yaw in the order of Apply, read from GL
  // into ModelViewMatrix and M. The GL matrix stacks and the matrix mode are
  // as they were afterwards.
  void GetRotationMatrix(TMatrix& M) override;

  void ChangePitch(float Delta) { Pitch += Delta; }
  void ChangeYaw(float Delta) { Yaw += Delta; }
  // Each moves 2 x Speed units in the horizontal plane; Position.y never
  // changes. With Yaw 0 forward is -z and left is -x.
  void MoveForward(float Speed);
  void StrafeLeft(float Speed);
  void StrafeRight(float Speed);

  TVector Position = MakeVector(0, 0, 0);
  float Pitch = 0.0f;  // degrees about x; positive looks up
  float Yaw = 0.0f;    // degrees about y; positive turns left
  float Roll = 0.0f;   // degrees about z

 private:
  void Move(long double angle, float Speed);
};

}  // namespace halvane
