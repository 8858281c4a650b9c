// The graph's building steps and queries, as the reader uses them.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "formats/fsm/fsm_graph.h"

using namespace zelvans::fsm;

namespace {

// Each test gets a fresh, empty graph on the heap through this helper.
std::unique_ptr<FsmGraph> NewGraph() {
    return std::make_unique<FsmGraph>();
}

// Adds a state at (x, y) and writes its name through CopyName, so names longer than 63 characters
// are cut. The index from addState is used at once, so the graph must still have room for a state.
std::int32_t NamedState(FsmGraph& graph, const char* name, std::int32_t x, std::int32_t y) {
    const std::int32_t s = graph.addState(x, y);
    CopyName(graph.states[s].name, name);
    return s;
}

}  // namespace

// A new transition is a straight two-point line from (x, y) to (x + 100, y): here (30, 40) to
// (130, 40). Both ends start unattached, with kNone ends and connected false.
TEST(FsmGraph, AddTransitionMakesTwoPointLine) {
    auto doc = NewGraph();
    const std::int32_t t = doc->addTransition(30, 40);
    const FsmTransition& tr = doc->transitions[t];
    EXPECT_EQ(doc->countPoints(t), 2);
    EXPECT_EQ(tr.points[0].x, 30);
    EXPECT_EQ(tr.points[1].x, 130);
    EXPECT_EQ(tr.points[1].y, 40);
    EXPECT_EQ(tr.fromState, kNone);
    EXPECT_EQ(tr.toName, kNone);
    EXPECT_FALSE(tr.connected);
}

// Each record kind has a fixed capacity, and indices are handed out from 0 upward. Once the table
// is full, the next add returns kNone and the count stays at the cap: 256 states and 512
// transitions. The third argument of addShortcut is its target state. State 3 exists here, but in
// an empty graph state 0 does not, so that add is refused.
TEST(FsmGraph, CapacitiesRefuseTheNextRecord) {
    auto doc = NewGraph();
    for (int i = 0; i < kMaxStates; ++i) ASSERT_EQ(doc->addState(i, 0), i);
    EXPECT_EQ(doc->addState(0, 0), kNone);
    EXPECT_EQ(doc->numStates, 256u);
    for (int i = 0; i < kMaxShortcuts; ++i) ASSERT_EQ(doc->addShortcut(0, 0, 3), i);
    EXPECT_EQ(doc->addShortcut(0, 0, 3), kNone);
    for (int i = 0; i < kMaxTransitions; ++i) ASSERT_EQ(doc->addTransition(0, 0), i);
    EXPECT_EQ(doc->addTransition(0, 0), kNone);
    EXPECT_EQ(doc->numTransitions, 512u);
    // A shortcut needs a live target.
    auto other = NewGraph();
    EXPECT_EQ(other->addShortcut(0, 0, 0), kNone);
}

// The whole name is compared without ASCII case, and the lowest index wins. "jAb" matches both
// "Jab" (1) and "JAB" (2) but yields 1, while the prefix "Ja" matches nothing.
TEST(FsmGraph, FindStateByNameIgnoresAsciiCase) {
    auto doc = NewGraph();
    NamedState(*doc, "Idle", 0, 0);
    const std::int32_t jab = NamedState(*doc, "Jab", 0, 0);
    NamedState(*doc, "JAB", 0, 0);
    EXPECT_EQ(doc->findStateByName("jAb"), jab);
    EXPECT_EQ(doc->findStateByName("Kick"), kNone);
    EXPECT_EQ(doc->findStateByName("Ja"), kNone);
}

// CopyName keeps 63 characters plus the terminator. setJointNames cuts each joint name the same
// way.
TEST(FsmGraph, NamesAreCutTo63Characters) {
    char name[kNameSize];
    const std::string longName(100, 'x');
    CopyName(name, longName.c_str());
    EXPECT_EQ(std::strlen(name), 63u);
    auto doc = NewGraph();
    const char* joints[] = {"Hip", longName.c_str()};
    doc->setJointNames(joints, 2);
    EXPECT_EQ(doc->numJoints, 2);
    EXPECT_EQ(std::strlen(doc->jointNames[1]), 63u);
}
