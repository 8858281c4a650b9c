// Operations of the state machine document: creation, hit tests, moves,
// points, deletion, scrolling and the grid.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "document/fsm_document.h"

using namespace movegraph;

namespace {

// Each test builds its own document, so no state carries from one to the next.
std::unique_ptr<FsmDocument> NewDocument() {
    return std::make_unique<FsmDocument>();
}

// addState returns the slot index, and the name is written into that slot afterwards.
std::int32_t NamedState(FsmDocument& doc, const char* name, std::int32_t x, std::int32_t y) {
    const std::int32_t s = doc.addState(x, y);
    CopyName(doc.states[s].name, name);
    return s;
}

// A line from `from` (point 0 at its corner) to `to` (last point at its corner).
std::int32_t Line(FsmDocument& doc, std::int32_t from, std::int32_t to) {
    // A new transition has points at (x, y) and (x + 100, y), so a free end of this line stays at
    // (0, 0) or (100, 0).
    const std::int32_t t = doc.addTransition(0, 0);
    FsmTransition& tr = doc.transitions[t];
    if (from != kNone) {
        tr.points[0].x = doc.states[from].x;
        tr.points[0].y = doc.states[from].y;
        // Both the state index and the name index are set, as an attached end carries both.
        tr.fromState = tr.fromName = from;
    }
    if (to != kNone) {
        tr.points[1].x = doc.states[to].x;
        tr.points[1].y = doc.states[to].y;
        tr.toState = tr.toName = to;
    }
    return t;
}

}  // namespace

// A fresh document has 100-pixel boxes, no states, no starting state and free slots preset to 5;
// adding a state marks it modified.
TEST(FsmDocument, NewDocumentIsEmptyAndUnmodified) {
    auto doc = NewDocument();
    EXPECT_EQ(doc->stateBoxSize, 100);
    EXPECT_EQ(doc->numStates, 0u);
    EXPECT_EQ(doc->startingState, kNone);
    EXPECT_EQ(doc->states[7].x, 5);
    EXPECT_EQ(doc->shortcuts[7].y, 5);
    EXPECT_FALSE(doc->modified());
    doc->addState(1, 2);
    EXPECT_TRUE(doc->modified());
}

// The freed slot is the next one handed out, and every field the old state had set starts over.
TEST(FsmDocument, ReusedSlotStartsFromInitialValues) {
    auto doc = NewDocument();
    const std::int32_t s = NamedState(*doc, "Jab", 10, 10);
    doc->states[s].attackDamage = 7;
    doc->states[s].flags = 1;
    doc->states[s].moveType = 2;
    doc->deleteState(s);
    ASSERT_EQ(doc->addState(50, 60), s);
    const FsmState& again = doc->states[s];
    EXPECT_STREQ(again.name, "");
    EXPECT_EQ(again.attackDamage, 0.0f);
    EXPECT_EQ(again.flags, 0u);
    EXPECT_EQ(again.moveType, 0);
    EXPECT_EQ(again.x, 50);
    EXPECT_EQ(again.y, 60);
}

// A box spans from (x, y) to (x + 100, y + 100) with both edges included; (40, 40) lies only in a,
// and (150, 150) is b's far corner.
TEST(FsmDocument, BoxHitTestIsInclusiveAndHigherSlotWins) {
    auto doc = NewDocument();
    const std::int32_t a = doc->addState(0, 0);
    const std::int32_t b = doc->addState(50, 50);
    EXPECT_EQ(doc->findStateAt(0, 0), a);
    EXPECT_EQ(doc->findStateAt(100, 100), b);  // inside both: the higher slot
    EXPECT_EQ(doc->findStateAt(40, 40), a);
    EXPECT_EQ(doc->findStateAt(150, 150), b);  // right and bottom edges count
    EXPECT_EQ(doc->findStateAt(151, 150), kNone);
    EXPECT_EQ(doc->findStateAt(-1, 0), kNone);
    doc->addShortcut(200, 200, a);
    // A shortcut's box also spans 100 pixels, so (300, 300) is its far corner while x = 199 misses
    // it.
    EXPECT_EQ(doc->findShortcutAt(300, 300), 0);
    EXPECT_EQ(doc->findShortcutAt(199, 250), kNone);
}

