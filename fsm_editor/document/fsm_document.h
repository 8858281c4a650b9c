// The editor's document: the engine's move graph plus the selection, the
// operations the window performs on them, a redraw hook and the modified
// mark. No toolkit types appear here.
//
// References between records and the selections are slot indices, kNone
// when they refer to nothing (see formats/fsm/fsm_graph.h).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "formats/fsm/fsm_file.h"
#include "formats/fsm/fsm_graph.h"
#include "formats/fsm/fsm_validate.h"
#include "formats/fsm/fsm_values.h"

namespace movegraph {

// The editor edits the engine's graph: its records, constants, file, value
// lists and checks read unqualified in the editor's code.
using namespace zelvans::fsm;

// A point of a transition: the transition slot and the point index.
struct FsmPointRef {
    std::int32_t transition = kNone;
    int index = 0;
    bool found() const { return transition != kNone; }
};

// What a deletion of the selection would take: the records selected and the
// lines that go with them because an end of theirs goes.
struct FsmDeletion {
    std::vector<std::int32_t> states;
    std::vector<std::int32_t> shortcuts;
    std::vector<std::int32_t> transitions;  // selected lines and the lines taken along
    FsmPointRef point;                      // a bend point, when that is what is selected
    bool empty() const {
        return states.empty() && shortcuts.empty() && transitions.empty() && !point.found();
    }
};

// The graph and the selection, copyable as a whole: undo keeps these.
struct FsmDocumentData : FsmGraph {
    // The last item clicked of each kind; it is also marked in the sets below.
    std::int32_t selectedState = kNone;
    std::int32_t selectedShortcut = kNone;
    std::int32_t selectedTransition = kNone;
    // Everything selected: any number of states, shortcuts and lines, or a
    // single bend point of a line.
    std::uint8_t stateSelected[kMaxStates] = {};
    std::uint8_t shortcutSelected[kMaxShortcuts] = {};
    std::uint8_t transitionSelected[kMaxTransitions] = {};
    FsmPointRef selectedPoint;
};

// Points every joint the rules name (hit joints, hit boxes, hurt boxes)
// through `map`: old index to new, or kNone to drop the entry.
using JointMap = std::function<std::int32_t(std::uint8_t joint)>;
void RemapRuleJoints(FsmMoveRules& rules, const JointMap& map);
void RemapRuleJoints(FsmCharacterRules& rules, const JointMap& map);
// Distance from (px, py) to the segment from (ax, ay) to (bx, by).
double DistanceToSegment(double ax, double ay, double bx, double by, double px, double py);

class FsmDocument : public FsmDocumentData {
public:
    FsmDocument();
    FsmDocument(const FsmDocument&) = delete;
    FsmDocument& operator=(const FsmDocument&) = delete;

    // Replaces every record and the selection (undo and redo); the redraw
    // hook and the modified mark stay.
    void restore(const FsmDocumentData& data) { static_cast<FsmDocumentData&>(*this) = data; }
    const FsmDocumentData& data() const { return *this; }

    // Called by the operations that redraw the canvas; may be empty.
    std::function<void()> redraw;

    // The graph's building steps, counted as changes of the document.
    std::int32_t addState(std::int32_t x, std::int32_t y);
    // addState with a name no other state has: "State1", "State2", ...
    std::int32_t createState(std::int32_t x, std::int32_t y);
    std::int32_t addShortcut(std::int32_t x, std::int32_t y, std::int32_t target);
    std::int32_t addTransition(std::int32_t x, std::int32_t y);
    void setJointNames(const char* const* names, int count);

    // Frees the state and every transition attached directly to it; the
    // shortcuts standing for it go too, with the transitions attached to them,
    // so no record keeps referring to the freed slot. Clears the selections
    // and the starting state that referred to anything freed.
    void deleteState(std::int32_t state);
    // Frees a shortcut with the lines attached to it.
    void deleteShortcut(std::int32_t shortcut);
    void deleteTransition(std::int32_t transition);
    // Removes a bend point (never an end); false when there is none there.
    bool deletePoint(std::int32_t transition, int index);
    // What deleteSelection would remove, without removing it.
    FsmDeletion selectionDeletion() const;
    // Deletes the selected bend point, or else every selected state,
    // shortcut and line with the lines attached to them.
    void deleteSelection();

