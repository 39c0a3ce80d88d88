#include "app/ScriptFile.h"

#include "files/RegularFile.h"
#include "render/FilePaths.h"

namespace halvane {

bool ReadScriptFile(const std::string& fileName, std::string& text, std::string* error) {
  const auto fail = [&](const std::string& message) {
    text.clear();
    if (error) *error = message;
    return false;
  };
  TReadOnlyFile file;
  if (!file.Open(ResolvePath(fileName)))
    return fail(file.Fault() == TFileFault::NotARegularFile
                    ? "Script file " + fileName + " is not a regular file"
                    : "Cannot open script file " + fileName + ": " + file.Reason());
  if (!file.ReadAll(text, kMaxScriptFileSize))
    return fail(file.Fault() == TFileFault::TooLarge
                    ? "Script file " + fileName + " is larger than " + std::to_string(kMaxScriptFileSize) +
                          " bytes"
                    : "Cannot read script file " + fileName + ": " + file.Reason());
  return true;
}

}  // namespace halvane
