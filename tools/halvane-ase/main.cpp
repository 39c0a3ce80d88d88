// halvane-ase [--json] FILE: loads an ASE model with the engine's reader and
// prints its document: one line per geometry object in draw order, a total
// line, then "ok", or "failed: MESSAGE" with exit status 1. --json prints the
// whole document as JSON instead. Names and messages come from the file, so
// the text output writes their control bytes as \xNN: a crafted file cannot
// send escape sequences to the terminal.
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include "ase/ASE.h"
#include "math/PrintableText.h"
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

}  // namespace

int main(int argc, char** argv) {
  bool json = false;
  const char* fileName = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::printf(
          "usage: halvane-ase [--json] FILE\n"
          "Loads a 3ds Max ASCII export with the engine's reader and prints one line per geometry object\n"
          "in draw order, the totals and \"ok\", or \"failed: MESSAGE\" with exit status 1.\n"
          "--json prints the whole document as JSON instead.\n");
      return 0;
    }
    if (std::strcmp(argv[i], "--json") == 0 && !json) {
      json = true;
    } else if (fileName == nullptr) {
      fileName = argv[i];
    } else {
      fileName = nullptr;
      break;
    }
  }
  if (fileName == nullptr) {
    std::fprintf(stderr, "usage: halvane-ase [--json] FILE\n");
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

  if (json) {
    halvane::WriteASEJson(stdout, fileName, file, error);
  } else {
    // What was read before a failure is listed too.
    TTotals totals;
    for (const auto& object : file.GeomObjects) PrintObject(*object, totals);
    for (const auto& group : file.Groups)
      for (const auto& object : group->GeomObjects) PrintObject(*object, totals);
    std::printf("total objects %d groups %d materials %d vertices %lld faces %lld\n", totals.objects,
                file.GroupCount(), Count(file.MaterialList), totals.vertices, totals.faces);
    if (error.empty()) {
      std::printf("ok\n");
    } else {
      std::printf("failed: %s\n", PrintableText(error).c_str());
    }
  }
  return std::fflush(stdout) == 0 && error.empty() ? 0 : 1;
}