TEST(FsmDocument, PointHitTestTakesFirstWithinFivePixels) {
    auto doc = NewDocument();
    doc->addTransition(100, 100);  // points (100,100) and (200,100)
    doc->addTransition(103, 100);
    // (105, 95) is within 5 of both transitions' first points; the lower slot, transition 0, wins.
    FsmPointRef hit = doc->findTransitionPointAt(105, 95);
    EXPECT_EQ(hit.transition, 0);
    EXPECT_EQ(hit.index, 0);
    // (196, 104) is 4 off in each axis from (200, 100), the second point of transition 0.
    hit = doc->findTransitionPointAt(196, 104);
    EXPECT_EQ(hit.transition, 0);
    EXPECT_EQ(hit.index, 1);
    // At x = 106 the point (100, 100) is 6 away, so transition 0 is out of reach.
    EXPECT_FALSE(doc->findTransitionPointAt(106, 100).found() &&
                 doc->findTransitionPointAt(106, 100).transition == 0);
    // x = 107 is 4 from transition 1's first point at 103.
    EXPECT_EQ(doc->findTransitionPointAt(107, 100).transition, 1);
    // A y of 106 is 6 pixels off every point.
    EXPECT_FALSE(doc->findTransitionPointAt(150, 106).found());
}

TEST(FsmDocument, SegmentHitMeasuresTheDistanceToTheSegment) {
    struct Case {
        std::int32_t ax, ay, bx, by, px, py;
        bool hit;
    };
    const Case cases[] = {
        {0, 0, 100, 0, 50, 0, true},       // on a horizontal line
        {0, 0, 100, 0, 50, 4, true},       // four pixels off
        {0, 0, 100, 0, 50, 5, false},      // five pixels off
        {0, 0, 100, 100, 50, 50, true},    // on a diagonal
        {0, 0, 100, 100, 50, 45, true},    // 3.5 pixels from it
        {0, 0, 100, 100, 50, 35, false},   // 10.6 pixels from it
        {0, 0, 100, 100, 71, 100, false},  // 29 pixels beside the end: no longer a hit
        {0, 0, 0, 100, 0, 50, true},       // vertical lines can be clicked
        {0, 0, 0, 100, 3, 70, true},      {0, 0, 100, 100, 150, 150, false},  // beyond the end
        {0, 0, 100, 100, 102, 102, true},  // just beyond the end, within reach
    };
    // Each case gets a fresh document holding one transition whose second point is replaced, so
    // only that segment can be hit.
    for (const Case& c : cases) {
        auto doc = NewDocument();
        const std::int32_t t = doc->addTransition(c.ax, c.ay);
        doc->transitions[t].points[1].x = c.bx;
        doc->transitions[t].points[1].y = c.by;
        EXPECT_EQ(doc->findTransitionSegmentAt(c.px, c.py).found(), c.hit)
            << c.ax << "," << c.ay << " " << c.bx << "," << c.by << " at " << c.px << "," << c.py;
    }
}

TEST(FsmDocument, SegmentHitReturnsLastRecordedSegment) {
    auto doc = NewDocument();
    const std::int32_t t0 = doc->addTransition(0, 0);
    // Inserting after index 0 gives (0, 0) (50, 0) (100, 0); segment index 1 runs from point 1 to
    // point 2.
    doc->insertPoint(t0, 50, 0, 0);  // (0,0) (50,0) (100,0)
    FsmPointRef hit = doc->findTransitionSegmentAt(75, 0);
    EXPECT_EQ(hit.transition, t0);
    EXPECT_EQ(hit.index, 1);
    // Both segments reach x = 50, and the later one is the one returned.
    hit = doc->findTransitionSegmentAt(50, 0);  // the shared point: the later segment
    EXPECT_EQ(hit.index, 1);
    const std::int32_t t1 = doc->addTransition(0, 0);
    // The new transition overlaps segment 0 of the first, and the later transition is returned.
    EXPECT_EQ(doc->findTransitionSegmentAt(25, 0).transition, t1);
}

