// Drawing of a move graph document on the editor's canvas.
#pragma once

#include <string>

#include "document/fsm_document.h"

namespace movegraph {

class FsmPainter;

// The item under the mouse, drawn highlighted.
struct FsmHover {
    FsmItemKind kind = FsmItemKind::None;
    std::int32_t index = kNone;
};

// Draws the whole canvas: state and shortcut boxes first, then the lines
// with an arrowhead at their end and their command beside them.
void DrawDocument(const FsmDocument& doc, FsmPainter& painter, const FsmHover& hover = {});

// The command a line is triggered by, as the canvas labels it: "DF+LK",
// "F", "LP", "?" for a code without a name.
std::string CommandLabel(const FsmTransition& t);

}  // namespace movegraph
