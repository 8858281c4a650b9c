#include "frame_table.h"

#include <cstdio>

namespace movetext {

namespace {

const char* const kTypeNames[] = {"Movement", "Attack", "Hit", "Block"};
const char* const kAreaNames[] = {"Fake", "High", "Mid", "Low", "Unblockable"};

const char* Named(const char* const* names, std::size_t count, std::uint8_t code) {
    return code < count ? names[code] : "?";
}

std::string SignedNumber(long v) {
    return (v > 0 ? "+" : "") + std::to_string(v);
}

}  // namespace

const char* const kFrameHeader[kFrameColumns] = {"move",     "type",   "total", "startup",  "active",
                                                 "recovery", "damage", "area",  "on block", "on hit"};

std::vector<FrameRow> FrameTable(const CZelvansMoveGraph& graph) {
    const int start = graph.StartingMove();
    ZelvansMoveInfo first{};
    graph.GetMove(static_cast<unsigned>(start), &first);
    const int onBlock = graph.ReactionMove(MOVE_TYPE_BLOCK, first.stance);
    const int onHit = graph.ReactionMove(MOVE_TYPE_HIT, first.stance);
    ZelvansMoveInfo blockMove{}, hitMove{};
    graph.GetMove(static_cast<unsigned>(onBlock), &blockMove);
    graph.GetMove(static_cast<unsigned>(onHit), &hitMove);

    std::vector<FrameRow> rows;
    for (unsigned i = 0; i < graph.NumMoves(); ++i) {
        ZelvansMoveInfo m;
        graph.GetMove(i, &m);
        const bool attack = m.type == MOVE_TYPE_ATTACK;
        const std::string dash = "-";
        // Advantage: how many frames before the attacker the defender can act,
        // counted from the first active frame.
        const long remaining = m.totalFrames - m.startupFrames;
        char damage[32];
        std::snprintf(damage, sizeof damage, "%.1f", m.damage);
        FrameRow row;
        row.move = i;
        row.cells[0] = m.name;
        row.cells[1] = Named(kTypeNames, 4, m.type);
        row.cells[2] = std::to_string(m.totalFrames);
        row.cells[3] = attack ? std::to_string(m.startupFrames) : dash;
        row.cells[4] = attack ? std::to_string(m.activeFrames) : dash;
        row.cells[5] = attack ? std::to_string(m.recoveryFrames) : dash;
        row.cells[6] = attack ? damage : dash;
        row.cells[7] = attack ? Named(kAreaNames, 5, m.area) : dash;
        row.cells[8] = attack && onBlock >= 0 ? SignedNumber(blockMove.totalFrames - remaining) : dash;
        row.cells[9] = attack && onHit >= 0 ? SignedNumber(hitMove.totalFrames - remaining) : dash;
        rows.push_back(row);
    }
    return rows;
}

}  // namespace movetext