TEST(FsmDocument, MoveStateCarriesAttachedEnds) {
    auto doc = NewDocument();
    const std::int32_t a = NamedState(*doc, "A", 0, 0);
    const std::int32_t b = NamedState(*doc, "B", 300, 0);
    const std::int32_t out = Line(*doc, a, b);
    const std::int32_t in = Line(*doc, b, a);
    doc->startingState = b;
    // State a moves by (10, 20).
    doc->moveState(a, 10, 20);
    EXPECT_EQ(doc->states[a].x, 10);
    // Leaving a: point 0 moves; the end in the starting state b: it moves too,
    // because a line from here into the starting state moves as a pair.
    EXPECT_EQ(doc->transitions[out].points[0].x, 10);
    // The end in starting state b moves by the same (10, 20): 300 becomes 310 and 0 becomes 20.
    EXPECT_EQ(doc->transitions[out].points[1].x, 310);
    EXPECT_EQ(doc->transitions[out].points[1].y, 20);
    // Entering a (not the starting state): its last point moves.
    EXPECT_EQ(doc->transitions[in].points[1].x, 10);
    // The line's start at b stays where it was.
    EXPECT_EQ(doc->transitions[in].points[0].x, 300);
}

TEST(FsmDocument, MovingTheStartingStateLeavesLinesIntoItWhereTheyEnd) {
    auto doc = NewDocument();
    const std::int32_t a = NamedState(*doc, "A", 0, 0);
    const std::int32_t b = NamedState(*doc, "B", 300, 0);
    const std::int32_t into = Line(*doc, a, b);
    const std::int32_t outOf = Line(*doc, b, a);
    doc->startingState = b;
    doc->moveState(b, 400, 50);
    // A line into the starting state keeps both ends when that state moves.
    EXPECT_EQ(doc->transitions[into].points[1].x, 300);
    EXPECT_EQ(doc->transitions[into].points[0].x, 0);
    // The line leaving b has its first point moved to b's new corner, while its far end at a
    // stays.
    EXPECT_EQ(doc->transitions[outOf].points[0].x, 400);
    EXPECT_EQ(doc->transitions[outOf].points[0].y, 50);
    EXPECT_EQ(doc->transitions[outOf].points[1].x, 0);
}

TEST(FsmDocument, MoveShortcutCarriesItsEnds) {
    auto doc = NewDocument();
    const std::int32_t a = NamedState(*doc, "A", 0, 0);
    const std::int32_t b = NamedState(*doc, "B", 500, 0);
    const std::int32_t c = doc->addShortcut(200, 0, a);
    const std::int32_t into = Line(*doc, b, kNone);
    doc->transitions[into].toShortcut = c;
    doc->transitions[into].toName = a;
    const std::int32_t outOf = Line(*doc, kNone, b);
    doc->transitions[outOf].fromShortcut = c;
    doc->transitions[outOf].fromName = a;
    doc->startingState = b;
    // The shortcut moves by (10, 5).
    doc->moveShortcut(c, 210, 5);
    EXPECT_EQ(doc->shortcuts[c].x, 210);
    EXPECT_EQ(doc->transitions[into].points[1].x, 110);  // was (100,0), moved by (10,5)
    EXPECT_EQ(doc->transitions[into].points[1].y, 5);
    EXPECT_EQ(doc->transitions[into].points[0].x, 500);
    // From the shortcut into the starting state: both ends move.
    EXPECT_EQ(doc->transitions[outOf].points[0].x, 10);
    // The start moves 0 to 10 and the end in starting state b moves 500 to 510.
    EXPECT_EQ(doc->transitions[outOf].points[1].x, 510);
}

TEST(FsmDocument, LineBetweenTwoShortcutsOfOneStateMovesItsEndOnce) {
    auto doc = NewDocument();
    const std::int32_t a = NamedState(*doc, "A", 0, 0);
    const std::int32_t c1 = doc->addShortcut(100, 0, a);
    const std::int32_t c2 = doc->addShortcut(300, 0, a);
    const std::int32_t t = doc->addTransition(100, 0);
    doc->transitions[t].points[1].x = 300;
    doc->transitions[t].fromShortcut = c1;
    doc->transitions[t].toShortcut = c2;
    // Both ends belong to shortcuts of one state; moving c2 by 10 must move its end once, giving
    // 310 and not 320.
    doc->moveShortcut(c2, 310, 0);
    EXPECT_EQ(doc->transitions[t].points[1].x, 310);
}

