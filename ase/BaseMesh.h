// TMesh: the abstract drawable model that the main window loads once and
// draws every frame with the camera. TMeshASE (ASEMesh.h) is the one kind.
#pragma once

#include <string>

namespace halvane {

class TCamera;

class TMesh {
 public:
  TMesh() = default;
  virtual ~TMesh() = default;
  TMesh(const TMesh&) = delete;
  TMesh& operator=(const TMesh&) = delete;

  // False when the file or any part the mesh needs could not be read.
  virtual bool Load(const std::string& FileName) = 0;
  virtual void Draw(TCamera& Camera) = 0;
  virtual void BuildBoundingVolumes() = 0;

  // Put before every texture file name, as the engine writes data paths
  // ("Data\Textures\"): it ends with its own separator.
  std::string TexturePath;
};

}  // namespace halvane
