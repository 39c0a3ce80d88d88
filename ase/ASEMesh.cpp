#include "ase/ASEMesh.h"

#include <GL/gl.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "ase/ConvexSolids.h"
#include "math/BaseMath.h"
#include "render/FilePaths.h"
#include "render/MessageBox.h"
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

// The lists an object's draw reads, a missing one as an empty list.
struct TObjectLists {
  explicit TObjectLists(const TASEMesh& mesh)
      : faces(mesh.FaceList ? mesh.FaceList->Faces : noFaces),
        vertices(mesh.VertexList ? mesh.VertexList->Vertices : noVectors),
        tfaces(mesh.TFaceList ? mesh.TFaceList->TFaces : noTriples),
        tvertices(mesh.TVertexList ? mesh.TVertexList->TVertices : noVectors),
        faceNormals(mesh.Normals ? mesh.Normals->FaceNormals : noVectors),
        vertexNormals(mesh.Normals ? mesh.Normals->VertexNormals : noVectors),
        textured(!tfaces.empty() && !tvertices.empty()) {}

  // The draw sends face i: its corners, and when the object is textured its
  // texture corners, lie in their lists.
  bool FaceDrawn(size_t i) const {
    if (!CornersValid(faces[i], vertices)) return false;
    if (!textured) return true;
    if (i >= tfaces.size()) return false;
    const TASETriple& t = tfaces[i];
    return InList(t.A, tvertices) && InList(t.B, tvertices) && InList(t.C, tvertices);
  }

  static inline const std::vector<TASEFace> noFaces;
  static inline const std::vector<TVector3> noVectors;
  static inline const std::vector<TASETriple> noTriples;
  const std::vector<TASEFace>& faces;
  const std::vector<TVector3>& vertices;
  const std::vector<TASETriple>& tfaces;
  const std::vector<TVector3>& tvertices;
  const std::vector<TVector3>& faceNormals;
  const std::vector<TVector3>& vertexNormals;
  const bool textured;  // without texture coordinates at all the object is drawn untextured
};

// An object whose every face is drawn and whose faces make up convex solids
// shows no back face to an eye outside those solids.
bool HidesItsBackFaces(const TASEGeomObject& object) {
  if (!object.Mesh) return false;
  const TObjectLists lists(*object.Mesh);
  for (size_t i = 0; i < lists.faces.size(); ++i)
    if (!lists.FaceDrawn(i)) return false;
  return FacesFormConvexSolids(lists.vertices, lists.faces);
}

// Back faces hidden by geometry stay hidden on screen only under the plain
// raster state the main window draws with: filled polygons whose front is
// wound counter-clockwise, a depth buffer tested and written, and nothing
// that lets a hidden fragment count or cuts a solid open (alpha or stencil
// test, polygon offset, clip planes). A caller that culls faces itself keeps
// its own choice.
bool PlainRasterState() {
  for (const GLenum capability :
       {GL_CULL_FACE, GL_ALPHA_TEST, GL_STENCIL_TEST, GL_POLYGON_OFFSET_FILL, GL_CLIP_PLANE0, GL_CLIP_PLANE1,
        GL_CLIP_PLANE2, GL_CLIP_PLANE3, GL_CLIP_PLANE4, GL_CLIP_PLANE5})
    if (glIsEnabled(capability)) return false;
  if (!glIsEnabled(GL_DEPTH_TEST)) return false;
  GLint frontFace = 0, cullMode = 0, depthFunc = 0, depthBits = 0;
  GLint polygonModes[2] = {0, 0};
  GLboolean depthWrites = GL_FALSE;
  glGetIntegerv(GL_FRONT_FACE, &frontFace);
  glGetIntegerv(GL_CULL_FACE_MODE, &cullMode);
  glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
  glGetIntegerv(GL_DEPTH_BITS, &depthBits);
  glGetIntegerv(GL_POLYGON_MODE, polygonModes);
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
  return frontFace == GL_CCW && cullMode == GL_BACK && (depthFunc == GL_LESS || depthFunc == GL_LEQUAL) &&
         depthBits > 0 && polygonModes[0] == GL_FILL && polygonModes[1] == GL_FILL && depthWrites == GL_TRUE;
}

