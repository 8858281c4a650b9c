// Joint names of a character's model, read with the engine's model reader.
#pragma once

#include "fsm/fsm_document.h"

namespace movegraph {

// Reads the .ZVM model at `path` and copies its joint names, in skeleton
// order, into the document. Returns false, leaving the document unchanged,
// when the file cannot be read as a model.
bool ImportJoints(FsmDocument& doc, const char* path);

}  // namespace movegraph