    // Selection. `add` keeps what is selected already.
    void clearSelection();
    void selectState(std::int32_t state, bool add = false);
    void selectShortcut(std::int32_t shortcut, bool add = false);
    void selectTransition(std::int32_t transition, bool add = false);
    void selectPoint(std::int32_t transition, int index);
    // Ctrl+click: selects the item when it is not selected, else unselects it.
    void toggleState(std::int32_t state);
    void toggleShortcut(std::int32_t shortcut);
    void toggleTransition(std::int32_t transition);
    bool hasSelection() const;
    // Adds every state, shortcut and line lying wholly inside the rectangle.
    void selectInside(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
    std::vector<std::int32_t> selectedStates() const;

    // Hit tests; kNone / not found when nothing is hit.
    std::int32_t findStateAt(std::int32_t px, std::int32_t py) const;
    std::int32_t findShortcutAt(std::int32_t px, std::int32_t py) const;
    // A point within `reach` pixels along each axis.
    FsmPointRef findTransitionPointAt(std::int32_t px, std::int32_t py, std::int32_t reach = 5) const;
    // The segment nearest to the point, within `reach` pixels of it. The
    // index is that of the first point of the hit segment.
    FsmPointRef findTransitionSegmentAt(std::int32_t px, std::int32_t py, double reach = 4.0) const;

    void moveState(std::int32_t state, std::int32_t x, std::int32_t y);
    void moveShortcut(std::int32_t shortcut, std::int32_t x, std::int32_t y);
    void movePoint(std::int32_t transition, int index, std::int32_t x, std::int32_t y);
    // Moves the points of segment `index` (points index and index + 1) by
    // (dx, dy), except an end that is attached to a box.
    void moveSegment(std::int32_t transition, int index, std::int32_t dx, std::int32_t dy);
    // Moves every selected state and shortcut with their attached ends, and
    // the bend points of selected lines.
    void moveSelection(std::int32_t dx, std::int32_t dy);
    // Inserts (x, y) after point `index`; false (nothing changes) when the
    // line already has 8 points or the index is not one of its points.
    bool insertPoint(std::int32_t transition, std::int32_t x, std::int32_t y, int index);
    // Moves everything; does not redraw and does not count as a change of the
    // document.
    void shiftAll(std::int32_t dx, std::int32_t dy);
    // Moves every state onto the 20-pixel grid, with the line ends of states
    // of the same name. The caller redraws.
    void snapToGrid();

    // Names. A name is taken when another live state has it (ASCII case
    // ignored, as the file compares); `except` is left out of the search.
    bool nameTaken(const char* name, std::int32_t except = kNone) const;
    // `base` (trailing digits removed) followed by the first number from
    // `first` on that makes a free name of at most 63 characters.
    void freeName(const char* base, int first, char (&out)[kNameSize]) const;
    // Renames states without a name or with the name of an earlier state, so
    // that the file can link every line end by name. Returns how many.
    int makeNamesUnique();

    // Attacking states whose joint has no namesake among the new names.
    std::vector<std::int32_t> statesLosingJoint(const char* const* names, int count) const;
    // setJointNames, then points each state's attacking joint at the joint of
    // the same name; a joint without a namesake becomes kNoJoint.
    void replaceJointNames(const char* const* names, int count);

    // Copies the states (slots of this document) with their attributes and
    // the lines running directly between them, offset by (dx, dy). Every copy
    // gets a free name. Returns the new state slots, in the order given; the
    // copies become the selection.
    std::vector<std::int32_t> duplicateStates(const std::vector<std::int32_t>& states, std::int32_t dx,
                                              std::int32_t dy);

    // Copies every attribute from name through flags, except the starting
    // mark: a copy never becomes a second starting state.
    static void copyAttributes(FsmState& to, const FsmState& from);

    // Whether the document changed since it was created, loaded or saved.
    bool modified() const { return modified_; }
    void setModified(bool modified) { modified_ = modified; }

private:
    void changed();
    void requestRedraw() const;
    void freeTransition(std::int32_t t);
    void freeShortcut(std::int32_t c);
    bool boxContains(std::int32_t x, std::int32_t y, std::int32_t px, std::int32_t py) const;
    bool attachedToAny(std::int32_t t, const std::vector<std::int32_t>& states,
                       const std::vector<std::int32_t>& shortcuts) const;

    bool modified_ = false;
};

}  // namespace movegraph