// GL decides a face's side by its winding on the screen. That winding is the
// winding seen from the eye when the camera's clip matrix does not mirror:
// the determinant of its x, y and w rows (without translation) is negative
// for every view that gluPerspective and rotations make, and positive for a
// mirrored one. Orthographic views (w row zero) are left alone.
bool ViewKeepsWinding(const TMatrix& clip) {
  const double x0 = clip[0], x1 = clip[4], x2 = clip[8];
  const double y0 = clip[1], y1 = clip[5], y2 = clip[9];
  const double w0 = clip[3], w1 = clip[7], w2 = clip[11];
  const double determinant = x0 * (y1 * w2 - y2 * w1) - x1 * (y0 * w2 - y2 * w0) + x2 * (y0 * w1 - y1 * w0);
  return determinant < 0;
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
    hidesBackFaces_.clear();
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
  size_t objectCount = ASEFile->GeomObjects.size();
  for (const auto& group : ASEFile->Groups) objectCount += group->GeomObjects.size();
  const bool mayLeaveBackFacesOut =
      hidesBackFaces_.size() == objectCount && PlainRasterState() && ViewKeepsWinding(Camera.ClipMatrix);
  bool cullingBackFaces = false;
  size_t index = 0;
  glPushMatrix();
  glRotatef(-90.0f, 1.0f, 0.0f, 0.0f);
  ForEachObject(*ASEFile, [&](const TASEGeomObject& object) {
    const size_t position = index++;
    const auto* sphere = dynamic_cast<const TSphereBoundingVolume*>(object.BoundingVolume.get());
    if (Culling && sphere != nullptr && SphereInFrustum(sphere->Volume, Camera.Frustum) == 0) return;
    // Wholly beyond the near plane, the sphere has the eye outside it, and
    // the near plane cuts none of its solids open.
    const bool cullBackFaces = mayLeaveBackFacesOut && hidesBackFaces_[position] && sphere != nullptr &&
                               SphereBeyondPlane(sphere->Volume, Camera.Frustum[fpNear]);
    if (cullBackFaces != cullingBackFaces) {
      cullBackFaces ? glEnable(GL_CULL_FACE) : glDisable(GL_CULL_FACE);
      cullingBackFaces = cullBackFaces;
    }
    if (DrawObject(object)) ++DrawnCount;
  });
  if (cullingBackFaces) glDisable(GL_CULL_FACE);
  glPopMatrix();
}

// Everything is looked up through the document's lists, and every index is
// checked against its list: a face with a corner or texture index outside
// its list is skipped, a missing normal is not sent, and an object whose
// first face's material has no texture is drawn untextured.
bool TMeshASE::DrawObject(const TASEGeomObject& object) {
  const TASEMesh* mesh = object.Mesh.get();
  if (mesh == nullptr || !mesh->FaceList || mesh->FaceList->Faces.empty() || !mesh->VertexList) return false;
  const TObjectLists lists(*mesh);
  const bool sendFaceNormals = !UseVertexNormals && !lists.faceNormals.empty();
  const bool sendVertexNormals = UseVertexNormals && !lists.vertexNormals.empty();

  const int32_t material = lists.faces[0].MaterialID;
  if (lists.textured && InList(material, Textures) && Textures[static_cast<size_t>(material)]) {
    Textures[static_cast<size_t>(material)]->Bind();
  } else {
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  TTexture::NoBlend();

  glBegin(GL_TRIANGLES);
  for (size_t i = 0; i < lists.faces.size(); ++i) {
    if (!lists.FaceDrawn(i)) continue;
    const TASEFace& face = lists.faces[i];
    if (sendFaceNormals && i < lists.faceNormals.size()) {
      const TVector3& n = lists.faceNormals[i];
      glNormal3f(n.x, n.y, n.z);
    }
    const int32_t corners[3] = {face.A, face.B, face.C};
    const TASETriple* tface = lists.textured ? &lists.tfaces[i] : nullptr;
    const int32_t texCorners[3] = {tface ? tface->A : 0, tface ? tface->B : 0, tface ? tface->C : 0};
    for (int k = 0; k < 3; ++k) {
      const size_t vertex = static_cast<size_t>(corners[k]);
      if (sendVertexNormals && vertex < lists.vertexNormals.size()) {
        const TVector3& n = lists.vertexNormals[vertex];
        glNormal3f(n.x, n.y, n.z);
      }
      if (tface != nullptr) {
        const TVector3& t = lists.tvertices[static_cast<size_t>(texCorners[k])];
        glTexCoord2f(t.x, t.y);
      }
      const TVector3& v = lists.vertices[vertex];
      glVertex3f(v.x, v.y, v.z);
    }
  }
  glEnd();
  return true;
}

void TMeshASE::BuildBoundingVolumes() {
  hidesBackFaces_.clear();
  ForEachObject(*ASEFile, [&](TASEGeomObject& object) {
    auto volume = std::make_unique<TSphereBoundingVolume>();
    volume->SetSphere(EnclosingSphere(object.Mesh.get()));
    object.BoundingVolume = std::move(volume);
    hidesBackFaces_.push_back(HidesItsBackFaces(object) ? 1 : 0);
  });
}

}  // namespace halvane
