// A match between two characters played by the move runtime from the demo's
// move graph, one step of 1/60 s at a time, with the events printed. At a
// confirmed frame the match state is saved; later the state is loaded and the
// frames after it are stepped again: first with the same inputs (the hash
// must agree), then with a late input that changes them (a rollback).
//
// usage: match_rollback ASSETS_DIR
//   ASSETS_DIR holds fighter.ms3d, opponent.ms3d, fighter.fsm and its .zva
//   animations (the build's generated assets/ folder).
#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include <zelvans/file_import.h>
#include <zelvans/model.h>
#include <zelvans/moves.h>
#include <zelvans/world.h>

namespace {

constexpr std::uint32_t kSaveFrame = 30;
constexpr std::uint32_t kLastFrame = 90;

const char* const kEventNames[] = {"", "transition", "contact", "hit", "block", "counter", "KO"};

// P1 (at the left, facing right) steps in, then throws a heavy punch and a
// jab; P2 stands, or (the late input) holds back from frame 31 on: it steps
// back, guarding, and the heavy punch no longer lands.
ZelvansMoveInput P1Input(std::uint32_t frame) {
    if (frame <= 14) return ZelvansMoveInput{MOVE_INPUT_RIGHT, 0};
    if (frame == 34) return ZelvansMoveInput{0, MOVE_BUTTON_RP};
    if (frame == 62) return ZelvansMoveInput{0, MOVE_BUTTON_LP};
    return ZelvansMoveInput{0, 0};
}

ZelvansMoveInput P2Input(std::uint32_t frame, bool guards) {
    // P2 stands at the right, facing left: holding right is holding back.
    if (guards && frame > kSaveFrame) return ZelvansMoveInput{MOVE_INPUT_RIGHT, 0};
    return ZelvansMoveInput{0, 0};
}

void PrintEvents(const CZelvansMatch& match, const CZelvansMoveGraph* graphs[2]) {
    for (unsigned i = 0; i < match.NumEvents(); ++i) {
        const ZelvansMoveEvent& e = match.Events()[i];
        ZelvansMoveInfo to{};
        graphs[e.player]->GetMove(static_cast<unsigned>(e.toMove), &to);
        std::printf("  frame %3u  P%u %-10s %s", match.Frame(), e.player + 1u,
                    e.kind < 7 ? kEventNames[e.kind] : "?", to.name);
        if (e.kind == MOVE_EVENT_HIT) std::printf("  damage %.0f", static_cast<double>(e.damage));
        std::printf("\n");
    }
}

void PrintHealth(const CZelvansMatch& match) {
    ZelvansFighterStatus status[2];
    for (unsigned p = 0; p < 2; ++p) match.GetFighter(p, &status[p]);
    std::printf("frame %u: P1 health %.0f, P2 health %.0f\n", match.Frame(),
                static_cast<double>(status[0].health), static_cast<double>(status[1].health));
}

// Steps from the match's frame to kLastFrame, printing events when asked.
void StepTo(CZelvansMatch& match, const CZelvansMoveGraph* graphs[2], bool guards, bool print) {
    while (match.Frame() < kLastFrame) {
        const std::uint32_t next = match.Frame() + 1;
        match.Step(P1Input(next), P2Input(next, guards));
        if (print) PrintEvents(match, graphs);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: match_rollback ASSETS_DIR\n");
        return 2;
    }
    const std::string assets = argv[1];
    CZelvansWorld* world = nullptr;
    if (ZelvansStartup(&world) != ZELVANS_OK) return 1;

    // Each fighter: a model in the world (it brings the clock the match
    // uses) with its hit boxes, and the graph compiled against it, which
    // loads its animations.
    CZelvansMoveGraph graph[2];
    const char* models[2] = {"fighter.ms3d", "opponent.ms3d"};
    for (int p = 0; p < 2; ++p) {
        CZelvansModelAnimated* model = nullptr;
        const char* reason = nullptr;
        if (ZelvansImportFile(world, (assets + "/" + models[p]).c_str(), 18.0f, &model, &reason) != 0) {
            std::fprintf(stderr, "match_rollback: %s: %s\n", models[p], reason);
            return 1;
        }
        if (graph[p].Compile((assets + "/fighter.fsm").c_str(), assets.c_str(), model) != ZELVANS_OK) {
            for (unsigned i = 0; i < graph[p].NumProblems(); ++i)
                std::fprintf(stderr, "fighter.fsm: %s\n", graph[p].Problem(i));
            return 1;
        }
    }
    const CZelvansMoveGraph* graphs[2] = {&graph[0], &graph[1]};
    CZelvansMatch match;
    if (match.Create(&graph[0], &graph[1], nullptr) != ZELVANS_OK) return 1;  // default settings

    std::printf("match: frames 1 to %u, state saved at frame %u\n", kLastFrame, kSaveFrame);
    while (match.Frame() < kSaveFrame) {
        const std::uint32_t next = match.Frame() + 1;
        match.Step(P1Input(next), P2Input(next, false));
        PrintEvents(match, graphs);
    }
    std::vector<unsigned char> saved(match.SaveSize());
    match.Save(saved.data(), saved.size());
    StepTo(match, graphs, false, true);
    const std::uint64_t played = match.Hash();
    PrintHealth(match);

    // Load the confirmed frame and step again with the same inputs: the same state.
    match.Load(saved.data(), saved.size());
    StepTo(match, graphs, false, false);
    const bool same = match.Hash() == played;
    std::printf("re-stepped from frame %u with the same inputs: hash %016" PRIx64 " %s\n", kSaveFrame,
                match.Hash(), same ? "agrees" : "DIFFERS");

    // Rollback: P2's guard from frame 31 arrives late; load and step again.
    match.Load(saved.data(), saved.size());
    std::printf("rolled back to frame %u; P2 guards from frame %u:\n", kSaveFrame, kSaveFrame + 1);
    StepTo(match, graphs, true, true);
    PrintHealth(match);
    ZelvansShutdown();
    return same ? 0 : 1;
}
