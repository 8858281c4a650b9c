// Copied states, kept apart from the document they came from so that they
// paste into the same document or into one opened afterwards.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "document/fsm_document.h"

namespace movegraph {

struct FsmClipboard {
    std::shared_ptr<const FsmDocumentData> source;  // the document when copied
    std::vector<std::int32_t> states;               // its slots that were copied
    int document = 0;                               // which document, numbered by the window
    bool empty() const { return !source || states.empty(); }
};

// The selected states (else the last one clicked) with a snapshot of the
// document; empty when no state is selected.
FsmClipboard CopySelectedStates(const FsmDocument& doc);

// Adds copies of the clipboard's states, moved by (dx, dy), with the lines
// running directly between them. A name already taken in `into` gets a free
// one; an attacking joint is looked up by name among `into`'s joints.
// Stops quietly when `into` is full. The copies become the selection;
// returns their slots.
std::vector<std::int32_t> PasteStates(FsmDocument& into, const FsmClipboard& clipboard, std::int32_t dx,
                                      std::int32_t dy);

}  // namespace movegraph
