// The move runtime per frame: one match step of two 21-joint fighters
// (inputs, transitions, movement, posing with blending, hit tests), a Save
// with a Load, and a rollback of 8 frames (a Load and 8 steps), which has to
// fit well inside one 16.7 ms frame.
#include <benchmark/benchmark.h>
#include <zelvans/animation.h>
#include <zelvans/joint.h>
#include <zelvans/model.h>
#include <zelvans/moves.h>
#include <zelvans/netplay.h>
#include <zelvans/timer.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench_platform.h"
#include "bench_statistics.h"
#include "formats/fsm/fsm_graph.h"
#include "formats/fsm/fsm_values.h"
#include "moves/move_api.h"

namespace {

constexpr unsigned kJoints = 21;
constexpr std::uint8_t kHand = 12;
const char* const kMoves[] = {"Idle", "Punch", "Kick", "Hit", "Block"};
const float kLengths[] = {1300, 650, 1000, 600, 400};

// A 21-joint tree, a box on every third joint (the hand's only hits), and one
// animation per move with a rotation key per joint every 1/30 s.
struct Character {
    std::unique_ptr<CZelvansModelAnimated> model = std::make_unique<CZelvansModelAnimated>();
    std::unique_ptr<CZelvansTimer> timer = std::make_unique<CZelvansTimer>("fighter");
    CZelvansMoveGraph graph;

