#include "app/ModelWatch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "math/TextCase.h"

namespace halvane {

namespace {

// A write finished, a file moved in (renamed over), or a new link made.
constexpr uint32_t kChanges = IN_CLOSE_WRITE | IN_MOVED_TO;

}  // namespace

TModelWatch::~TModelWatch() {
  if (fd_ >= 0) close(fd_);
}

bool TModelWatch::Watch(const std::string& modelFile, const std::vector<std::string>& textureNames,
                        const std::vector<std::string>& textureFolders, std::string* error) {
  if (fd_ >= 0) close(fd_);
  fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  const auto fail = [&](const std::string& what) {
    if (error) *error = what + ": " + std::strerror(errno);
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    return false;
  };
  if (fd_ < 0) return fail("Cannot watch " + modelFile);
  const std::filesystem::path model(modelFile);
  modelName_ = model.filename().string();
  textureNames_ = textureNames;
  const std::string folder = model.has_parent_path() ? model.parent_path().string() : ".";
  if (inotify_add_watch(fd_, folder.c_str(), kChanges) < 0) return fail("Cannot watch the folder " + folder);
  // A texture folder that is not there holds no texture to watch.
  for (const std::string& textures : textureFolders) inotify_add_watch(fd_, textures.c_str(), kChanges);
  return true;
}

bool TModelWatch::Watched(std::string_view name) const {
  if (name == modelName_) return true;
  for (const std::string& texture : textureNames_)
    if (SameIgnoringCase(name, texture)) return true;
  return false;
}

bool TModelWatch::Changed() {
  if (fd_ < 0) return false;
  bool changed = false;
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    const ssize_t length = read(fd_, buffer, sizeof buffer);
    if (length <= 0) break;  // EAGAIN: nothing more for now
    for (ssize_t at = 0; at < length;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      // An overflowed queue may have lost a change.
      if ((event->mask & IN_Q_OVERFLOW) != 0 || (event->len > 0 && Watched(event->name))) changed = true;
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
  return changed;
}

}  // namespace halvane
