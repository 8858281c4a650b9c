// What the editor reads through the engine: a model's joint names and an
// animation's length.
#pragma once

#include <string>
#include <vector>

#include "document/fsm_document.h"

namespace movegraph {

// Reads the .ZVM model at `path` and gives its joint names in skeleton
// order (at most kMaxJoints). False when the file cannot be read as a model.
bool ReadJointNames(const char* path, std::vector<std::string>& names);

// Length in milliseconds of the .ZVA animation at `path`; false when the
// file cannot be read as an animation.
bool ReadAnimationLength(const char* path, float& milliseconds);

}  // namespace movegraph
