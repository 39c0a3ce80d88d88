// Fuzzing entry points of the file readers: the ASE document on a text (with
// the mesh's convex-solid check on whatever it read), the ASE file's other
// readers and writer, and the five image decoders on a file that holds the
// input.
#include <stdexcept>
#include <string>
#include <string_view>

#include "ase/ASE.h"
#include "ase/ConvexSolids.h"
#include "ase/FileCamera.h"
#include "ase/MeshDrawList.h"
#include "ase/ModelMaterials.h"
#include "fuzz/FuzzEntries.h"
#include "fuzz/MemoryFile.h"
#include "halvane/ase.h"
#include "tools/halvane-ase/ASEJson.h"
#include "ui/ImageDecoders.h"

namespace halvane::fuzz {

namespace {

TMemoryFile& ImageFile() {
  static TMemoryFile file("halvane-fuzz-image");
  return file;
}

TMemoryFile& ModelFile() {
  static TMemoryFile file("halvane-fuzz-model");
  return file;
}

// Where halvane-ase's JSON goes: only its making is of interest.
std::FILE* JsonSink() {
  static std::FILE* sink = std::fopen("/dev/null", "w");
  if (sink == nullptr) throw std::runtime_error("cannot open /dev/null");
  return sink;
}

TMemoryFile& PaletteFile() {
  static TMemoryFile file("halvane-fuzz-palette");
  return file;
}

// A decoder's promise: on success the picture is exactly as large as its
// size says, so that the upload reads no byte past Data.
void CheckDecoded(bool ok, const TTextureImage& image, uint64_t bytesPerRow, const char* decoder) {
  if (!ok) return;
  if (image.Data.size() != bytesPerRow * image.Height)
    throw std::logic_error(std::string(decoder) + " returned a picture whose size does not match its data");
}

}  // namespace

void FuzzAse(const uint8_t* data, size_t size) {
  // The decimal separator is fixed by the first real number of a run; each
  // input starts as a fresh program would.
  ForgetDecimalSeparatorChoice();
  TTokenStream stream = TTokenStream::FromText(std::string_view(reinterpret_cast<const char*>(data), size));
  TASEFile file;
  try {
    file.Parse(stream);
  } catch (const std::runtime_error&) {
    // A refused file: every reader failure is a runtime_error with its message.
  }
  auto check = [](const TASEGeomObject& object) {
    const TASEMesh* mesh = object.Mesh.get();
    if (mesh != nullptr && mesh->VertexList && mesh->FaceList)
      FacesFormConvexSolids(mesh->VertexList->Vertices, mesh->FaceList->Faces);
  };
  for (const auto& object : file.GeomObjects) check(*object);
  for (const auto& group : file.Groups)
    for (const auto& object : group->GeomObjects) check(*object);
  BuildDrawList(file);  // what the mesh draws from whatever was read
  // And by a user's model's rules: each face's material or sub-material, its
  // bitmap's name and its map's placement.
  TMeshSurfaces surfaces;
  surfaces.Surfaces.resize(2);
  surfaces.SurfaceOf = [&](const TASEGeomObject& object, int32_t materialID) -> size_t {
    const TASEMaterial* material = FaceMaterial(file, object, materialID);
    const TASEMap* map = material ? DiffuseBitmap(*material) : nullptr;
    if (map == nullptr) return 0;
    surfaces.Surfaces[1].UV = MapTransform(*map);
    return BitmapFileName(map->Bitmap).empty() ? 0 : 1;
  };
  BuildDrawList(file, surfaces);
}

void FuzzAseFile(const uint8_t* data, size_t size) {
  const std::string& path = ModelFile().Fill(data, size);
  ForgetDecimalSeparatorChoice();
  AseModel model;
  std::string error;
  if (LoadAse(path, model, error))
    model.Bounds();
  else if (error.empty())
    throw std::logic_error("LoadAse failed without saying why");
  ForgetDecimalSeparatorChoice();
  ReadFirstCamera(path);
  // As halvane-ase --json does it: the document whether or not it loaded.
  ForgetDecimalSeparatorChoice();
  TASEFile file;
  std::string message;
  try {
    file.LoadFromFile(path);
  } catch (const std::runtime_error& e) {
    message = e.what();
  }
  WriteASEJson(JsonSink(), path, file, message);
}

void FuzzTga(const uint8_t* data, size_t size) {
  TTextureImage image;
  const bool ok = DecodeTGA(ImageFile().Fill(data, size), image);
  CheckDecoded(ok, image, uint64_t{image.Width} * (image.BitsPerPixel / 8), "DecodeTGA");
}

void FuzzBmp(const uint8_t* data, size_t size) {
  TTextureImage image;
  const bool ok = DecodeBMP(ImageFile().Fill(data, size), image);
  const unsigned channels = image.BitsPerPixel == 32 ? 4 : 3;
  CheckDecoded(ok, image, (uint64_t{image.Width} * channels + 3) & ~uint64_t{3}, "DecodeBMP");
}

void FuzzJpg(const uint8_t* data, size_t size) {
  TTextureImage image;
  const bool ok = DecodeJPG(ImageFile().Fill(data, size), image);
  CheckDecoded(ok, image, uint64_t{image.Width} * 4, "DecodeJPG");
}

void FuzzPng(const uint8_t* data, size_t size) {
  TTextureImage image;
  const bool ok = DecodePNG(ImageFile().Fill(data, size), image);
  CheckDecoded(ok, image, uint64_t{image.Width} * (image.BitsPerPixel / 8), "DecodePNG");
}

void FuzzWal(const uint8_t* data, size_t size) {
  const size_t paletteSize = size < 768 ? size : 768;
  const std::string& palette = PaletteFile().Fill(data, paletteSize);
  const std::string& wal = ImageFile().Fill(data + paletteSize, size - paletteSize);
  TTextureImage image;
  const bool ok = DecodeWAL(wal, palette, image);
  CheckDecoded(ok, image, uint64_t{image.Width} * 3, "DecodeWAL");
}

}  // namespace halvane::fuzz
