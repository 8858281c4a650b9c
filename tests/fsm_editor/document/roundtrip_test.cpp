// Generated documents through the file: save, read, save gives the same
// text, and every line end finds the same state or shortcut again.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "document/fsm_document.h"

using namespace movegraph;

namespace {

// What an end is attached to, in terms that survive the file: a state by
// name, a shortcut by its position among the live shortcuts.
std::string EndIdentity(const FsmDocument& doc, std::int32_t shortcut, std::int32_t state) {
    // The shortcut is checked first, so an end that names both a shortcut and a state is reported
    // as the shortcut.
    if (doc.validShortcut(shortcut)) {
        int ordinal = 0;
        // The ordinal counts the live shortcuts in lower slots. For example, with slots 0 and 2
        // live and slot 1 deleted, slot 2 gets ordinal 1.
        for (std::int32_t c = 0; c < shortcut; ++c) ordinal += doc.validShortcut(c) ? 1 : 0;
        return "shortcut " + std::to_string(ordinal) + " of " + doc.shortcutTargetName(shortcut);
    }
    if (doc.validState(state)) return std::string("state ") + doc.states[state].name;
    return "free";
}

// Gives one string per live transition, in slot order: both ends plus whether the line is
// connected.
std::vector<std::string> Attachments(const FsmDocument& doc) {
    std::vector<std::string> ends;
    for (std::int32_t t = 0; t < kMaxTransitions; ++t) {
        if (!doc.validTransition(t)) continue;
        const FsmTransition& tr = doc.transitions[t];
        ends.push_back(EndIdentity(doc, tr.fromShortcut, tr.fromState) + " -> " +
                       EndIdentity(doc, tr.toShortcut, tr.toState) +
                       (tr.connected ? " connected" : " loose"));
    }
    return ends;
}

// Boxes on a grid of 150-pixel cells (so no two overlap), names from the
// document's own naming, some slots freed again, lines between random boxes
// with their ends inside the box they are attached to, bends, commands.
std::unique_ptr<FsmDocument> Generate(std::mt19937& random) {
    // Returns a value in [0, n); n must be positive.
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    auto doc = std::make_unique<FsmDocument>();
    int cell = 0;
    // Cells go 12 to a row, with x from -300 to 1350 in steps of 150. Cell 13, for example, gives
    // x -150 and y 50 plus a jitter of 0-19. Boxes are 100 wide, so that jitter never closes the
    // 50-pixel gap. Shortcuts draw from the same counter, so they never land on a state.
    auto nextCell = [&] {
        const int c = cell++;
        return std::pair<int, int>{(c % 12) * 150 - 300, (c / 12) * 150 + pick(20) - 100};
    };
    // Between 1 and 40 states.
    const int states = 1 + pick(40);
    for (int i = 0; i < states; ++i) {
        const auto [x, y] = nextCell();
        const std::int32_t s = doc->createState(x, y);
        FsmState& st = doc->states[s];
        if (pick(3) == 0) {
            char name[kNameSize];
            doc->freeName(pick(2) ? "Punch" : "Low_Kick", 1 + pick(3), name);
            CopyName(st.name, name);
        }
        st.attackDamage = float(pick(1000)) / 8;
        st.moveType = std::uint8_t(pick(4));
        if (pick(5) == 0) {
            // Several states may carry the flag; startingState keeps the last one flagged.
            st.flags = kStartingStateFlag;
            doc->startingState = s;
        }
    }
    // Picks may repeat, so at most states/5 slots are freed.
    for (int i = 0; i < states / 5; ++i) doc->deleteState(pick(states));
    std::vector<std::int32_t> live;
    for (std::int32_t s = 0; s < kMaxStates; ++s) {
        if (doc->validState(s)) live.push_back(s);
    }
    // Shortcuts and lines pick from live, so an empty list would mean pick(0), a modulo by zero.
    if (live.empty()) return doc;
    const int shortcuts = pick(8);
    for (int i = 0; i < shortcuts; ++i) {
        const auto [x, y] = nextCell();
        doc->addShortcut(x, y, live[pick(int(live.size()))]);
    }
    std::vector<std::int32_t> liveShortcuts;
    for (std::int32_t c = 0; c < kMaxShortcuts; ++c) {
        if (doc->validShortcut(c)) liveShortcuts.push_back(c);
    }
    const int lines = pick(60);
    for (int i = 0; i < lines; ++i) {
        const std::int32_t t = doc->addTransition(0, 0);
        FsmTransition& tr = doc->transitions[t];
        // Kind 0 places the end far from every box, at x 5000-5499. Kind 1 attaches it to a
        // shortcut if one exists. Anything else attaches it to a state. Offsets of 0-100 from the
        // item's corner keep the end inside the item's box.
        auto attach = [&](FsmPoint& p, std::int32_t& state, std::int32_t& shortcut, std::int32_t& name) {
            const int kind = pick(5);
            if (kind == 0) {
                p.x = 5000 + pick(500);  // free, far from every box
                p.y = pick(500);
            } else if (kind == 1 && !liveShortcuts.empty()) {
                shortcut = liveShortcuts[pick(int(liveShortcuts.size()))];
                // A shortcut end takes its target state as the name.
                name = doc->shortcuts[shortcut].target;
                p.x = doc->shortcuts[shortcut].x + pick(101);
                p.y = doc->shortcuts[shortcut].y + pick(101);
            } else {
                state = name = live[pick(int(live.size()))];
                p.x = doc->states[state].x + pick(101);
                p.y = doc->states[state].y + pick(101);
            }
        };
        attach(tr.points[0], tr.fromState, tr.fromShortcut, tr.fromName);
        attach(tr.points[1], tr.toState, tr.toShortcut, tr.toName);
        // Adds 0-3 bends at x 3000-3099, away from every box.
        for (int b = pick(4); b > 0; --b) doc->insertPoint(t, 3000 + pick(100), pick(100), 0);
        tr.joystickCommand = std::uint32_t(pick(16));
        tr.buttonCommand = std::uint32_t(16 * pick(16));
        tr.blendingLength = float(pick(400));
    }
    // The ends were set directly above, so the connected flags are recomputed from them.
    doc->refreshConnected();
    return doc;
}

}  // namespace

