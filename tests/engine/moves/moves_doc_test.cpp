// The worked example of docs/moves.md: its graph, played with its inputs by
// the fighters of the test fixture, prints exactly the lines the page shows.
#include <gtest/gtest.h>
#include <zelvans/moves.h>
#include <zelvans/result.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "formats/fsm/fsm_file.h"
#include "moves_fixture.h"

namespace {

// Reads the page from the source tree named by ZELVANS_SOURCE_DIR. If the page cannot be opened
// the text is empty, no blocks are found, and the test fails on the block count.
std::string Doc() {
    std::ifstream in(std::string(ZELVANS_SOURCE_DIR) + "/docs/moves.md");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The fenced blocks after `heading`, in order.
std::vector<std::string> BlocksAfter(const std::string& doc, const std::string& heading) {
    std::vector<std::string> blocks;
    // The search starts at the first occurrence of the heading and runs to the end of the
    // document, not only to the end of that section. So every later fenced block counts toward the
    // three that the test expects.
    std::size_t at = doc.find(heading);
    while (at != std::string::npos) {
        const std::size_t open = doc.find("```\n", at);
        if (open == std::string::npos) break;
        // The content is taken from just past the opening fence and its newline up to the closing
        // fence. A block that is never closed ends the search.
        const std::size_t close = doc.find("```\n", open + 4);
        if (close == std::string::npos) break;
        blocks.push_back(doc.substr(open + 4, close - open - 4));
        at = close + 4;
    }
    return blocks;
}

std::string Name(const CZelvansMoveGraph& graph, std::int32_t move) {
    ZelvansMoveInfo info;
    // An index the graph does not know prints as "?", so a wrong move index shows up in the
    // printed line instead of failing here.
    return graph.GetMove(static_cast<unsigned>(move), &info) ? info.name : "?";
}

// The event lines as zvtool play prints them, for the events the example has.
std::string Line(std::uint32_t frame, const ZelvansMoveEvent& e, const CZelvansMoveGraph& graph) {
    char text[200];
    const std::string move = Name(graph, e.fromMove);
    // p is the 1-based number of the acting player and other is the opponent's number. Player 0
    // gives P1 and P2; player 1 gives P2 and P1.
    const int p = e.player + 1, other = 2 - e.player;
    switch (e.kind) {
        case MOVE_EVENT_TRANSITION: {
            const char* why = e.cause == MOVE_CAUSE_COMMAND   ? "LP"
                              : e.cause == MOVE_CAUSE_DEFAULT ? "end"
                              : e.cause == MOVE_CAUSE_REPEAT  ? "again"
                              : e.cause == MOVE_CAUSE_RETURN  ? "to start"
                              : e.cause == MOVE_CAUSE_HIT     ? "hit"
                                                              : "block";
            std::snprintf(text, sizeof text, "frame %u: P%d %s -> %s (%s)\n", frame, p, move.c_str(),
                          Name(graph, e.toMove).c_str(), why);
            break;
        }
        case MOVE_EVENT_CONTACT:
            std::snprintf(text, sizeof text, "frame %u: P%d %s touches P%d\n", frame, p, move.c_str(), other);
            break;
        case MOVE_EVENT_HIT:
            // The area is always printed as High, and damage is printed with one decimal, so 10
            // prints as 10.0.
            std::snprintf(text, sizeof text, "frame %u: P%d %s hits P%d (High, %.1f)\n", frame, p,
                          move.c_str(), other, e.damage);
            break;
        case MOVE_EVENT_BLOCK:
            // In a block event the player is the attacker, so the blocking side (other) is printed
            // first.
            std::snprintf(text, sizeof text, "frame %u: P%d blocks P%d %s\n", frame, other, p, move.c_str());
            break;
        default:
            std::snprintf(text, sizeof text, "frame %u: event %d\n", frame, e.kind);
            break;
    }
    return text;
}

TEST(MovesDoc, TheWorkedExamplePlaysAsShown) {
    const auto blocks = BlocksAfter(Doc(), "## Worked example");
    ASSERT_EQ(blocks.size(), 3u);
    auto doc = std::make_unique<zelvans::fsm::FsmGraph>();
    const char* reason = "";
    // The first block is the graph in the fsm text format; reason carries the parser's message
    // when parsing fails.
    ASSERT_TRUE(zelvans::fsm::ReadFsm(blocks[0].data(), blocks[0].size(), *doc, &reason)) << reason;
    movetest::Fighter p1, p2;
    ASSERT_EQ(p1.Compile(*doc), ZELVANS_OK);
    ASSERT_EQ(p2.Compile(*doc), ZELVANS_OK);
    CZelvansMatch match;
    const ZelvansMatchSettings prop = movetest::Settings(0, movetest::kDistance, 0.5f);
    ASSERT_EQ(match.Create(&p1.graph, &p2.graph, &prop), ZELVANS_OK);

    // Script lines: FRAME P1|P2 N|B LP|-.
    std::istringstream script(blocks[1]);
    std::vector<std::tuple<std::uint32_t, int, std::string, std::string>> inputs;
    // Each script line holds four tokens, and reading stops at the first line that does not parse.
    for (std::string frame, player, directions, buttons; script >> frame >> player >> directions >> buttons;)
        inputs.emplace_back(std::stoul(frame), player == "P1" ? 0 : 1, directions, buttons);
    std::uint8_t held[2] = {0, 0};
    std::string printed;
    for (std::uint32_t frame = 1; frame <= 61; ++frame) {
        // Directions carry over from each player's last script line. Buttons are zero unless the
        // script names this frame, so a press lasts exactly one frame.
        ZelvansMoveInput in[2] = {{held[0], 0}, {held[1], 0}};
        for (const auto& [at, player, directions, buttons] : inputs) {
            if (at != frame) continue;
            // P1 faces right and P2 left: back is away from the other.
            held[player] = directions == "B" ? (player == 0 ? MOVE_INPUT_LEFT : MOVE_INPUT_RIGHT) : 0;
            in[player] = {held[player], static_cast<std::uint8_t>(buttons == "LP" ? MOVE_BUTTON_LP : 0)};
        }
        ASSERT_EQ(match.Step(in[0], in[1]), ZELVANS_OK);
        for (unsigned i = 0; i < match.NumEvents(); ++i) {
            const ZelvansMoveEvent& e = match.Events()[i];
            const CZelvansMoveGraph& graph =
                e.kind == MOVE_EVENT_TRANSITION && e.player == 1 ? p2.graph : p1.graph;
            printed += Line(frame, e, graph);
        }
    }
    // The printed lines must equal the third block byte for byte, including each line's trailing
    // newline.
    EXPECT_EQ(printed, blocks[2]);
    ZelvansFighterStatus status{};
    // Fighter 1 is P2, which must end at 90 health after the example's hits.
    ASSERT_TRUE(match.GetFighter(1, &status));
    EXPECT_FLOAT_EQ(status.health, 90.0f);
}

}  // namespace
