// The whole ASE document as JSON, for users who want to inspect what the
// reader made of a file (halvane-ase --json), written from the reader's own
// field tables: keys are the document's field names.
#pragma once

#include <cstdio>
#include <string>

#include "ase/ASE.h"

namespace halvane {

// Writes file as one JSON object to out. error is the load's failure message,
// empty when the file loaded; the object then says "Loaded": false and what
// was read before the failure.
void WriteASEJson(std::FILE* out, const std::string& fileName, const TASEFile& file,
                  const std::string& error);

}  // namespace halvane