TEST(FsmDocument, InsertPointKeepsOrderAndRefusesANinth) {
    auto doc = NewDocument();
    const std::int32_t t = doc->addTransition(0, 0);  // (0,0) (100,0)
    // The last argument is the index of the point the new one follows.
    ASSERT_TRUE(doc->insertPoint(t, 50, 7, 0));
    ASSERT_EQ(doc->countPoints(t), 3);
    const FsmPoint* p = doc->transitions[t].points;
    EXPECT_EQ(p[0].x, 0);
    EXPECT_EQ(p[1].x, 50);
    EXPECT_EQ(p[1].y, 7);
    EXPECT_EQ(p[2].x, 100);
    // Inserting after the last point makes the new point the end: 0, 50, 100, then 200.
    ASSERT_TRUE(doc->insertPoint(t, 200, 0, 2));  // after the last: the new end
    EXPECT_EQ(p[3].x, 200);
    while (doc->countPoints(t) < kMaxPoints) ASSERT_TRUE(doc->insertPoint(t, 1, 1, 0));
    FsmTransition before = doc->transitions[t];
    EXPECT_FALSE(doc->insertPoint(t, 9, 9, 0));
    // A refused insert leaves every point as it was.
    EXPECT_EQ(std::memcmp(&before.points, &doc->transitions[t].points, sizeof before.points), 0);
    // A fresh transition has points 0 and 1, so index 5 is not one of its points.
    EXPECT_FALSE(doc->insertPoint(doc->addTransition(0, 0), 1, 1, 5));  // not one of its points
}

TEST(FsmDocument, DeleteStateFreesItsLinesAndShortcuts) {
    auto doc = NewDocument();
    const std::int32_t a = NamedState(*doc, "A", 0, 0);
    const std::int32_t b = NamedState(*doc, "B", 300, 0);
    const std::int32_t c = NamedState(*doc, "C", 600, 0);
    const std::int32_t ab = Line(*doc, a, b);
    const std::int32_t bc = Line(*doc, b, c);
    const std::int32_t shortcutOfB = doc->addShortcut(800, 0, b);
    const std::int32_t shortcutOfC = doc->addShortcut(900, 0, c);
    const std::int32_t viaShortcut = Line(*doc, a, kNone);
    doc->transitions[viaShortcut].toShortcut = shortcutOfB;
    const std::int32_t keptViaShortcut = Line(*doc, a, kNone);
    doc->transitions[keptViaShortcut].toShortcut = shortcutOfC;
    doc->startingState = b;
    doc->selectedState = b;
    doc->selectedShortcut = shortcutOfB;
    doc->selectedTransition = bc;

    // Removing b takes the lines to and from it, its shortcut, the line into that shortcut, and
    // clears the starting state and every selection that pointed at any of them.
    doc->deleteState(b);
    EXPECT_FALSE(doc->states[b].inUse);
    EXPECT_FALSE(doc->transitions[ab].inUse);
    EXPECT_FALSE(doc->transitions[bc].inUse);
    EXPECT_FALSE(doc->shortcuts[shortcutOfB].inUse);
    EXPECT_FALSE(doc->transitions[viaShortcut].inUse);
    // The shortcut of c and the line into it survive.
    EXPECT_TRUE(doc->shortcuts[shortcutOfC].inUse);
    EXPECT_TRUE(doc->transitions[keptViaShortcut].inUse);
    EXPECT_EQ(doc->numStates, 2u);
    // Of four lines only the one into c's shortcut remains.
    EXPECT_EQ(doc->numTransitions, 1u);
    EXPECT_EQ(doc->numShortcuts, 1u);
    EXPECT_EQ(doc->startingState, kNone);
    EXPECT_EQ(doc->selectedState, kNone);
    EXPECT_EQ(doc->selectedShortcut, kNone);
    EXPECT_EQ(doc->selectedTransition, kNone);
}

TEST(FsmDocument, OperationsReachStatesBehindAFreedSlot) {
    auto doc = NewDocument();
    const std::int32_t first = doc->addState(0, 0);
    doc->addState(200, 0);
    const std::int32_t third = doc->addState(415, 9);
    // Slot 0 is freed, so later operations must look past the gap.
    doc->deleteState(first);
    doc->shiftAll(10, 0);
    EXPECT_EQ(doc->states[third].x, 425);
    doc->snapToGrid();
    // 415 shifted by 10 is 425, which snaps to 420, and y 9 snaps to 0.
    EXPECT_EQ(doc->states[third].x, 420);
    EXPECT_EQ(doc->states[third].y, 0);
    // The snapped box spans 420 to 520, so (430, 10) hits it.
    EXPECT_EQ(doc->findStateAt(430, 10), third);
}

