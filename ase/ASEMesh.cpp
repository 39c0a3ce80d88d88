#include "ase/ASEMesh.h"

#include <GL/gl.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "math/BaseMath.h"
#include "render/FilePaths.h"
#include "render/WindowSystem.h"
#include "scene/BoundingVolumes.h"
#include "scene/Camera.h"

namespace halvane {

namespace {

// Every geometry object in draw order: the top-level ones, then each group's.
// The document is read-only to the mesh except for the bounding volumes.
template <class Visit>
void ForEachObject(const TASEFile& file, Visit&& visit) {
  for (const auto& object : file.GeomObjects) visit(*object);
  for (const auto& group : file.Groups)
    for (const auto& object : group->GeomObjects) visit(*object);
}

template <class T>
bool InList(int32_t index, const std::vector<T>& list) {
  return index >= 0 && static_cast<size_t>(index) < list.size();
}

// The face's corners lie in the vertex list.
bool CornersValid(const TASEFace& face, const std::vector<TVector3>& vertices) {
  return InList(face.A, vertices) && InList(face.B, vertices) && InList(face.C, vertices);
}

// The smallest sphere about the box of the vertices the faces use, in the
// turned coordinates (x, z, -y); radius 0 at the origin when no face has
// three valid corners.
TSphere EnclosingSphere(const TASEMesh* mesh) {
  TSphere sphere;
  if (mesh == nullptr || !mesh->VertexList || !mesh->FaceList) return sphere;
  const std::vector<TVector3>& vertices = mesh->VertexList->Vertices;
  constexpr float inf = std::numeric_limits<float>::infinity();
  TVector3 low{inf, inf, inf};
  TVector3 high{-inf, -inf, -inf};
  bool any = false;
  for (const TASEFace& face : mesh->FaceList->Faces) {
    if (!CornersValid(face, vertices)) continue;
    for (const int32_t corner : {face.A, face.B, face.C}) {
      const TVector3& v = vertices[static_cast<size_t>(corner)];
      low = {std::fmin(low.x, v.x), std::fmin(low.y, v.y), std::fmin(low.z, v.z)};
      high = {std::fmax(high.x, v.x), std::fmax(high.y, v.y), std::fmax(high.z, v.z)};
    }
    any = true;
  }
  if (!any) return sphere;
  const TVector3 center{(low.x + high.x) / 2, (low.y + high.y) / 2, (low.z + high.z) / 2};
  double farthest = 0.0;
  for (const TASEFace& face : mesh->FaceList->Faces) {
    if (!CornersValid(face, vertices)) continue;
    for (const int32_t corner : {face.A, face.B, face.C}) {
      const TVector3& v = vertices[static_cast<size_t>(corner)];
      const double dx = double{v.x} - center.x, dy = double{v.y} - center.y, dz = double{v.z} - center.z;
      farthest = std::fmax(farthest, dx * dx + dy * dy + dz * dz);
    }
  }
  // Rounded up, so that the farthest vertex stays inside after rounding.
  sphere.Radius = std::nextafter(static_cast<float>(std::sqrt(farthest)), inf);
  sphere.Center = MakeVector(center.x, center.z, -center.y);
  return sphere;
}

}  // namespace

TMeshASE::TMeshASE() : ASEFile(std::make_unique<TASEFile>()) {}

TMeshASE::~TMeshASE() = default;

bool TMeshASE::Load(const std::string& FileName) {
  try {
    // The engine names its data with backslashes ("Data\Models\pillars2.ASE").
    ASEFile->LoadFromFile(ResolvePath(FileName));
    LoadTextures();
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

void TMeshASE::LoadTextures() {
  const TASEMaterialList* list = ASEFile->MaterialList.get();
  if (list == nullptr) throw std::runtime_error("The model has no material list");
  for (int i = 0; i < list->Count(); ++i) {
    const size_t slot = static_cast<size_t>(i);
    if (Textures.size() < slot + 1) Textures.resize(slot + 1);
    Textures[slot] = std::make_unique<TTexture>();
    TTexture& texture = *Textures[slot];
    texture.Mipmaps = true;
    const TASEMaterial* material = list->Items(i);
    if (material == nullptr) throw std::runtime_error("Material " + std::to_string(i) + " is missing");
    const TASEMap* diffuse = material->Maps[mkDiffuse].get();
    if (diffuse == nullptr) throw std::runtime_error("Material " + std::to_string(i) + " has no diffuse map");
    // The bitmap is a path on the exporting machine; only its file name counts.
    const size_t cut = diffuse->Bitmap.find_last_of("\\:");
    const std::string name = cut == std::string::npos ? diffuse->Bitmap : diffuse->Bitmap.substr(cut + 1);
    if (!texture.LoadFromFile(ResolvePath(TexturePath + name)))
      ShowMessageBox("Could not load texture " + TexturePath + name);
    texture.Name = name;
  }
}

void TMeshASE::Draw(TCamera& Camera) {
  DrawnCount = 0;
  glPushMatrix();
  glRotatef(-90.0f, 1.0f, 0.0f, 0.0f);
  ForEachObject(*ASEFile, [&](const TASEGeomObject& object) {
    if (Culling && object.BoundingVolume) {
      const auto* sphere = dynamic_cast<const TSphereBoundingVolume*>(object.BoundingVolume.get());
      if (sphere != nullptr && SphereInFrustum(sphere->Volume, Camera.Frustum) == 0) return;
    }
    if (DrawObject(object)) ++DrawnCount;
  });
  glPopMatrix();
}

// Everything is looked up through the document's lists, and every index is
// checked against its list: a face with a corner or texture index outside
// its list is skipped, a missing normal is not sent, and an object whose
// first face's material has no texture is drawn untextured.
bool TMeshASE::DrawObject(const TASEGeomObject& object) {
  const TASEMesh* mesh = object.Mesh.get();
  if (mesh == nullptr || !mesh->FaceList || mesh->FaceList->Faces.empty() || !mesh->VertexList) return false;
  const std::vector<TASEFace>& faces = mesh->FaceList->Faces;
  const std::vector<TVector3>& vertices = mesh->VertexList->Vertices;
  static const std::vector<TVector3> noVectors;
  static const std::vector<TASETriple> noTriples;
  const std::vector<TASETriple>& tfaces = mesh->TFaceList ? mesh->TFaceList->TFaces : noTriples;
  const std::vector<TVector3>& tvertices = mesh->TVertexList ? mesh->TVertexList->TVertices : noVectors;
  const std::vector<TVector3>& faceNormals = mesh->Normals ? mesh->Normals->FaceNormals : noVectors;
  const std::vector<TVector3>& vertexNormals = mesh->Normals ? mesh->Normals->VertexNormals : noVectors;
  const bool sendFaceNormals = !UseVertexNormals && !faceNormals.empty();
  const bool sendVertexNormals = UseVertexNormals && !vertexNormals.empty();
  // Without texture coordinates at all the object is drawn untextured.
  const bool textured = !tfaces.empty() && !tvertices.empty();

  const int32_t material = faces[0].MaterialID;
  if (textured && InList(material, Textures) && Textures[static_cast<size_t>(material)]) {
    Textures[static_cast<size_t>(material)]->Bind();
  } else {
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  TTexture::NoBlend();

  glBegin(GL_TRIANGLES);
  for (size_t i = 0; i < faces.size(); ++i) {
    const TASEFace& face = faces[i];
    if (!CornersValid(face, vertices)) continue;
    const TASETriple* tface = nullptr;
    if (textured) {
      if (i >= tfaces.size()) continue;
      tface = &tfaces[i];
      if (!InList(tface->A, tvertices) || !InList(tface->B, tvertices) || !InList(tface->C, tvertices))
        continue;
    }
    if (sendFaceNormals && i < faceNormals.size()) {
      const TVector3& n = faceNormals[i];
      glNormal3f(n.x, n.y, n.z);
    }
    const int32_t corners[3] = {face.A, face.B, face.C};
    const int32_t texCorners[3] = {tface ? tface->A : 0, tface ? tface->B : 0, tface ? tface->C : 0};
    for (int k = 0; k < 3; ++k) {
      const size_t vertex = static_cast<size_t>(corners[k]);
      if (sendVertexNormals && vertex < vertexNormals.size()) {
        const TVector3& n = vertexNormals[vertex];
        glNormal3f(n.x, n.y, n.z);
      }
      if (tface != nullptr) {
        const TVector3& t = tvertices[static_cast<size_t>(texCorners[k])];
        glTexCoord2f(t.x, t.y);
      }
      const TVector3& v = vertices[vertex];
      glVertex3f(v.x, v.y, v.z);
    }
  }
  glEnd();
  return true;
}

void TMeshASE::BuildBoundingVolumes() {
  ForEachObject(*ASEFile, [](TASEGeomObject& object) {
    auto volume = std::make_unique<TSphereBoundingVolume>();
    volume->SetSphere(EnclosingSphere(object.Mesh.get()));
    object.BoundingVolume = std::move(volume);
  });
}

}  // namespace halvane
