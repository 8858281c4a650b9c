// Files where two states share a name (a copy that kept its original's
// name): the file links a line end to the first state of the name, while
// the drawing puts it in the copy's box.
#pragma once

#include "document/fsm_document.h"

namespace movegraph {

// Moves every line end attached to a state whose box does not hold the end's
// point onto a state of the same name whose box does. The saved text does
// not change (the names are equal); renaming the copies afterwards then keeps
// each end on the box it is drawn at. Returns how many ends moved.
int AttachEndsToDrawnNamesakes(FsmDocument& doc);

}  // namespace movegraph