TEST(FsmDocument, ShiftAllMovesEverythingInUseOnly) {
    auto doc = NewDocument();
    const std::int32_t s = doc->addState(10, 10);
    doc->addShortcut(20, 20, s);
    const std::int32_t t = doc->addTransition(30, 30);
    doc->setModified(false);
    doc->shiftAll(-5, 25);
    EXPECT_EQ(doc->states[s].x, 5);
    EXPECT_EQ(doc->states[s].y, 35);
    EXPECT_EQ(doc->shortcuts[0].x, 15);
    // The transition's second point starts at (130, 30) and shifts by -5 to 125.
    EXPECT_EQ(doc->transitions[t].points[1].x, 125);
    EXPECT_EQ(doc->transitions[t].points[2].x, 0);  // free point untouched
    EXPECT_EQ(doc->states[1].x, 5);                 // free slot untouched
    EXPECT_FALSE(doc->modified());                  // scrolling is not an edit
}

// The expected values fit adding 10, dividing by 20 with truncation toward zero and multiplying
// back: -35 gives -25 / 20 = -1, so -20, and 10 gives 20 / 20 = 1, so 20.
TEST(FsmDocument, SnapToGridExamples) {
    struct Case {
        std::int32_t x, y, snappedX, snappedY;
    };
    const Case cases[] = {
        {15, 9, 20, 0}, {-15, 25, 0, 20}, {10, 30, 20, 40}, {-35, -5, -20, 0}, {40, 19, 40, 20},
    };
    for (const Case& c : cases) {
        auto doc = NewDocument();
        const std::int32_t s = NamedState(*doc, "A", c.x, c.y);
        const std::int32_t other = NamedState(*doc, "B", 400, 400);
        const std::int32_t t = Line(*doc, s, other);
        const std::int32_t back = Line(*doc, other, s);
        doc->snapToGrid();
        EXPECT_EQ(doc->states[s].x, c.snappedX) << c.x << "," << c.y;
        EXPECT_EQ(doc->states[s].y, c.snappedY) << c.x << "," << c.y;
        // The attached ends follow the snapped state, while the end at 400, already a multiple of
        // 20, stays.
        EXPECT_EQ(doc->transitions[t].points[0].x, c.snappedX);
        EXPECT_EQ(doc->transitions[t].points[0].y, c.snappedY);
        EXPECT_EQ(doc->transitions[back].points[1].x, c.snappedX);
        EXPECT_EQ(doc->transitions[t].points[1].x, 400);
    }
}

TEST(FsmDocument, SnapToGridLeavesShortcutsAndMiddlePoints) {
    auto doc = NewDocument();
    const std::int32_t s = NamedState(*doc, "A", 15, 15);
    doc->addShortcut(33, 33, s);
    const std::int32_t t = Line(*doc, s, kNone);
    doc->insertPoint(t, 57, 57, 0);
    doc->snapToGrid();
    EXPECT_EQ(doc->shortcuts[0].x, 33);
    EXPECT_EQ(doc->transitions[t].points[1].x, 57);
    // Only the end attached to the state moves, 15 to 20.
    EXPECT_EQ(doc->transitions[t].points[0].x, 20);
}

TEST(FsmDocument, CopyAttributesKeepsPositionAndDropsStartingMark) {
    FsmState from, to;
    CopyName(from.name, "Jab");
    from.rotation = 3;
    from.flags = kStartingStateFlag;
    from.x = 1;
    to.inUse = 1;
    to.x = 77;
    // Everything but the position and inUse comes from the source, and the starting-state flag is
    // cleared.
    FsmDocument::copyAttributes(to, from);
    EXPECT_STREQ(to.name, "Jab");
    EXPECT_EQ(to.rotation, 3.0f);
    EXPECT_EQ(to.x, 77);
    EXPECT_EQ(to.inUse, 1);
    EXPECT_EQ(to.flags, 0u);
}

