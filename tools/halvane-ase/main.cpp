// halvane-ase [--json] [--strict] [--materials] [--textures] FILE: loads an
// ASE model with the engine's reader and prints its document: one line per
// geometry object in draw order, a total line, then "ok", or "failed:
// MESSAGE" with exit status 1; a file without the export header or without
// geometry gets a warning (a failure with --strict). --json prints the whole
// document as JSON instead; --materials and --textures add the materials and
// where their bitmaps would be found. Names and messages come from the file, so
// the text output writes their control bytes as \xNN: a crafted file cannot
// send escape sequences to the terminal.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "ase/ASE.h"
#include "ase/MeshDrawList.h"
#include "ase/ModelMaterials.h"
#include "math/PrintableText.h"
#include "render/FilePaths.h"
#include "tools/halvane-ase/ASEJson.h"

namespace {

using halvane::PrintableText;

int Count(const auto& list) {
  return list ? list->Count() : 0;
}

struct TTotals {
  int objects = 0;
  long long vertices = 0;
  long long faces = 0;
};

void PrintObject(const halvane::TASEGeomObject& object, TTotals& totals) {
  const halvane::TASEMesh* mesh = object.Mesh.get();
  const int vertices = mesh ? Count(mesh->VertexList) : 0;
  const int faces = mesh ? Count(mesh->FaceList) : 0;
  const int tvertices = mesh ? Count(mesh->TVertexList) : 0;
  const int normals = mesh && mesh->Normals ? mesh->Normals->VertexNormalCount() : 0;
  std::printf("object %s vertices %d faces %d tvertices %d normals %d material %d\n",
              PrintableText(object.Name).c_str(), vertices, faces, tvertices, normals, object.MaterialRef);
  ++totals.objects;
  totals.vertices += vertices;
  totals.faces += faces;
}

// "3" or "3.1" for sub-material 1 of material 3, with its diffuse bitmap,
// for every material at any depth.
template <class Visit>
void ForEachMaterial(const halvane::TASEFile& file, Visit&& visit) {
  if (!file.MaterialList) return;
  const auto walk = [&](const auto& self, const halvane::TASEMaterial& material,
                        const std::string& label) -> void {
    visit(material, label);
    for (size_t s = 0; s < material.SubMaterials.size(); ++s)
      if (material.SubMaterials[s]) self(self, *material.SubMaterials[s], label + "." + std::to_string(s));
  };
  for (int i = 0; i < file.MaterialList->Count(); ++i)
    if (const halvane::TASEMaterial* material = file.MaterialList->Items(i))
      walk(walk, *material, std::to_string(i));
}

std::string DiffuseName(const halvane::TASEMaterial& material) {
  const halvane::TASEMap* map = halvane::DiffuseBitmap(material);
  return map ? halvane::BitmapFileName(map->Bitmap) : std::string();
}

void PrintMaterials(const halvane::TASEFile& file) {
  ForEachMaterial(file, [](const halvane::TASEMaterial& material, const std::string& label) {
    const halvane::TASEMap* map = halvane::DiffuseBitmap(material);
    std::printf("material %s %s class %s bitmap %s\n", label.c_str(), PrintableText(material.Name).c_str(),
                PrintableText(material.MaterialClass).c_str(),
                map ? PrintableText(map->Bitmap).c_str() : "none");
  });
}

// Where the program would look for each material's bitmap: the texture
// folder of the folder it runs in, then beside the model.
void PrintTextures(const halvane::TASEFile& file, const std::string& modelFile) {
  const std::string path = halvane::ResolvePath(modelFile);
  const size_t cut = path.rfind('/');
  const std::vector<std::string> folders{"Data\\Textures\\",
                                         cut == std::string::npos ? std::string() : path.substr(0, cut + 1)};
  ForEachMaterial(file, [&](const halvane::TASEMaterial& material, const std::string& label) {
    const std::string name = DiffuseName(material);
    if (name.empty()) return;
    std::string found;
    for (const std::string& candidate : halvane::TextureCandidates(name, folders)) {
      const std::string resolved = halvane::ResolvePath(candidate);
      std::error_code error;
      if (std::filesystem::is_regular_file(resolved, error)) {
        found = resolved;
        break;
      }
    }
    std::printf("texture %s for material %s %s\n", PrintableText(name).c_str(), label.c_str(),
                found.empty() ? "missing" : ("found " + PrintableText(found)).c_str());
  });
}

// The doubts about a file the reader took: it reads any text, so a file of
// another kind passes as an empty model.
std::vector<std::string> Doubts(const halvane::TASEFile& file) {
  std::vector<std::string> doubts;
  if (!file.Header) doubts.push_back("no export header: this may not be an ASE export");
  bool faces = false;
  halvane::ForEachObject(file, [&](const halvane::TASEGeomObject& object) {
    faces = faces || (object.Mesh && object.Mesh->FaceList && object.Mesh->FaceList->Count() > 0);
  });
  if (!faces) doubts.push_back("no geometry: no object of the file has a face");
  return doubts;
}

const char* const kUsage = "usage: halvane-ase [--json] [--strict] [--materials] [--textures] FILE\n";

}  // namespace

