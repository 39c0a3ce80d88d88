// The embedding interface (halvane/ase.h): the document read by the reader,
// copied into plain values that need none of the engine's headers.
#include "halvane/ase.h"

#include <algorithm>
#include <exception>

#include "ase/ASE.h"

namespace halvane {

namespace {

// Loads an ASE document and copies it into plain structs that outlive the reader's objects.
// LoadAse parses the file, then appends the ungrouped objects, each group's objects and the
// materials, while Material and Bounds query the finished model. Numbering gaps in material lists
// are dropped in the copy, so a material is found by its stored number and not by its position.
AseVector ToVector(const TVector3& v) {
  return {v.x, v.y, v.z};
}

AseColor ToColor(const TColorRGBA& c) {
  return {c.r, c.g, c.b};
}

// Each list that the file lacks leaves its output vector empty. Face indices are copied as read,
// without comparing them with the vertex count.
AseMesh ToMesh(const TASEMesh& mesh) {
  AseMesh out;
  if (mesh.VertexList)
    for (const TVector3& v : mesh.VertexList->Vertices) out.vertices.push_back(ToVector(v));
  if (mesh.FaceList)
    for (const TASEFace& f : mesh.FaceList->Faces) out.faces.push_back({f.A, f.B, f.C, f.MaterialID});
  if (mesh.TVertexList)
    for (const TVector3& v : mesh.TVertexList->TVertices) out.textureVertices.push_back(ToVector(v));
  if (mesh.TFaceList)
    for (const TASETriple& t : mesh.TFaceList->TFaces) out.textureFaces.push_back({t.A, t.B, t.C});
  if (mesh.Normals)
    for (const TVector3& n : mesh.Normals->VertexNormals) out.vertexNormals.push_back(ToVector(n));
  return out;
}

AseObject ToObject(const TASEGeomObject& object, const std::string& group) {
  AseObject out;
  out.name = object.Name;
  out.group = group;
  out.materialRef = object.MaterialRef;
  if (object.WireframeColor) {
    out.hasWireframeColor = true;
    out.wireframeColor = ToColor(*object.WireframeColor);
  }
  if (object.Mesh) {
    out.hasMesh = true;
    out.mesh = ToMesh(*object.Mesh);
  }
  // Without a node transform, out.transform keeps its default value.
  if (object.NodeTM)
    std::copy(object.NodeTM->Matrix.begin(), object.NodeTM->Matrix.end(), out.transform.begin());
  return out;
}

void AppendMaterials(const std::vector<std::unique_ptr<TASEMaterial>>& list, std::vector<AseMaterial>& out);

AseMaterial ToMaterial(int32_t number, const TASEMaterial& material) {
  AseMaterial out;
  out.number = number;
  out.name = material.Name;
  out.className = material.MaterialClass;
  out.ambient = ToColor(material.Ambient);
  out.diffuse = ToColor(material.Diffuse);
  out.specular = ToColor(material.Specular);
  out.shine = material.Shine;
  out.transparency = material.Transparency;
  if (const auto& map = material.Maps[mkDiffuse]) out.diffuseBitmap = map->Bitmap;
  // This is the length of the numbered list with its gaps: entries 0 and 3 alone give a count of
  // 4, while subMaterials receives 2 materials.
  out.subMaterialCount = static_cast<int32_t>(material.SubMaterials.size());
  AppendMaterials(material.SubMaterials, out.subMaterials);
  return out;
}

// The numbered entries of a list that may have gaps, in number order.
void AppendMaterials(const std::vector<std::unique_ptr<TASEMaterial>>& list, std::vector<AseMaterial>& out) {
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i]) out.push_back(ToMaterial(static_cast<int32_t>(i), *list[i]));
  }
}

}  // namespace

const AseMaterial* AseModel::Material(int32_t number) const {
  // The pointer returned leads into materials, so it holds only until that vector changes.
  const auto found = std::find_if(materials.begin(), materials.end(),
                                  [number](const AseMaterial& m) { return m.number == number; });
  return found == materials.end() ? nullptr : &*found;
}

AseBounds AseModel::Bounds() const {
  AseBounds bounds;
  for (const AseObject& object : objects) {
    for (const AseVector& v : object.mesh.vertices) {
      // The first vertex becomes both corners, so no starting extremes are needed. Vertices are
      // taken as stored, without the object's transform.
      if (bounds.empty) {
        bounds = {false, v, v};
        continue;
      }
      bounds.min = {std::min(bounds.min.x, v.x), std::min(bounds.min.y, v.y), std::min(bounds.min.z, v.z)};
      bounds.max = {std::max(bounds.max.x, v.x), std::max(bounds.max.y, v.y), std::max(bounds.max.z, v.z)};
    }
  }
  return bounds;
}

bool LoadAse(const std::string& path, AseModel& model, std::string& error) {
  // Clearing here drops an earlier model's contents; clearing again in the handler drops objects
  // copied before a failure, so a false result comes with an empty model. On success error is left
  // untouched.
  model = {};
  try {
    TASEFile file;
    file.LoadFromFile(path);
    for (const auto& object : file.GeomObjects) model.objects.push_back(ToObject(*object, {}));
    for (const auto& group : file.Groups) {
      for (const auto& object : group->GeomObjects) model.objects.push_back(ToObject(*object, group->Name));
    }
    if (file.MaterialList) AppendMaterials(file.MaterialList->Materials, model.materials);
    return true;
  } catch (const std::exception& e) {
    model = {};
    error = e.what();
    return false;
  }
}

}  // namespace halvane
