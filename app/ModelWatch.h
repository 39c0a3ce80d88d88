// --watch: notices, through Linux inotify, when the shown model's file or
// one of its textures is written, replaced (an editor's new file renamed
// over the old one) or made anew, so that the main window can load it again.
// The folders are watched rather than the files, since a file renamed over
// keeps no watch of its own.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace halvane {

class TModelWatch {
 public:
  TModelWatch() = default;
  ~TModelWatch();
  TModelWatch(const TModelWatch&) = delete;
  TModelWatch& operator=(const TModelWatch&) = delete;

  // Watches modelFile's folder for it and for files named as textures
  // (in any letter case), and each of textureFolders for the textures.
  // Replaces what was watched before. False with the reason in *error when
  // inotify cannot watch the model's folder.
  bool Watch(const std::string& modelFile, const std::vector<std::string>& textureNames,
             const std::vector<std::string>& textureFolders, std::string* error);
  // True when a watched file changed since the last call; never waits.
  bool Changed();

 private:
  bool Watched(std::string_view name) const;

  int fd_ = -1;
  std::string modelName_;
  std::vector<std::string> textureNames_;
};

}  // namespace halvane
