#include "ase/ASEMesh.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <unordered_map>

#include "math/BaseMath.h"
#include "math/PrintableText.h"
#include "render/FilePaths.h"
#include "render/MessageBox.h"
#include "scene/BoundingVolumes.h"
#include "scene/Camera.h"

namespace halvane {

namespace {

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

// The point where three planes meet; false when two of them are parallel.
bool Meet(const TPlane& p, const TPlane& q, const TPlane& r, double (&at)[3]) {
  const double n[3][3] = {{p.a, p.b, p.c}, {q.a, q.b, q.c}, {r.a, r.b, r.c}};
  const double d[3] = {p.d, q.d, r.d};
  const double qr[3] = {n[1][1] * n[2][2] - n[1][2] * n[2][1], n[1][2] * n[2][0] - n[1][0] * n[2][2],
                        n[1][0] * n[2][1] - n[1][1] * n[2][0]};
  const double rp[3] = {n[2][1] * n[0][2] - n[2][2] * n[0][1], n[2][2] * n[0][0] - n[2][0] * n[0][2],
                        n[2][0] * n[0][1] - n[2][1] * n[0][0]};
  const double pq[3] = {n[0][1] * n[1][2] - n[0][2] * n[1][1], n[0][2] * n[1][0] - n[0][0] * n[1][2],
                        n[0][0] * n[1][1] - n[0][1] * n[1][0]};
  const double det = n[0][0] * qr[0] + n[0][1] * qr[1] + n[0][2] * qr[2];
  if (!(std::fabs(det) > 1e-9)) return false;
  for (int i = 0; i < 3; ++i) at[i] = -(d[0] * qr[i] + d[1] * rp[i] + d[2] * pq[i]) / det;
  return true;
}

// The eye and how far from it the near plane's rectangle reaches, in the
// file's coordinates: (x, y, z) turned is (x, -z, y) in the file. A solid
// wholly beyond a plane whose outer side holds the eye by more than the reach
// has the near plane cut none of it open.
struct TViewEye {
  double at[3];
  double reach;
};

// False for a view without an eye point (an orthographic one).
bool EyeOfView(const std::array<TPlane, 6>& frustum, TViewEye& eye) {
  double turned[3];
  if (!Meet(frustum[fpLeft], frustum[fpRight], frustum[fpBottom], turned)) return false;
  eye.at[0] = turned[0];
  eye.at[1] = -turned[2];
  eye.at[2] = turned[1];
  eye.reach = 0.0;
  for (const TFrustumPlane side : {fpLeft, fpRight})
    for (const TFrustumPlane edge : {fpBottom, fpTop}) {
      double corner[3];
      if (!Meet(frustum[fpNear], frustum[side], frustum[edge], corner)) return false;
      const double dx = corner[0] - turned[0], dy = corner[1] - turned[1], dz = corner[2] - turned[2];
      eye.reach = std::max(eye.reach, std::sqrt(dx * dx + dy * dy + dz * dz));
    }
  // Room for the planes' rounding to single precision.
  eye.reach = eye.reach * (1 + 1e-4) + 1e-3;
  return true;
}

bool EyeOutside(const TViewEye& eye, const TPlane* planes, uint32_t count) {
  for (uint32_t k = 0; k < count; ++k) {
    const TPlane& p = planes[k];
    if (p.a * eye.at[0] + p.b * eye.at[1] + p.c * eye.at[2] + p.d > eye.reach) return true;
  }
  return false;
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

int64_t TMeshASE::FaceCount() const {
  int64_t faces = 0;
  ForEachObject(*ASEFile, [&](const TASEGeomObject& object) {
    if (object.Mesh && object.Mesh->FaceList) faces += object.Mesh->FaceList->Count();
  });
  return faces;
}

bool TMeshASE::Load(const std::string& FileName) {
  bool loaded = true;
  TMeshSurfaces surfaces;
  try {
    // The engine names its data with backslashes ("Data\Models\pillars2.ASE").
    LoadError.clear();
    Messages.clear();
    textureBytes_ = 0;
    const std::string path = ResolvePath(FileName);
    const size_t separator = path.rfind('/');
    modelFolder_ = separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
    ASEFile->LoadFromFile(path);
    const int64_t faces = FaceCount();
    if (faces > MaxFaces)
      throw std::runtime_error("the model has " + std::to_string(faces) + " faces, more than the " +
                               std::to_string(MaxFaces) + " one model may have");
    if (Kind == TMeshKind::Hall)
      LoadTextures();
    else
      LoadModelTextures(surfaces);
  } catch (const std::exception& e) {
    LoadError = e.what();
    loaded = false;
  }
  // What a user's model could be read of is drawn by its surfaces too; should
  // even those fail, in plain grey.
  if (Kind == TMeshKind::UserModel && !surfaces.SurfaceOf && FaceCount() <= MaxFaces) {
    try {
      LoadModelTextures(surfaces);
    } catch (const std::exception&) {
      surfaces.Surfaces.assign(1, TMeshSurface{});
      surfaces.SurfaceOf = [](const TASEGeomObject&, int32_t) -> size_t { return 0; };
    }
  }
  // Too many faces draw nothing, also when the reading failed after them.
  if (FaceCount() > MaxFaces) {
    ReleaseBuffer();
    drawList_ = {};
    return false;
  }
  BuildDrawData(Kind == TMeshKind::Hall ? nullptr : &surfaces);
  return loaded;
}

bool TMeshASE::WithinBudget(const TTexture& texture) {
  // GL keeps four bytes a texel whatever the file held, and the mipmaps a
  // third more.
  const uint64_t bytes = uint64_t{texture.Image.Width} * texture.Image.Height * 4 * 4 / 3;
  if (bytes > TextureBudget - textureBytes_) return false;
  textureBytes_ += bytes;
  return true;
}

void TMeshASE::LoadTextures() {
  const TASEMaterialList* list = ASEFile->MaterialList.get();
  if (list == nullptr) throw std::runtime_error("The model has no material list");
  // Materials that name the same file share its texture; a file that does
  // not load is shown once, the materials after the first counted in one
  // more message.
  std::unordered_map<std::string, std::shared_ptr<TTexture>> byFile;
  int repeatedFailures = 0;
  const auto reportRepeats = [&] {
    if (repeatedFailures > 0)
      ShowMessageBox(std::to_string(repeatedFailures) +
                     " more materials name textures that could not be loaded");
  };
  try {
    for (int i = 0; i < list->Count(); ++i) {
      const size_t slot = static_cast<size_t>(i);
      if (Textures.size() < slot + 1) Textures.resize(slot + 1);
      const TASEMaterial* material = list->Items(i);
      if (material == nullptr) throw std::runtime_error("Material " + std::to_string(i) + " is missing");
      const TASEMap* diffuse = material->Maps[mkDiffuse].get();
      if (diffuse == nullptr)
        throw std::runtime_error("Material " + std::to_string(i) + " has no diffuse map");
      const std::string name = BitmapFileName(diffuse->Bitmap);
      const std::string file = TextureFile(name);
      std::shared_ptr<TTexture>& shared = byFile[file];
      if (shared) {
        if (shared->GetID() == 0) ++repeatedFailures;
      } else {
        shared = std::make_shared<TTexture>();
        shared->Mipmaps = true;
        bool loaded = shared->LoadFromFile(file);
        if (loaded && !WithinBudget(*shared)) {
          shared = std::make_shared<TTexture>();
          loaded = false;
        }
        std::vector<uint8_t>().swap(shared->Image.Data);  // GL holds the pixels now
        shared->Name = name;
        if (!loaded) ShowMessageBox("Could not load texture " + TexturePath + PrintableText(name));
      }
      Textures[slot] = shared;
    }
  } catch (...) {
    reportRepeats();
    throw;
  }
  reportRepeats();
}

std::string TMeshASE::TextureFile(const std::string& name) const {
  const std::string inTextureFolder = ResolvePath(TexturePath + name);
  std::error_code error;
  if (std::filesystem::exists(inTextureFolder, error)) return inTextureFolder;
  const std::string besideModel = ResolvePath(modelFolder_ + name);
  return std::filesystem::exists(besideModel, error) ? besideModel : inTextureFolder;
}

void TMeshASE::BuildDrawData(const TMeshSurfaces* surfaces) {
  ReleaseBuffer();
  drawList_ = surfaces ? BuildDrawList(*ASEFile, *surfaces) : BuildDrawList(*ASEFile);
  colored_ = surfaces != nullptr;
  if (!UseBufferObjects || drawList_.Corners.empty() || !GetBufferFunctions(bufferGL_)) return;
  bufferGL_.GenBuffers(1, &buffer_);
  bufferGL_.BindBuffer(GL_ARRAY_BUFFER, buffer_);
  bufferGL_.BufferData(GL_ARRAY_BUFFER,
                       static_cast<GLsizeiptr>(drawList_.Corners.size() * sizeof(TMeshCorner)),
                       drawList_.Corners.data(), GL_STATIC_DRAW);
  bufferGL_.BindBuffer(GL_ARRAY_BUFFER, 0);
  // The driver holds the corners now.
  std::vector<TMeshCorner>().swap(drawList_.Corners);
}

void TMeshASE::ReleaseBuffer() {
  if (buffer_ != 0) bufferGL_.DeleteBuffers(1, &buffer_);
  buffer_ = 0;
}

TMeshASE::~TMeshASE() {
  ReleaseBuffer();
}

// The headlight: a white light from the eye along the view, the colours sent
// with the corners as the faces' colours on both sides, and enough ambient
// light that faces seen at a glancing angle (a floor from a standing eye)
// keep their texture's colours; a face towards the eye shows them whole.
void TMeshASE::BeginLight() const {
  glPushMatrix();
  glLoadIdentity();
  const GLfloat fromTheEye[4] = {0, 0, 1, 0};
  glLightfv(GL_LIGHT0, GL_POSITION, fromTheEye);
  glPopMatrix();
  const GLfloat diffuse[4] = {0.75f, 0.75f, 0.75f, 1}, none[4] = {0, 0, 0, 1},
                ambient[4] = {0.35f, 0.35f, 0.35f, 1};
  glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
  glLightfv(GL_LIGHT0, GL_AMBIENT, none);
  glLightfv(GL_LIGHT0, GL_SPECULAR, none);
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  glEnable(GL_COLOR_MATERIAL);
  glEnable(GL_NORMALIZE);  // the file's normals need not be of unit length
  glEnable(GL_LIGHT0);
  glEnable(GL_LIGHTING);
}

void TMeshASE::EndLight() const {
  glDisable(GL_LIGHTING);
  glDisable(GL_LIGHT0);
  glDisable(GL_NORMALIZE);
  glDisable(GL_COLOR_MATERIAL);
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
}

void TMeshASE::Draw(TCamera& Camera) {
  DrawnCount = 0;
  TViewEye eye{};
  const bool mayLeaveBackFacesOut = ViewKeepsWinding(Camera.ClipMatrix) && EyeOfView(Camera.Frustum, eye);
  const bool lit = colored_ && headlight_;
  if (lit) BeginLight();
  glPushMatrix();
  glRotatef(-90.0f, 1.0f, 0.0f, 0.0f);
  TTexture::NoBlend();
  if (buffer_ != 0) {
    bufferGL_.BindBuffer(GL_ARRAY_BUFFER, buffer_);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    constexpr GLsizei stride = sizeof(TMeshCorner);
    const size_t normal =
        UseVertexNormals ? offsetof(TMeshCorner, VertexNormal) : offsetof(TMeshCorner, FaceNormal);
    glTexCoordPointer(2, GL_FLOAT, stride, reinterpret_cast<const void*>(offsetof(TMeshCorner, TexCoord)));
    glNormalPointer(GL_FLOAT, stride, reinterpret_cast<const void*>(normal));
    glVertexPointer(3, GL_FLOAT, stride, reinterpret_cast<const void*>(offsetof(TMeshCorner, Position)));
    if (colored_) {
      glEnableClientState(GL_COLOR_ARRAY);
      glColorPointer(4, GL_UNSIGNED_BYTE, stride,
                     reinterpret_cast<const void*>(offsetof(TMeshCorner, Color)));
    }
  }
  // Neighbouring runs of corners with the same texture and face culling go
  // in one draw.
  int32_t runFirst = 0, runCount = 0;
  auto flush = [&] {
    if (runCount > 0) DrawCorners(runFirst, runCount);
    runCount = 0;
  };
  bool cullingBackFaces = false;
  const int32_t noneBound = std::numeric_limits<int32_t>::min();
  int32_t bound = noneBound;  // the texture slot bound
  for (const TMeshObject& drawn : drawList_.Objects) {
    const auto* sphere = dynamic_cast<const TSphereBoundingVolume*>(drawn.Object->BoundingVolume.get());
    if (Culling && sphere != nullptr && SphereInFrustum(sphere->Volume, Camera.Frustum) == 0) continue;
    ++DrawnCount;
    for (uint32_t k = 0; k < drawn.PartCount; ++k) {
      const TMeshPart& part = drawList_.Parts[drawn.FirstPart + k];
      if (part.Texture != bound) {
        flush();
        const int32_t t = part.Texture;
        if (t >= 0 && static_cast<size_t>(t) < Textures.size() && Textures[static_cast<size_t>(t)])
          Textures[static_cast<size_t>(t)]->Bind();
        else
          glBindTexture(GL_TEXTURE_2D, 0);
        bound = t;
      }
      const bool cull = mayLeaveBackFacesOut && part.PlaneCount > 0 &&
                        EyeOutside(eye, &drawList_.Planes[part.FirstPlane], part.PlaneCount);
      if (cull != cullingBackFaces) {
        flush();
        cull ? glEnable(GL_CULL_FACE) : glDisable(GL_CULL_FACE);
        cullingBackFaces = cull;
      }
      if (runCount > 0 && runFirst + runCount != part.First) flush();
      if (runCount == 0) runFirst = part.First;
      runCount += part.Count;
    }
  }
  flush();
  if (cullingBackFaces) glDisable(GL_CULL_FACE);
  if (buffer_ != 0) {
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    if (colored_) glDisableClientState(GL_COLOR_ARRAY);
    bufferGL_.BindBuffer(GL_ARRAY_BUFFER, 0);
  }
  // The colour array leaves the current colour undefined.
  if (colored_) glColor4f(1, 1, 1, 1);
  glPopMatrix();
  if (lit) EndLight();
}

void TMeshASE::DrawCorners(int32_t first, int32_t count) const {
  if (buffer_ != 0) {
    glDrawArrays(GL_TRIANGLES, first, count);
    return;
  }
  glBegin(GL_TRIANGLES);
  for (int32_t i = first; i < first + count; ++i) {
    const TMeshCorner& c = drawList_.Corners[static_cast<size_t>(i)];
    if (colored_) glColor4ubv(c.Color);
    glTexCoord2fv(c.TexCoord);
    glNormal3fv(UseVertexNormals ? c.VertexNormal : c.FaceNormal);
    glVertex3fv(c.Position);
  }
  glEnd();
}

void TMeshASE::BuildBoundingVolumes() {
  ForEachObject(*ASEFile, [&](TASEGeomObject& object) {
    auto volume = std::make_unique<TSphereBoundingVolume>();
    volume->SetSphere(EnclosingSphere(object.Mesh.get()));
    object.BoundingVolume = std::move(volume);
  });
}

}  // namespace halvane
