// The edit session of the window: every change to the document as one undo
// entry, and the edit commands of the menus (copy, paste, delete, create,
// grid, joints, the property dialogs) and of the timeline.
#include <QCursor>
#include <QDir>
#include <QMessageBox>
#include <QUndoStack>

#include "document/fsm_clipboard.h"
#include "document/fsm_strings.h"
#include "import/joint_import.h"
#include "ui/canvas.h"
#include "ui/character_dialog.h"
#include "ui/main_window.h"
#include "ui/preview_panel.h"
#include "ui/state_dialog.h"
#include "ui/timeline.h"
#include "ui/transition_dialog.h"
#include "ui/window_parts.h"

namespace movegraph {

// ---------------------------------------------------------------- undo

void MainWindow::edit(const QString& name, const std::function<void()>& change) {
    // The whole document's data is copied before the change runs, so the undo entry can restore it
    // whatever the change touched.
    auto before = std::make_unique<FsmDocumentData>(document_->data());
    change();
    // When SameText finds nothing changed (for example a create that hit its limit and returned
    // kNone), no undo entry is pushed, but the views are still refreshed.
    if (SameText(*before, *document_)) {
        documentChanged();
        return;
    }
    undo_->push(new SnapshotCommand(*document_, name, std::move(before), [this] { documentChanged(); }));
    // Runs after the push, so setModified reads the stack's clean state including the new entry.
    documentChanged();
}

void MainWindow::beginGesture() {
    // The snapshot taken when a drag begins; endGesture turns everything changed in between into a
    // single undo entry rather than one per mouse move.
    gestureStart_ = std::make_unique<FsmDocumentData>(document_->data());
}

void MainWindow::endGesture(const QString& name) {
    // Moving the snapshot out leaves gestureStart_ empty, so a second endGesture, or one with no
    // beginGesture, does nothing.
    if (!gestureStart_) return;
    auto before = std::move(gestureStart_);
    if (SameText(*before, *document_)) {
        // A click changes the selection only; that is no entry of its own.
        documentChanged();
        return;
    }
    undo_->push(new SnapshotCommand(*document_, name, std::move(before), [this] { documentChanged(); }));
    documentChanged();
}

void MainWindow::documentChanged() {
    refreshInspector(true);
    // The modified mark follows the undo stack: undoing back to the clean index clears it.
    document_->setModified(!undo_->isClean());
    updateTitle();
    syncScrollBars();
    redraw();
    refreshProblems();
}

// ---------------------------------------------------------------- commands

QPoint MainWindow::placeForNew(std::int32_t inset, bool line) const {
    // Starts from the last click, else the view's centre, moved up and left by inset. For example,
    // an inset of 40 and a click at (200,150) give a corner at (160,110).
    return freeCorner((hasLastClick_ ? lastClick_ : canvas_->visibleCentre()) - QPoint(inset, inset), line);
}

QPoint MainWindow::freeCorner(QPoint p, bool line) const {
    // Never on top of something already there.
    const FsmDocument& doc = *document_;
    // Tries at most kMaxStates + kMaxShortcuts spots, each 20 further down and right. A spot is
    // taken when an item lies less than 10 from it on both axes.
    for (int tries = 0; tries < kMaxStates + kMaxShortcuts; ++tries) {
        bool taken = false;
        for (std::int32_t s = 0; s < kMaxStates && !taken; ++s) {
            taken = doc.validState(s) && std::abs(doc.states[s].x - p.x()) < 10 &&
                    std::abs(doc.states[s].y - p.y()) < 10;
        }
        for (std::int32_t c = 0; c < kMaxShortcuts && !taken; ++c) {
            taken = doc.validShortcut(c) && std::abs(doc.shortcuts[c].x - p.x()) < 10 &&
                    std::abs(doc.shortcuts[c].y - p.y()) < 10;
        }
        // A transition's first point counts only when placing a line, so a new box may sit on the
        // end of a line.
        for (std::int32_t t = 0; t < kMaxTransitions && !taken && line; ++t) {
            taken = doc.validTransition(t) && std::abs(doc.transitions[t].points[0].x - p.x()) < 10 &&
                    std::abs(doc.transitions[t].points[0].y - p.y()) < 10;
        }
        if (!taken) break;
        p += QPoint(20, 20);
    }
    return p;
}

void MainWindow::copyState() {
    // A snapshot, so the copies paste into this document or into the next one opened.
    clipboard_ = CopySelectedStates(*document_);
    // Records which open document the copy came from; pasteState compares this with
    // documentNumber_.
    clipboard_.document = documentNumber_;
    // Resetting the count makes the first paste of a new copy land one step of 30 from the
    // originals.
    pasteCount_ = 0;
}

void MainWindow::pasteState() {
    FsmDocument& doc = *document_;
    // Within its own document a copy pastes the states as they are now (edited
    // or deleted since Copy); in another document, as they were.
    if (!clipboard_.empty() && clipboard_.document == documentNumber_)
        clipboard_.source = std::make_shared<FsmDocumentData>(doc.data());
    // Keeps only the copied states still in use in the source. States deleted since Copy drop out,
    // and if none remain nothing is pasted.
    std::vector<std::int32_t> live;
    for (std::int32_t s : clipboard_.states) {
        if (!clipboard_.empty() && clipboard_.source->states[s].inUse) live.push_back(s);
    }
    if (live.empty()) return;
    // The pruned list replaces the clipboard's list, so later pastes skip the deleted states as
    // well.
    clipboard_.states = live;
    // The first copied state anchors the move: every copy is shifted by at minus first's position.
    const FsmState& first = clipboard_.source->states[clipboard_.states.front()];
    // The copies keep their layout; they land under the cursor when it is on
    // the canvas, else beside the originals, further with each paste; never
    // on a box already there.
    ++pasteCount_;
    // Example: an original at (100,40) pastes to (130,70), then to (160,100) on the next paste.
    QPoint at(first.x + 30 * pasteCount_, first.y + 30 * pasteCount_);
    const QPoint cursor = canvas_->mapFromGlobal(QCursor::pos());
    // The cursor, mapped from screen to canvas, wins over the offset only while it lies inside the
    // canvas.
    if (canvas_->rect().contains(cursor)) at = canvas_->toDocument(cursor);
    at = freeCorner(at);
    std::vector<std::int32_t> copies;
    const int wanted = int(clipboard_.states.size());
    // %n becomes the number of states asked for, even when fewer fit.
    edit(QString(text::kUndoPaste).replace("%n", QString::number(wanted)),
         [&] { copies = PasteStates(doc, clipboard_, at.x() - first.x, at.y() - first.y); });
    // Fewer indices come back than were asked for when the document cannot take them all; the
    // status then shows both counts.
    if (int(copies.size()) < wanted) {
        showStatus(QString(text::kStatusPasteLimit).arg(copies.size()).arg(wanted));
    } else {
        // copies is not empty here, since wanted is at least one and copies holds no fewer.
        showStatus(QString(text::kStatusSelectedState).arg(Name(doc.states[copies.front()].name)));
    }
}

QString MainWindow::deletionText(const FsmDeletion& d) const {
    const FsmDocument& doc = *document_;
    // A deletion that found a point gets its own fixed undo text.
    if (d.point.found()) return text::kUndoDeletePoint;
    QStringList items;
    for (std::int32_t s : d.states) items << Name(doc.states[s].name);
    for (std::int32_t c : d.shortcuts) items << QString("[%1]").arg(Name(doc.shortcutTargetName(c)));
    QStringList lines;
    for (std::int32_t t : d.transitions) {
        const FsmTransition& tr = doc.transitions[t];
        // Each end is named by its shortcut's target when attached to a shortcut, else by its
        // state; an empty name shows as "?".
        const char* from = doc.validShortcut(tr.fromShortcut) ? doc.shortcutTargetName(tr.fromShortcut)
                                                              : doc.stateName(tr.fromState);
        const char* to = doc.validShortcut(tr.toShortcut) ? doc.shortcutTargetName(tr.toShortcut)
                                                          : doc.stateName(tr.toState);
        lines << QString("%1 -> %2").arg(*from ? Name(from) : "?", *to ? Name(to) : "?");
    }
    // The text covers only lines, only boxes, or both; the mixed form also puts the number of
    // lines in place of %n.
    if (items.isEmpty()) return QString(text::kUndoDelete).arg(lines.join(", "));
    if (lines.isEmpty()) return QString(text::kUndoDelete).arg(items.join(", "));
    return QString(text::kUndoDeleteLines)
        .arg(items.join(", "), lines.join(", "))
        .replace("%n", QString::number(lines.size()));
}

void MainWindow::deleteState() {
    FsmDocument& doc = *document_;
    const FsmDeletion d = doc.selectionDeletion();
    if (d.empty()) {
        showStatus(text::kStatusNothingSelected);
        return;
    }
    // The text is built before the deletion, while the items it names still exist.
    const QString name = deletionText(d);
    edit(name, [&] { doc.deleteSelection(); });
    // Drag state is cleared because the dragged item may no longer exist.
    drag_ = Drag::None;
    draggedTransition_ = draggedState_ = draggedShortcut_ = kNone;
    showStatus(QString(text::kStatusDeleted).arg(name));
}

void MainWindow::selectAll() {
    // The full int32 range as the rectangle selects every item wherever it lies.
    document_->selectInside(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
    redraw();
}

void MainWindow::createState() {
    // The box is centred where the designer clicked (or on the view).
    const QPoint c = placeForNew(document_->stateBoxSize / 2, false);
    std::int32_t created = kNone;
    edit(text::kUndoNewState, [&] {
        created = document_->createState(c.x(), c.y());
        if (created != kNone) document_->selectState(created);
    });
    // created stays kNone when the document is full, and this is reported as the state limit.
    showStatus(created != kNone ? text::kStatusStateCreated : text::kStatusStateLimit);
}

void MainWindow::createTransition() {
    // With inset 0 and line true, the line's first point goes at the place itself, kept off other
    // boxes and off other lines' first points.
    const QPoint c = placeForNew(0, true);
    std::int32_t created = kNone;
    edit(text::kUndoNewTransition, [&] {
        created = document_->addTransition(c.x(), c.y());
        if (created == kNone) return;
        // A commanded line fires anywhere in the move until told otherwise.
        document_->transitions[created].activeTimePercentage = 100;
        document_->selectTransition(created);
    });
    showStatus(created != kNone ? text::kStatusTransitionCreated : text::kStatusTransitionLimit);
}

void MainWindow::createShortcut() {
    FsmDocument& doc = *document_;
    // A shortcut needs a selected state as its target; without one, nothing is created and no undo
    // entry is made.
    if (!doc.validState(doc.selectedState)) {
        showStatus(text::kStatusNoStateSelected);
        return;
    }
    const QPoint c = placeForNew(doc.stateBoxSize / 2, false);
    std::int32_t created = kNone;
    edit(text::kUndoNewShortcut, [&] {
        created = doc.addShortcut(c.x(), c.y(), doc.selectedState);
        if (created != kNone) doc.selectShortcut(created);
    });
    showStatus(created != kNone ? text::kStatusStateCreated : text::kStatusShortcutLimit);
}

void MainWindow::lockIntoGrids() {
    edit(text::kUndoLockIntoGrids, [&] { document_->snapToGrid(); });
}

void MainWindow::importJoints() {
    const QString path =
        hooks_.chooseOpenFile(this, QDir::currentPath(), Filters(text::kZvmFilter), text::kZvmFilter);
    if (path.isEmpty()) return;
    std::vector<std::string> names;
    if (!ReadJointNames(Native(path).c_str(), names)) {
        // Reported rather than wiping the joint names the states refer to.
        message(text::kWarningCaption, QString(text::kImportFailed).arg(path), QMessageBox::Warning);
        return;
    }
    // These pointers stay valid while names lives, across both statesLosingJoint and the edit
    // below.
    std::vector<const char*> pointers;
    for (const std::string& n : names) pointers.push_back(n.c_str());
    FsmDocument& doc = *document_;
    const std::vector<std::int32_t> lost = doc.statesLosingJoint(pointers.data(), int(pointers.size()));
    // States whose attacking joint would vanish are listed with that joint's name. Any answer but
    // Yes leaves the document unchanged.
    if (!lost.empty()) {
        QStringList list;
        for (std::int32_t s : lost) {
            list << QString("%1 (%2)").arg(Name(doc.states[s].name),
                                           Name(doc.jointNames[doc.states[s].attackingJoint]));
        }
        if (message(text::kWarningCaption, QString(text::kJointsLost).arg(list.join("\n")),
                    QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
            return;
        }
    }
    edit(text::kUndoImportJoints, [&] { doc.replaceJointNames(pointers.data(), int(pointers.size())); });
    showStatus(text::kStatusJointsImported);
}

void MainWindow::openTransitionProperties(std::int32_t transition) {
    FsmDocument& doc = *document_;
    showStatus(text::kStatusTransitionProperties);
    TransitionDialog dialog(this, doc.transitions[transition], doc, hooks_);
    // Only an accepted dialog reaches the document, through applyTransitionDialog, which the
    // inspector's embedded dialog also calls.
    if (hooks_.runDialog(dialog) != QDialog::Accepted) return;
    applyTransitionDialog(transition, dialog);
}

void MainWindow::applyTransitionDialog(std::int32_t transition, const TransitionDialog& dialog) {
    FsmDocument& doc = *document_;
    // The index is checked again because the transition may have been deleted while the dialog was
    // open.
    if (!doc.validTransition(transition)) return;
    // Choosing the starting state as the target requires one to exist; otherwise a warning is
    // shown and none of the dialog's fields are applied.
    if (dialog.choseStartingState() && !doc.validState(doc.startingState)) {
        message(text::kWarningCaption, text::kNoStartingState, QMessageBox::Warning);
        return;
    }
    edit(text::kUndoTransitionProperties, [&] {
        FsmTransition& t = doc.transitions[transition];
        t = dialog.edited();
        if (dialog.choseStartingState()) {
            // The end stays where it is; only its attachment changes.
            t.toName = doc.startingState;
            t.toState = doc.startingState;
            t.toShortcut = kNone;
        }
        // connected is recomputed from both ends after the dialog's values replace the transition.
        t.connected = doc.fromAttached(transition) && doc.toAttached(transition);
    });
}

void MainWindow::openStateProperties(std::int32_t state) {
    FsmDocument& doc = *document_;
    showStatus(text::kStatusStateProperties);
    // An unsaved document gives an empty folder.
    const QString folder = currentFile_.isEmpty() ? QString() : QFileInfo(currentFile_).absolutePath();
    StateDialog dialog(this, doc.states[state], doc, state, hooks_, folder);
    if (hooks_.runDialog(dialog) != QDialog::Accepted) return;
    applyStateDialog(state, dialog);
}

void MainWindow::applyStateDialog(std::int32_t state, const StateDialog& dialog) {
    FsmDocument& doc = *document_;
    if (!doc.validState(state)) return;
    FsmState edited = dialog.edited();
    // Only one state may carry the starting flag. A second one loses the flag with a warning, but
    // its other fields are still applied.
    if ((edited.flags & kStartingStateFlag) && doc.validState(doc.startingState) &&
        doc.startingState != state) {
        message(text::kWarningCaption, text::kAlreadyStartingState, QMessageBox::Warning);
        // Keep one marked state, so the file agrees with the window.
        edited.flags &= ~kStartingStateFlag;
    }
    edit(QString(text::kUndoStateProperties).arg(Name(edited.name)), [&] {
        doc.states[state] = edited;
        // startingState follows the flag: it is set to this state, or cleared when this state was
        // the starting one and has lost the flag.
        if (edited.flags & kStartingStateFlag) {
            doc.startingState = state;
        } else if (doc.startingState == state) {
            doc.startingState = kNone;
        }
    });
}

}  // namespace movegraph

namespace movegraph {

void MainWindow::movePhaseBoundary(int boundary, int frame) {
    FsmDocument& doc = *document_;
    const std::int32_t s = doc.selectedState;
    if (!doc.validState(s) || !preview_->timeline()->move().valid) return;
    const double length = preview_->timeline()->move().lengthMs;
    // Boundary 0 moves the start of the active phase; any other value moves the start of recovery.
    const PhaseBoundary which = boundary == 0 ? PhaseBoundary::ActiveStart : PhaseBoundary::RecoveryStart;
    // The state is written directly, not through edit, so no undo entry is made here; no change
    // reported means nothing is redrawn.
    if (!MovePhaseBoundary(doc.states[s], which, frame, length)) return;
    // Live while dragging: the table and the timeline follow each step.
    canvas_->update();
    refreshInspector(true);
    refreshFrameData();
}

void MainWindow::editCharacterRules() {
    FsmDocument& doc = *document_;
    CharacterDialog dialog(this, doc, hooks_);
    if (hooks_.runDialog(dialog) != QDialog::Accepted) return;
    // Copied out of the dialog before the edit, which replaces all the character rules at once as
    // one undo entry.
    const FsmCharacterRules rules = dialog.edited();
    edit(text::kUndoCharacterRules, [&] { doc.character = rules; });
}

}  // namespace movegraph
