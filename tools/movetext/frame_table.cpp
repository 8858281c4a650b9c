/*
 * Builds the frame-data table of a compiled move graph, one FrameRow per move in the graph's
 * order, from the runtime's GetMove, GetTransition and GetCancel queries. FrameTable works out
 * which moves are airborne once with AirMoves and then fills the sixteen cells of each row by
 * column index. CommandsInto and CancelsOutOf scan the graph's transitions and cancels for one
 * target move each. Throw moves have several cells rewritten by ThrowCells after the common fill,
 * so the order of those steps matters. Columns that mean nothing for a move read "-".
 */
#include "frame_table.h"

#include <cstdio>

#include "move_text.h"

namespace movetext {

namespace {

// Each name's index is the move's type code; Named turns codes past the end into "?".
const char* const kTypeNames[] = {"Movement", "Attack", "Hit", "Block"};
const char* const kAreaNames[] = {"Fake", "High", "Mid", "Low", "Unblockable"};

// The bounds check lets an unexpected code from the graph print "?" instead of reading past the
// table; count must equal the length of the array passed (4 for types, 5 for areas).
const char* Named(const char* const* names, std::size_t count, std::uint8_t code) {
    return code < count ? names[code] : "?";
}

// Only positive values get a plus, and to_string supplies the minus: 3 gives "+3", 0 gives "0", -2
// gives "-2".
std::string SignedNumber(long v) {
    return (v > 0 ? "+" : "") + std::to_string(v);
}

// A throw is never blocked and holds its victim instead of stunning it: its
// type, its reach in the area column, the frame its damage lands on.
void ThrowCells(const ZelvansMoveInfo& m, FrameRow& row) {
    char text[64];
    row.cells[1] = "Throw";
    // Without a damage frame (negative), cell 6 keeps the plain damage FrameTable wrote; with one,
    // damage 12.5 on frame 9 reads "12.5 f9".
    if (m.throwDamageFrame >= 0) {
        std::snprintf(text, sizeof text, "%.1f f%d", m.damage, static_cast<int>(m.throwDamageFrame));
        row.cells[6] = text;
    }
    std::snprintf(text, sizeof text, "reach %.2f", m.throwReach);
    row.cells[7] = text;
    // Stun, hitstop and block advantage don't apply to a throw, and its hit advantage is shown
    // only as a knockdown.
    row.cells[8] = row.cells[9] = row.cells[10] = row.cells[11] = "-";
    row.cells[12] = m.knocksDown ? "KD" : "-";
}

}  // namespace

// The column order fixes the index of each cell in FrameRow::cells; FrameTable and ThrowCells
// write by these indices, so reordering the header means renumbering those writes.
const char* const kFrameHeader[kFrameColumns] = {
    "move",    "type",      "total",   "startup",  "active", "recovery", "damage",   "area",
    "hitstun", "blockstun", "hitstop", "on block", "on hit", "air",      "commands", "cancels"};

// The commands of the lines into the move, each once, in the graph's order.
std::string CommandsInto(const CZelvansMoveGraph& graph, unsigned move) {
    // A vector with a linear search keeps commands in the order first met while dropping repeats.
    std::vector<std::string> seen;
    for (unsigned from = 0; from < graph.NumMoves(); ++from)
        for (unsigned i = 0; i < graph.NumTransitions(from); ++i) {
            ZelvansMoveCommand c{};
            // Failed lookups, uncommanded lines and lines to other moves are skipped.
            if (!graph.GetTransition(from, i, &c) || !c.commanded ||
                c.toMove != static_cast<std::int32_t>(move))
                continue;
            const std::string text = CommandText(c.joystick, c.buttons, c.motion);
            bool known = false;
            for (const std::string& s : seen) known = known || s == text;
            if (!known) seen.push_back(text);
        }
    std::string out;
    for (const std::string& s : seen) out += (out.empty() ? "" : " ") + s;
    // A move reached only by uncommanded lines gets "-".
    return out.empty() ? "-" : out;
}

// Moves played in the air: the jumps, and every move a command takes an
// airborne move to.
std::vector<bool> AirMoves(const CZelvansMoveGraph& graph) {
    // The set starts with the moves that have jump frames.
    std::vector<bool> air(graph.NumMoves(), false);
    for (unsigned i = 0; i < graph.NumMoves(); ++i) {
        ZelvansMoveInfo m{};
        air[i] = graph.GetMove(i, &m) && m.jumpFrames > 0;
    }
    // Passes repeat until one marks nothing new, so chains are followed even when a follow-up has
    // a lower index than the move that commands it; each repeated pass marks at least one move, so
    // the loop ends.
    for (bool grew = true; grew;) {
        grew = false;
        for (unsigned from = 0; from < graph.NumMoves(); ++from)
            for (unsigned i = 0; air[from] && i < graph.NumTransitions(from); ++i) {
                ZelvansMoveCommand c{};
                // Negative or out-of-range targets and already-marked moves are skipped, so grew
                // is set only by a new mark.
                if (!graph.GetTransition(from, i, &c) || !c.commanded || c.toMove < 0 ||
                    static_cast<unsigned>(c.toMove) >= air.size() || air[static_cast<unsigned>(c.toMove)])
                    continue;
                air[static_cast<unsigned>(c.toMove)] = grew = true;
            }
    }
    return air;
}

// The air column: a jump's arc, an air move, a launch, the juggle move; and
// the landing recovery of the move's landing line.
std::string AirCell(const ZelvansMoveInfo& m, bool air) {
    // First match wins: a move with both jump and launch frames shows only the jump.
    std::string cell = m.jumpFrames > 0     ? "jump " + std::to_string(m.jumpFrames)
                       : air                ? "air"
                       : m.launchFrames > 0 ? "launch " + std::to_string(m.launchFrames)
                       : m.juggle           ? "juggle"
                                            : "";
    // A negative landingFrames means no landing line; a jump of 40 frames with 6 frames of landing
    // recovery gives "jump 40/land 6", a grounded move with 4 gives "land 4".
    if (m.landingFrames >= 0) cell += (cell.empty() ? "" : "/") + ("land " + std::to_string(m.landingFrames));
    return cell.empty() ? "-" : cell;
}

// "Target(Hit+Block 8-20)" for each cancel out of the move.
std::string CancelsOutOf(const CZelvansMoveGraph& graph, unsigned move) {
    // Bit b of c.when selects kWhen[b]; bits above 2 are ignored.
    static const char* const kWhen[] = {"Hit", "Block", "Whiff"};
    std::string out;
    for (unsigned i = 0; i < graph.NumCancels(move); ++i) {
        ZelvansMoveCancel c{};
        ZelvansMoveInfo target{};
        // A cancel whose entry or target move can't be read is left out of the cell.
        if (!graph.GetCancel(move, i, &c) || !graph.GetMove(static_cast<unsigned>(c.toMove), &target))
            continue;
        std::string when;
        for (int b = 0; b < 3; ++b)
            if (c.when & (1u << b)) when += (when.empty() ? "" : "+") + std::string(kWhen[b]);
        // A cancel into RushPunch with bits 0 and 1 on frames 8 to 20 gives "RushPunch(Hit+Block
        // 8-20)", with " route" before the closing bracket when fromRoute is set.
        out += (out.empty() ? "" : " ") + std::string(target.name) + "(" + when + " " +
               std::to_string(c.firstFrame) + "-" + std::to_string(c.lastFrame) +
               (c.fromRoute ? " route" : "") + ")";
    }
    return out.empty() ? "-" : out;
}

std::vector<FrameRow> FrameTable(const CZelvansMoveGraph& graph) {
    std::vector<FrameRow> rows;
    const std::vector<bool> air = AirMoves(graph);
    for (unsigned i = 0; i < graph.NumMoves(); ++i) {
        ZelvansMoveInfo m;
        graph.GetMove(i, &m);
        const bool attack = m.type == MOVE_TYPE_ATTACK;
        const bool connects = attack && m.connects != 0;
        // Startup, active and recovery show only for an attack with some phase frames; all zero
        // gives dashes.
        const bool phases = attack && m.activeFrames + m.startupFrames + m.recoveryFrames > 0;
        // "never" goes only to attacks that cannot connect; other types get "-".
        const std::string dash = "-", never = attack ? "never" : "-";
        char damage[32];
        std::snprintf(damage, sizeof damage, "%.1f", m.damage);
        FrameRow row;
        row.move = i;
        row.cells[0] = m.name;
        row.cells[1] = Named(kTypeNames, 4, m.type);
        row.cells[2] = std::to_string(m.totalFrames);
        row.cells[3] = phases ? std::to_string(m.startupFrames) : dash;
        row.cells[4] = phases ? std::to_string(m.activeFrames) : dash;
        row.cells[5] = phases ? std::to_string(m.recoveryFrames) : dash;
        row.cells[6] = attack ? damage : dash;
        row.cells[7] = attack ? Named(kAreaNames, 5, m.area) : dash;
        row.cells[8] = connects ? std::to_string(m.hitstunFrames) : dash;
        row.cells[9] = connects ? std::to_string(m.blockstunFrames) : dash;
        row.cells[10] = connects ? std::to_string(m.hitstopFrames) : dash;
        // A connecting unblockable attack has no block advantage, so it gets "-".
        row.cells[11] = !connects                         ? never
                        : m.area != MOVE_AREA_UNBLOCKABLE ? SignedNumber(m.advantageOnBlock)
                                                          : dash;
        // After a knockdown (or a launch, which ends in one) the defender gets
        // up before it acts: no plain number.
        row.cells[12] = !connects                            ? never
                        : m.knocksDown || m.launchFrames > 0 ? "KD"
                                                             : SignedNumber(m.advantageOnHit);
        row.cells[13] = AirCell(m, air[i]);
        row.cells[14] = CommandsInto(graph, i);
        // This runs after the common fill so its cells win, and before cell 15, which ThrowCells
        // leaves alone.
        if (m.throwReach > 0.0f) ThrowCells(m, row);
        row.cells[15] = CancelsOutOf(graph, i);
        rows.push_back(row);
    }
    return rows;
}

}  // namespace movetext
