#include "app/ModelLines.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "ase/MeshDrawList.h"

namespace halvane {

namespace {

// A grid of about ten to a hundred squares a side, whatever the model's size.
constexpr int kGridCellsAcross = 20;

void AddLine(std::vector<float>& lines, const TVector3& a, const TVector3& b) {
  lines.insert(lines.end(), {a.x, a.y, a.z, b.x, b.y, b.z});
}

// count corners of x y z from corners.
void DrawLines(const float* corners, size_t count, float r, float g, float b) {
  if (count == 0) return;
  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_LIGHTING);
  glDisable(GL_BLEND);
  glColor3f(r, g, b);
  glPushMatrix();
  glRotatef(-90.0f, 1.0f, 0.0f, 0.0f);  // the file's Z-up, as the mesh turns it
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, corners);
  glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(count));
  glDisableClientState(GL_VERTEX_ARRAY);
  glPopMatrix();
  glPopAttrib();
}

}  // namespace

void TModelLines::Build(const TASEFile& file) {
  constexpr float inf = std::numeric_limits<float>::infinity();
  Low = {inf, inf, inf};
  High = {-inf, -inf, -inf};
  EdgeLines.clear();
  GridLines.clear();
  AxisLines.clear();
  std::vector<std::pair<int32_t, int32_t>> sides;
  ForEachObject(file, [&](const TASEGeomObject& object) {
    const TASEMesh* mesh = object.Mesh.get();
    if (mesh == nullptr || !mesh->FaceList || !mesh->VertexList) return;
    const std::vector<TVector3>& vertices = mesh->VertexList->Vertices;
    sides.clear();
    for (const TASEFace& face : mesh->FaceList->Faces) {
      if (!CornersValid(face, vertices)) continue;
      for (const auto& [a, b] : {std::pair{face.A, face.B}, {face.B, face.C}, {face.C, face.A}})
        sides.emplace_back(std::min(a, b), std::max(a, b));
    }
    std::sort(sides.begin(), sides.end());
    sides.erase(std::unique(sides.begin(), sides.end()), sides.end());
    for (const auto& [a, b] : sides) {
      for (const int32_t i : {a, b}) {
        const TVector3& v = vertices[static_cast<size_t>(i)];
        Low = {std::min(Low.x, v.x), std::min(Low.y, v.y), std::min(Low.z, v.z)};
        High = {std::max(High.x, v.x), std::max(High.y, v.y), std::max(High.z, v.z)};
      }
      AddLine(EdgeLines, vertices[static_cast<size_t>(a)], vertices[static_cast<size_t>(b)]);
    }
  });
  const float across = std::max({High.x - Low.x, High.y - Low.y, High.z - Low.z});
  // A model of one point, or one too far out for a float's range, gets no grid.
  if (EdgeLines.empty() || !(across > 0) || !std::isfinite(across)) return;

  // The grid lies in the plane of the lowest vertex, on round multiples of
  // its step, and reaches a little past the model's footprint.
  GridStep = static_cast<float>(std::pow(10.0, std::ceil(std::log10(across * 1.5 / kGridCellsAcross))));
  const auto snap = [&](float value) { return std::round(value / GridStep) * GridStep; };
  const float cx = snap((Low.x + High.x) / 2), cy = snap((Low.y + High.y) / 2);
  const int half = static_cast<int>(std::ceil(across * 0.75 / GridStep)) + 1;
  const float reach = half * GridStep;
  for (int k = -half; k <= half; ++k) {
    const float offset = k * GridStep;
    AddLine(GridLines, {cx + offset, cy - reach, Low.z}, {cx + offset, cy + reach, Low.z});
    AddLine(GridLines, {cx - reach, cy + offset, Low.z}, {cx + reach, cy + offset, Low.z});
  }

  // The file's own axes from its origin, as long as the model is wide, so
  // that they reach out of a model about the origin.
  const float length = across;
  AddLine(AxisLines, {0, 0, 0}, {length, 0, 0});
  AddLine(AxisLines, {0, 0, 0}, {0, length, 0});
  AddLine(AxisLines, {0, 0, 0}, {0, 0, length});
}

void TModelLines::DrawEdges() const {
  DrawLines(EdgeLines.data(), EdgeLines.size() / 3, 1.0f, 0.85f, 0.2f);
}

void TModelLines::DrawGrid() const {
  DrawLines(GridLines.data(), GridLines.size() / 3, 0.45f, 0.45f, 0.45f);
}

// x red, y green, z blue: one line of two corners per axis.
void TModelLines::DrawAxes() const {
  static constexpr float colours[3][3] = {{1, 0.2f, 0.2f}, {0.2f, 1, 0.2f}, {0.3f, 0.5f, 1}};
  for (size_t axis = 0; axis < 3 && AxisLines.size() == 18; ++axis)
    DrawLines(AxisLines.data() + axis * 6, 2, colours[axis][0], colours[axis][1], colours[axis][2]);
}

}  // namespace halvane