    explicit Character(const zelvans::fsm::FsmGraph& doc) {
        model->timer = timer.get();
        for (unsigned j = 0; j < kJoints; ++j) {
            CZelvansJoint* joint = nullptr;
            model->AddNewJoint(&joint, j == 0 ? 255u : (j - 1) / 2);
            std::snprintf(joint->name, sizeof joint->name, "j%u", j);
            joint->translation[0].initial = 0.05f * static_cast<float>(j % 3) - 0.05f;
            joint->translation[1].initial = 0.15f;
            joint->translation[2].initial = 0.05f;
            joint->rotationOrder = static_cast<std::uint8_t>(1 + j % 6);
        }
        for (unsigned j = 0; j < kJoints; j += 3)
            model->AddOBB(static_cast<unsigned char>(j), 0, 0.3f, 0.3f, 0.3f, j == kHand);
        model->height = 1.8f;
        zelvans::moves::AnimationLoader loader = [this](const std::string& name, std::uint8_t& slot,
                                                        float& ms, std::string&) {
            CZelvansAnimationData* a = nullptr;
            model->AddNewAnimation(name.c_str(), 0, &a);
            a->duration = 1000.0f;
            for (unsigned j = 0; j < kJoints; ++j) {
                for (int k = 0; k <= 30; ++k) {
                    const float s =
                        std::sin(0.2f * k + static_cast<float>(j) + static_cast<float>(name.size()));
                    const float rotation[3] = {0.5f * s, 0.25f * s, -0.3f * s};
                    a->tracks[j]->InsertKey(KEY_ROTATION, k * 1000.0f / 30.0f, rotation);
                }
            }
            slot = a->index;
            ms = a->duration;
            return true;
        };
        zelvans::moves::CompileDocument(graph, doc, loader, model.get());
    }
    ~Character() { model->timer = nullptr; }
};

std::unique_ptr<zelvans::fsm::FsmGraph> FighterGraph() {
    auto doc = std::make_unique<zelvans::fsm::FsmGraph>();
    std::vector<std::string> names;
    for (unsigned j = 0; j < kJoints; ++j) names.push_back("j" + std::to_string(j));
    std::vector<const char*> pointers;
    for (const auto& n : names) pointers.push_back(n.c_str());
    doc->setJointNames(pointers.data(), static_cast<int>(pointers.size()));
    int slots[5];
    for (int m = 0; m < 5; ++m) {
        slots[m] = doc->addState(0, 0);
        zelvans::fsm::FsmState& st = doc->states[slots[m]];
        zelvans::fsm::CopyName(st.name, kMoves[m]);
        zelvans::fsm::CopyName(st.animationFileName, (std::string(kMoves[m]) + ".zva").c_str());
        st.animationLength = kLengths[m];
        st.moveType = m == 0 ? 0 : m <= 2 ? 1 : m == 3 ? 2 : 3;
        st.blockingCapability = m == 0 || m == 4 ? 1 : 0;
        st.startupPercentage = st.attackPercentage = 30;
        st.recoveryPercentage = 40;
        st.startingTransitionPercentage = 10;
        st.endingTransitionPercentage = 90;
        st.attackingJoint = kHand;
        st.attackArea = static_cast<std::uint8_t>(m);
        st.attackDamage = 1;
        st.pushbackSide = 0.02f;
        // Attacks step in as far as hits push back: the fighters stay in reach.
        st.translation[0] = m == 1 || m == 2 ? 0.04f : 0.0f;
    }
    doc->startingState = slots[0];
    const struct {
        int from, to;
        std::uint32_t joystick, buttons;
    } lines[] = {{0, 1, 0, zelvans::fsm::kButtonLP},
                 {0, 2, 0, zelvans::fsm::kButtonLK},
                 {0, 4, zelvans::fsm::kJoyBack, 0},
                 {1, 0, 0, 0},
                 {2, 0, 0, 0}};
    for (const auto& l : lines) {
        const int t = doc->addTransition(0, 0);
        auto& tr = doc->transitions[t];
        tr.fromState = tr.fromName = slots[l.from];
        tr.toState = tr.toName = slots[l.to];
        tr.joystickCommand = l.joystick;
        tr.buttonCommand = l.buttons;
        tr.activeTimePercentage = 100;
        tr.blendingLength = 120;
    }
    return doc;
}

// Punches, kicks and guards in a fixed rhythm, so steps blend, move and hit.
ZelvansMoveInput Input(std::uint32_t frame, int player) {
    const std::uint32_t f = frame + static_cast<std::uint32_t>(player) * 37u;
    const std::uint8_t buttons = f % 50 == 0 ? MOVE_BUTTON_LP : f % 50 == 25 ? MOVE_BUTTON_LK : 0;
    const std::uint8_t back = player == 0 ? MOVE_INPUT_LEFT : MOVE_INPUT_RIGHT;
    return ZelvansMoveInput{static_cast<std::uint8_t>((f / 90) % 2 ? back : 0), buttons};
}

constexpr std::uint32_t kRoundStart = 200, kRoundFrames = 600;

struct Fight {
    zelvans::bench::ScopedClock clock;
    std::unique_ptr<zelvans::fsm::FsmGraph> doc = FighterGraph();
    Character one{*doc}, two{*doc};
    CZelvansMatch match;

    Fight() {
        ZelvansMatchSettings prop;
        prop.startDistance = 0.4f;
        prop.bodyWidth = 0.3f;
        if (match.Create(&one.graph, &two.graph, &prop) != 0) std::abort();
        for (std::uint32_t f = 0; f < kRoundStart; ++f) Step();  // into the fight
        start.resize(match.SaveSize());
        match.Save(start.data(), start.size());
    }
    std::vector<std::uint8_t> start;

