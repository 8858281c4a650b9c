// The frame data of a compiled move graph, one row of text per move: what
// `zvtool frames` prints and the editor's frame-data panel shows.
#pragma once

#include <zelvans/moves.h>

#include <string>
#include <vector>

namespace movetext {

constexpr int kFrameColumns = 16;
extern const char* const kFrameHeader[kFrameColumns];

struct FrameRow {
    unsigned move = 0;  // index in the graph
    std::string cells[kFrameColumns];
};

// In the graph's move order, from the runtime's own frame data (GetMove); "-"
// where a column means nothing for the move, "never" for the advantage of an
// attack that cannot touch. The air column marks jumps (their arc's frames),
// moves played in the air, launchers (their fall) and the juggle move, with
// the frames of landing recovery of a move's landing line. Then the commands
// that start the move, in players' notation ("236+LP"), and last its cancels:
// "RushPunch(Hit+Block 8-20)" for each move it may be cancelled into, when and
// on which of its frames ("route" after the frames when the character's route
// table opens it).
std::vector<FrameRow> FrameTable(const CZelvansMoveGraph& graph);

}  // namespace movetext