int main(int argc, char** argv) {
  bool json = false, strict = false, materials = false, textures = false;
  const char* fileName = nullptr;
  bool usage = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::printf(
          "%s"
          "Loads a 3ds Max ASCII export with the engine's reader and prints one line per geometry object\n"
          "in draw order, the totals and \"ok\", or \"failed: MESSAGE\" with exit status 1. The reader "
          "takes\n"
          "any text, so a file without the export header or without geometry gets a warning on standard\n"
          "error.\n"
          "  --json       print the whole document as JSON instead\n"
          "  --strict     fail with status 1 after such a warning\n"
          "  --materials  list each material and sub-material (3.1 is sub-material 1 of material 3) with\n"
          "               its diffuse bitmap, before the totals\n"
          "  --textures   say where the program run from this folder would find each diffuse bitmap\n"
          "               (Data/Textures/, then beside the model), or that it is missing\n",
          kUsage);
      return 0;
    }
    bool* flag = arg == "--json"        ? &json
                 : arg == "--strict"    ? &strict
                 : arg == "--materials" ? &materials
                 : arg == "--textures"  ? &textures
                                        : nullptr;
    if (flag != nullptr && !*flag) {
      *flag = true;
    } else if (flag == nullptr && fileName == nullptr) {
      fileName = argv[i];
    } else {
      usage = true;
    }
  }
  if (fileName == nullptr || usage) {
    std::fputs(kUsage, stderr);
    return 2;
  }

  halvane::TASEFile file;
  std::string error;
  try {
    file.LoadFromFile(fileName);
  } catch (const std::exception& failure) {
    error = failure.what();
    if (error.empty()) error = "unknown failure";
  }
  const std::vector<std::string> doubts = Doubts(file);
  for (const std::string& doubt : doubts) std::fprintf(stderr, "warning: %s\n", doubt.c_str());

  if (json) {
    halvane::WriteASEJson(stdout, fileName, file, error);
  } else {
    // What was read before a failure is listed too.
    TTotals totals;
    for (const auto& object : file.GeomObjects) PrintObject(*object, totals);
    for (const auto& group : file.Groups)
      for (const auto& object : group->GeomObjects) PrintObject(*object, totals);
    if (materials) PrintMaterials(file);
    if (textures) PrintTextures(file, fileName);
    std::printf("total objects %d groups %d materials %d vertices %lld faces %lld\n", totals.objects,
                file.GroupCount(), Count(file.MaterialList), totals.vertices, totals.faces);
    if (error.empty()) {
      std::printf("ok\n");
    } else {
      std::printf("failed: %s\n", PrintableText(error).c_str());
    }
  }
  const bool failed = !error.empty() || (strict && !doubts.empty());
  // A large document takes a good part of the run to free, piece by piece;
  // the process's end gives all of its memory back at once.
  std::_Exit(std::fflush(stdout) == 0 && !failed ? 0 : 1);
}