TEST(FsmRoundTrip, GeneratedDocumentsComeBackWithEveryEndOnItsItem) {
    // A fixed seed gives the same 300 documents on every run.
    std::mt19937 random(20260515);
    for (int round = 0; round < 300; ++round) {
        auto doc = Generate(random);
        const std::string first = WriteFsm(*doc);
        auto loaded = std::make_unique<FsmDocument>();
        const char* reason = nullptr;
        ASSERT_TRUE(ReadFsm(first.data(), first.size(), *loaded, &reason)) << reason << "\n" << first;
        // Writing the loaded document must reproduce the first text byte for byte.
        EXPECT_EQ(WriteFsm(*loaded), first) << "round " << round;
        EXPECT_EQ(Attachments(*loaded), Attachments(*doc)) << "round " << round << "\n" << first;
    }
}

// The end at (650,50) lies inside the 600-700 box of Idle's shortcut but is attached to Jab. After
// reading it must stay on state 1, Jab, with no shortcut.
TEST(FsmRoundTrip, AStateEndOverAnotherStatesShortcutStaysOnItsState) {
    auto doc = std::make_unique<FsmDocument>();
    const std::int32_t idle = doc->createState(0, 0);
    const std::int32_t jab = doc->createState(300, 0);
    doc->addShortcut(600, 0, idle);
    const std::int32_t t = doc->addTransition(320, 20);
    FsmTransition& tr = doc->transitions[t];
    tr.fromState = tr.fromName = jab;
    tr.points[1] = FsmPoint{1, 650, 50};  // inside the shortcut of Idle...
    tr.toState = tr.toName = jab;         // ...but attached to Jab
    const std::string text = WriteFsm(*doc);
    auto loaded = std::make_unique<FsmDocument>();
    const char* reason = nullptr;
    ASSERT_TRUE(ReadFsm(text.data(), text.size(), *loaded, &reason));
    EXPECT_EQ(loaded->transitions[0].toShortcut, kNone);
    EXPECT_EQ(loaded->transitions[0].toState, 1);
}
