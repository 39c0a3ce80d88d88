// Loads an ASE export and prints its materials, its objects and the box
// around them.
//   ase_materials FILE.ASE
#include <halvane/ase.h>

#include <cstdio>
#include <string>

// Everything printed comes from one model that LoadAse fills before any of it is read, so a failed
// load ends the run with no listing. Errors go to stderr and the listing to stdout; the exit
// status is 2 for a wrong argument count, 1 for a failed load and 0 otherwise.
int main(int argc, char** argv) {
  // argc counts the program's name too, so 2 means exactly one file.
  if (argc != 2) {
    std::fprintf(stderr, "usage: ase_materials FILE.ASE\n");
    return 2;
  }
  halvane::AseModel model;
  std::string error;
  if (!halvane::LoadAse(argv[1], model, error)) {
    std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
    return 1;
  }
  std::printf("%zu materials\n", model.materials.size());
  for (const halvane::AseMaterial& m : model.materials) {
    // Without a diffuse bitmap both last strings are empty and the line ends after the colour.
    std::printf("  %d %s: diffuse %.3f %.3f %.3f%s%s\n", m.number, m.name.c_str(), m.diffuse.r, m.diffuse.g,
                m.diffuse.b, m.diffuseBitmap.empty() ? "" : ", texture ", m.diffuseBitmap.c_str());
    // One level deep: a sub-material's own subMaterials are not printed.
    for (const halvane::AseMaterial& part : m.subMaterials)
      std::printf("    sub-material %d %s%s%s\n", part.number, part.name.c_str(),
                  part.diffuseBitmap.empty() ? "" : ", texture ", part.diffuseBitmap.c_str());
  }
  std::printf("%zu objects\n", model.objects.size());
  for (const halvane::AseObject& o : model.objects) {
    // Null when the lookup finds no material, hence the test before its name is read.
    const halvane::AseMaterial* material = model.Material(o.materialRef);
    std::printf("  %s: %zu vertices, %zu faces, material %s\n", o.name.c_str(), o.mesh.vertices.size(),
                o.mesh.faces.size(), material ? material->name.c_str() : "(none)");
  }
  const halvane::AseBounds bounds = model.Bounds();
  if (bounds.empty) {
    std::printf("bounds: none\n");
  } else {
    std::printf("bounds: %g %g %g to %g %g %g\n", bounds.min.x, bounds.min.y, bounds.min.z, bounds.max.x,
                bounds.max.y, bounds.max.z);
  }
  return 0;
}