TEST(FsmDocument, RedrawHookFollowsOperationsThatRedraw) {
    auto doc = NewDocument();
    int redraws = 0;
    doc->redraw = [&] { ++redraws; };
    const std::int32_t s = doc->addState(0, 0);
    const std::int32_t t = doc->addTransition(0, 0);
    doc->moveState(s, 5, 5);
    doc->movePoint(t, 1, 9, 9);
    doc->insertPoint(t, 3, 3, 0);
    // After five calls the count is 3.
    EXPECT_EQ(redraws, 3);
    doc->shiftAll(1, 1);
    doc->snapToGrid();
    // shiftAll and snapToGrid do not call the hook.
    EXPECT_EQ(redraws, 3);
}

TEST(FsmDocument, NewAndCopiedStatesGetNamesNoOtherStateHas) {
    auto doc = NewDocument();
    // New states are named State plus the next free number.
    const std::int32_t a = doc->createState(0, 0);
    const std::int32_t b = doc->createState(0, 0);
    EXPECT_STREQ(doc->states[a].name, "State1");
    EXPECT_STREQ(doc->states[b].name, "State2");
    CopyName(doc->states[a].name, "Punch");
    // The duplicate index collapses, so one copy is made, offset by (10, 10).
    const std::vector<std::int32_t> copies = doc->duplicateStates({a, a}, 10, 10);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_STREQ(doc->states[copies[0]].name, "Punch2");
    // The trailing number of "Punch2" counts up instead of being extended: its copy becomes
    // "Punch3".
    EXPECT_STREQ(doc->states[doc->duplicateStates({copies[0]}, 0, 0)[0]].name, "Punch3");
    EXPECT_TRUE(doc->nameTaken("PUNCH"));
    // nameTaken ignores case and can leave one slot out of the check.
    EXPECT_FALSE(doc->nameTaken("Punch", a));
    // A 63-character stem still leaves room for the number.
    const std::string longName(63, 'x');
    CopyName(doc->states[b].name, longName.c_str());
    const std::int32_t c = doc->duplicateStates({b}, 0, 0)[0];
    // The stem is shortened so the number fits within 63 characters.
    EXPECT_EQ(std::strlen(doc->states[c].name), 63u);
    EXPECT_FALSE(NamesEqualIgnoringCase(doc->states[c].name, longName.c_str()));
}

TEST(FsmDocument, MakeNamesUniqueRenamesBlanksAndLaterClashes) {
    auto doc = NewDocument();
    NamedState(*doc, "Jab", 0, 0);
    NamedState(*doc, "JAB", 0, 0);
    NamedState(*doc, "", 0, 0);
    NamedState(*doc, "Kick", 0, 0);
    // Two renames: the later "JAB", which clashes with "Jab" when case is ignored, and the blank
    // name.
    EXPECT_EQ(doc->makeNamesUnique(), 2);
    EXPECT_STREQ(doc->states[0].name, "Jab");
    EXPECT_STREQ(doc->states[1].name, "JAB2");
    EXPECT_STREQ(doc->states[2].name, "State1");
    EXPECT_STREQ(doc->states[3].name, "Kick");
    // Once every name is unique, nothing is renamed.
    EXPECT_EQ(doc->makeNamesUnique(), 0);
}

TEST(FsmDocument, DeleteSelectionTakesAttachedLinesAndOnlyBendPoints) {
    auto doc = NewDocument();
    const std::int32_t a = NamedState(*doc, "A", 0, 0);
    const std::int32_t b = NamedState(*doc, "B", 300, 0);
    const std::int32_t c = doc->addShortcut(0, 300, b);
    const std::int32_t ab = Line(*doc, a, b);
    const std::int32_t viaShortcut = doc->addTransition(0, 0);
    doc->transitions[viaShortcut].toShortcut = c;
    const std::int32_t free = doc->addTransition(900, 900);
    doc->selectState(b);
    // selectionDeletion lists what deleteSelection would remove: the state, its shortcut, and the
    // lines attached to either, in slot order.
    const FsmDeletion d = doc->selectionDeletion();
    EXPECT_EQ(d.states, std::vector<std::int32_t>{b});
    EXPECT_EQ(d.shortcuts, std::vector<std::int32_t>{c});
    EXPECT_EQ(d.transitions, (std::vector<std::int32_t>{ab, viaShortcut}));
    doc->insertPoint(free, 950, 950, 0);
    // Selecting an end point lists the whole line.
    doc->selectPoint(free, 0);  // an end: the whole line is what goes
    EXPECT_EQ(doc->selectionDeletion().transitions, std::vector<std::int32_t>{free});
    doc->selectPoint(free, 1);
    doc->deleteSelection();
    // Deleting a middle point removes only that point: three become two.
    EXPECT_EQ(doc->countPoints(free), 2);
    EXPECT_TRUE(doc->validState(b));
    doc->selectState(b);
    doc->deleteSelection();
    EXPECT_FALSE(doc->validState(b));
    EXPECT_FALSE(doc->validShortcut(c));
    // Deleting b removes ab and the line into c's shortcut, leaving only the free line.
    EXPECT_EQ(doc->numTransitions, 1u);
}

