// Drawing of a move graph document on the editor's canvas.
#pragma once

#include "fsm/fsm_document.h"

namespace movegraph {

class FsmPainter;

// Draws the whole canvas: state and shortcut boxes first, then the lines.
void DrawDocument(const FsmDocument& doc, FsmPainter& painter);

}  // namespace movegraph