    void Step() { match.Step(Input(match.Frame(), 0), Input(match.Frame(), 1)); }
    // The same 600 frames of fighting again and again: left alone, pushes and
    // steps carry the fighters out of reach and the rhythm falls into guarding.
    void StepInRound() {
        if (match.Frame() >= kRoundStart + kRoundFrames) match.Load(start.data(), start.size());
        Step();
    }
};

void SetEvents(benchmark::State& state, std::uint64_t contacts, std::uint64_t steps) {
    state.counters["contacts_per_100_steps"] =
        100.0 * static_cast<double>(contacts) / static_cast<double>(steps ? steps : 1);
}

void BM_MatchStep(benchmark::State& state) {
    Fight fight;
    std::uint64_t contacts = 0, steps = 0;
    for (auto _ : state) {
        fight.StepInRound();
        for (unsigned i = 0; i < fight.match.NumEvents(); ++i)
            contacts += fight.match.Events()[i].kind == MOVE_EVENT_CONTACT;
        ++steps;
    }
    SetEvents(state, contacts, steps);
}
BENCHMARK(BM_MatchStep)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", zelvans::bench::Fastest);

void BM_MatchSaveLoad(benchmark::State& state) {
    Fight fight;
    std::vector<std::uint8_t> saved(fight.match.SaveSize());
    for (auto _ : state) {
        fight.match.Save(saved.data(), saved.size());
        benchmark::DoNotOptimize(fight.match.Load(saved.data(), saved.size()));
    }
    state.counters["bytes"] = static_cast<double>(saved.size());
}
BENCHMARK(BM_MatchSaveLoad)->Unit(benchmark::kMicrosecond);

void BM_MatchRollback8(benchmark::State& state) {
    Fight fight;
    std::vector<std::uint8_t> saved(fight.match.SaveSize());
    fight.match.Save(saved.data(), saved.size());
    for (auto _ : state) {
        fight.match.Load(saved.data(), saved.size());
        for (int f = 0; f < 8; ++f) fight.Step();  // frames 200 to 207: blends, a contact
        benchmark::DoNotOptimize(fight.match.Hash());
    }
}
BENCHMARK(BM_MatchRollback8)->Unit(benchmark::kMicrosecond);

// The worst case of a session: every frame a remote input arrives 8 frames
// late and differs from its prediction (the inputs change every frame), so
// every frame loads the state of 8 frames ago and steps 9 frames. Two
// sessions (one per side, each with its two fighters) over a link of 8 frames
// one way; the time is per side and frame.
void BM_NetplayRollback8EveryFrame(benchmark::State& state) {
    Fight sides[2];
    CZelvansSimulatedLink link(ZelvansLinkSettings{8 * 1000.0 / 60.0 - 1, 0, 0, 0, 0, 0, 1});
    CZelvansNetplay sessions[2];
    for (unsigned p = 0; p < 2; ++p) {
        ZelvansNetplaySettings s;
        s.localPlayer = static_cast<std::uint8_t>(p);
        s.inputDelay = 0;
        s.maxRollback = 10;
        sessions[p].Start(&sides[p].match, link.Side(p), s, 0);
    }
    double now = 0;
    std::uint32_t tick = 0;
    auto advance = [&] {
        now += 1000.0 / 60.0;
        ++tick;
        for (unsigned p = 0; p < 2; ++p) {
            const auto flip = static_cast<std::uint8_t>((tick + p) % 2 ? MOVE_INPUT_LEFT : MOVE_INPUT_RIGHT);
            sessions[p].Advance(
                ZelvansMoveInput{flip, static_cast<std::uint8_t>(tick % 40 == 0 ? MOVE_BUTTON_LP : 0)}, now);
        }
    };
    while (sessions[0].ConfirmedFrame() < 30) advance();  // past the handshake and the first inputs
    ZelvansNetplayStats before{};
    sessions[0].GetStats(&before);
    for (auto _ : state) advance();
    ZelvansNetplayStats after{};
    sessions[0].GetStats(&after);
    const auto rollbacks = static_cast<double>(after.rollbacks - before.rollbacks);
    state.counters["rollback_frames"] =
        rollbacks > 0 ? (after.rolledFrames - before.rolledFrames) / rollbacks : 0;
    state.counters["rollbacks_per_frame"] = rollbacks / static_cast<double>(state.iterations());
    // Two sides per iteration: the time per side is half.
    state.counters["us_per_side_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 2,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    if (sessions[0].State() != NETPLAY_RUNNING) state.SkipWithError(sessions[0].Message());
}
BENCHMARK(BM_NetplayRollback8EveryFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