TEST(FsmDocument, MoveSegmentNeverMovesAnAttachedEnd) {
    auto doc = NewDocument();
    const std::int32_t a = NamedState(*doc, "A", 0, 0);
    const std::int32_t t = Line(*doc, a, kNone);  // (0,0) attached, (100,0) free
    doc->insertPoint(t, 50, 0, 0);
    // Segment 0 starts at the attached end, so only point 1 moves by 30.
    doc->moveSegment(t, 0, 0, 30);
    EXPECT_EQ(doc->transitions[t].points[0].y, 0);
    EXPECT_EQ(doc->transitions[t].points[1].y, 30);
    // Segment 1 ends at the free end, so both points move by 10: 30 to 40 and 0 to 10.
    doc->moveSegment(t, 1, 0, 10);
    EXPECT_EQ(doc->transitions[t].points[1].y, 40);
    EXPECT_EQ(doc->transitions[t].points[2].y, 10);  // free end moves along
}

TEST(FsmDocument, ReplacedJointsKeepEachStateOnItsJointByName) {
    auto doc = NewDocument();
    const char* before[] = {"Hips", "Spine", "RightFist"};
    doc->setJointNames(before, 3);
    const std::int32_t punch = NamedState(*doc, "Punch", 0, 0);
    doc->states[punch].moveType = 1;
    doc->states[punch].attackingJoint = 2;
    const std::int32_t elbow = NamedState(*doc, "Elbow", 0, 0);
    doc->states[elbow].moveType = 1;
    doc->states[elbow].attackingJoint = 1;
    const std::int32_t walk = NamedState(*doc, "Walk", 0, 0);
    doc->states[walk].attackingJoint = 1;  // not an attack: not listed
    // Hit joints follow their names as well; a lost one is listed and dropped.
    FsmMoveRules& hits = doc->states[punch].rules;
    hits.numHitJoints = 2;
    hits.hitJoints[0] = 1;  // Spine: lost
    hits.hitJoints[1] = 0;  // Hips
    hits.numHitBoxes = 2;
    hits.hitBoxes[0].joint = 1;  // Spine: lost
    hits.hitBoxes[1].joint = 0;
    doc->character.numHurtBoxes = 2;
    doc->character.hurtBoxes[0].joint = 0;
    doc->character.hurtBoxes[1].joint = 1;
    const char* after[] = {"rightfist", "Hips"};
    // Punch and Elbow are listed because each refers to the lost Spine, as a hit joint or as the
    // attacking joint; Walk is not an attack, so it is left out.
    EXPECT_EQ(doc->statesLosingJoint(after, 2), (std::vector<std::int32_t>{punch, elbow}));
    // Names are matched without regard to case: RightFist moves from 2 to 0 and Hips from 0 to 1.
    doc->replaceJointNames(after, 2);
    EXPECT_EQ(doc->numJoints, 2);
    EXPECT_EQ(doc->states[punch].attackingJoint, 0);
    ASSERT_EQ(doc->states[punch].rules.numHitJoints, 1);
    EXPECT_EQ(doc->states[punch].rules.hitJoints[0], 1);
    ASSERT_EQ(doc->states[punch].rules.numHitBoxes, 1);
    EXPECT_EQ(doc->states[punch].rules.hitBoxes[0].joint, 1);
    ASSERT_EQ(doc->character.numHurtBoxes, 1);
    // The hurt box on Spine is dropped and the Hips box is renumbered to 1.
    EXPECT_EQ(doc->character.hurtBoxes[0].joint, 1);
    EXPECT_EQ(doc->states[elbow].attackingJoint, kNoJoint);
    // Walk still loses its joint reference even though it was not listed.
    EXPECT_EQ(doc->states[walk].attackingJoint, kNoJoint);
}
