// The real editor window, driven headless: menus, mouse, dialogs, scrolling,
// files and the questions it asks.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>

#include <zelvans/joint.h>
#include <zelvans/model.h>

#include "document/fsm_draw.h"
#include "document/fsm_lines.h"
#include "document/fsm_strings.h"
#include "formats/fsm/fsm_file.h"
#include "ui/canvas.h"
#include "ui/main_window.h"
#include "window_driver.h"

using namespace movegraph;

using movegraph::testing::Answers;
using movegraph::testing::SendMouse;

// Builds its own window from hooks that route every dialog, message box and file picker to
// answers_. Each slot then drives the real canvas and actions and reads the document and status
// bar.
class MainWindowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<MainWindow> window_;
    // Reset at the start of each slot, so answers and recorded messages never carry over from one
    // slot to the next.
    Answers answers_;
    // One temporary folder for all the slots; it must be valid before any slot runs.
    QTemporaryDir folder_;

    FsmDocument& doc() { return window_->document(); }
    Canvas* canvas() { return window_->canvas(); }
    QAction* action(const char* name) { return window_->findChild<QAction*>(name); }
    // The canvas widget's centre in pixels; records created from the menu are placed around it.
    QPoint centre() { return QPoint(canvas()->width() / 2, canvas()->height() / 2); }

    void press(QPoint p, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = Qt::NoModifier) {
        SendMouse(canvas(), QEvent::MouseButtonPress, p, b, m);
    }
    // A move carries no button.
    void move(QPoint p) { SendMouse(canvas(), QEvent::MouseMove, p, Qt::NoButton); }
    // A release always names the left button, even after a right-button press.
    void release(QPoint p) { SendMouse(canvas(), QEvent::MouseButtonRelease, p, Qt::LeftButton); }
    // A single move between press and release, so the canvas sees one jump to the target.
    void drag(QPoint from, QPoint to) {
        press(from);
        move(to);
        release(to);
    }

    std::int32_t namedState(const char* name, int x, int y) {
        const std::int32_t s = doc().addState(x, y);
        CopyName(doc().states[s].name, name);
        return s;
    }

    // A dialog runner that edits the dialog's controls and presses a button.
    static std::function<int(QDialog&)> Pressing(const char* button,
                                                 std::function<void(QDialog&)> edit = {}) {
        // The edit runs first and the named button is clicked last. The dialog's result after the
        // click is what the window receives.
        return [button, edit](QDialog& dialog) {
            if (edit) edit(dialog);
            dialog.findChild<QPushButton*>(button)->click();
            return dialog.result();
        };
    }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init() {
        QVERIFY(folder_.isValid());
        answers_ = Answers{};
        EditorHooks hooks;
        // With no runner set, every dialog counts as rejected and changes nothing.
        hooks.runDialog = [this](QDialog& d) {
            return answers_.dialog ? answers_.dialog(d) : int(QDialog::Rejected);
        };
        // Every message box is recorded by its text and answered with the scripted button, so no
        // box is ever shown.
        hooks.runMessageBox = [this](QMessageBox& box) {
            answers_.messages << box.text();
            return answers_.messageAnswer;
        };
        // Both file pickers return the scripted path. An empty path stands for a cancelled picker,
        // as the unsaved-changes slot uses.
        hooks.chooseOpenFile = [this](QWidget*, const QString&, const QString&, const QString&) {
            return answers_.openPath;
        };
        hooks.chooseSaveFile = [this](QWidget*, const QString&, const QString&, const QString&) {
            return answers_.savePath;
        };
        window_ = std::make_unique<MainWindow>(hooks);
        // Wide enough that the canvas keeps 600 x 450 pixels beside the preview and the panels.
        window_->resize(1240, 660);
        window_->show();
        // The window must be on screen before a slot starts, so the canvas has its real size for
        // centre().
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }

    void cleanup() {
        // Closing must not ask: the tests leave their changes behind.
        doc().setModified(false);
        window_.reset();
    }

    void startsWithTitleMenusAndStatus() {
        // The [*] in the title is Qt's placeholder for the window-modified mark.
        QCOMPARE(window_->windowTitle(), QString("Untitled[*] - Movegraph Editor"));
        QCOMPARE(window_->statusText(), QString("Zelvan FSM Display"));
        // Each action must exist under its object name, since the other slots trigger them by
        // name.
        for (const char* name :
             {"actionNew",        "actionOpen",      "actionSave",          "actionSaveAs",
              "actionExit",       "actionUndo",      "actionRedo",          "actionCopy",
              "actionPaste",      "actionDelete",    "actionSelectAll",     "actionZoomIn",
              "actionZoomOut",    "actionFitToView", "actionFind",          "actionState",
              "actionTransition", "actionShortcut",  "actionLockIntoGrids", "actionImportJoints"}) {
            QVERIFY2(action(name), name);
        }
        QCOMPARE(action("actionSave")->shortcut(), QKeySequence(QKeySequence::Save));
        QCOMPARE(action("actionDelete")->shortcut(), QKeySequence(Qt::Key_Delete));
        QCOMPARE(action("actionUndo")->shortcut(), QKeySequence(QKeySequence::Undo));
        // Redo answers to both Ctrl+Y and Ctrl+Shift+Z.
        QVERIFY(action("actionRedo")->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Y)));
        QVERIFY(action("actionRedo")->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)));
    }

    void createsRecordsFromTheMenus() {
        // A shortcut needs a selected state to point at. With none, it is refused with a status
        // message.
        action("actionShortcut")->trigger();
        QCOMPARE(window_->statusText(), QString("No state selected"));
        action("actionState")->trigger();
        QCOMPARE(window_->statusText(), QString("A new state has been created"));
        QCOMPARE(doc().numStates, 1u);
        QCOMPARE(doc().selectedState, 0);
        QCOMPARE(doc().states[0].x, centre().x() - 50);  // centred on the view
        QCOMPARE(doc().states[0].y, centre().y() - 50);
        action("actionShortcut")->trigger();
        // The shortcut points at the state selected when it was made. It then becomes the
        // selection, and the state is deselected.
        QCOMPARE(doc().numShortcuts, 1u);
        QCOMPARE(doc().selectedShortcut, 0);
        QCOMPARE(doc().selectedState, kNone);
        QCOMPARE(doc().shortcuts[0].target, 0);
        action("actionTransition")->trigger();
        QCOMPARE(window_->statusText(), QString("A new transition has been created"));
        QCOMPARE(doc().selectedTransition, 0);
        QCOMPARE(doc().transitions[0].points[0].x, centre().x());
        // New boxes never land on one another: each steps aside by 20.
        action("actionState")->trigger();
        // The new box would land where the state and the shortcut already are, so it steps aside
        // 20 for each. For example, centre − 50 + 20 + 20 = centre − 10.
        QCOMPARE(doc().states[doc().selectedState].x, centre().x() - 10);  // past the state and the shortcut
        QVERIFY(doc().modified());
    }

    void clickSelectsLinePointBeforeStateBelowIt() {
        const std::int32_t s = namedState("Idle", 100, 100);
        // The new line's first point lies inside the state's box, so both are under the first
        // click.
        const std::int32_t t = doc().addTransition(150, 150);  // point 0 inside the box
        // Two pixels from the point, the line is picked before the box beneath it. Its unconnected
        // ends show as empty brackets.
        press(QPoint(152, 148));
        QCOMPARE(doc().selectedTransition, t);
        QCOMPARE(window_->statusText(), QString("Selected Transition: From [] to []"));
        release(QPoint(152, 148));
        // (110,190) is inside the box but away from the line's point, so the state is picked.
        press(QPoint(110, 190));
        release(QPoint(110, 190));
        QCOMPARE(doc().selectedState, s);
        QCOMPARE(window_->statusText(), QString("Selected State: Idle"));
        // Pressing on empty canvas clears the status text.
        press(QPoint(700, 500));
        QCOMPARE(window_->statusText(), QString());
        release(QPoint(700, 500));
        // Clicking without dragging changes nothing worth saving.
        doc().setModified(false);
        press(QPoint(152, 148));
        release(QPoint(152, 148));
        QVERIFY(!doc().modified());
    }

    void folderArgumentBecomesCurrent() {
        const QString before = QDir::currentPath();
        // With only the program name there is nothing to enter, so the call succeeds and the
        // folder is unchanged.
        QVERIFY(EnterFolderArgument({"Movegraph"}));
        QCOMPARE(QDir::currentPath(), before);
        QVERIFY(EnterFolderArgument({"Movegraph", folder_.path()}));
        // Compared as a canonical path, because the temporary folder's path may pass through a
        // symbolic link.
        QCOMPARE(QDir::currentPath(), QDir(folder_.path()).canonicalPath());
        QVERIFY(!EnterFolderArgument({"Movegraph", folder_.filePath("absent")}));
        // The current folder is put back so later slots see the one they started with.
        QDir::setCurrent(before);
    }

    void droppedEndsConnectAndFollowDraggedStates() {
        const std::int32_t jab = namedState("Jab", 50, 50);
        const std::int32_t idle = namedState("Idle", 400, 50);
        // A new line runs from (250,300) to (350,300); its second point is 100 to the right of the
        // first.
        const std::int32_t t = doc().addTransition(250, 300);
        // Dropping only the start on Jab's box attaches it. The line is not connected until both
        // ends are attached.
        drag(QPoint(250, 300), QPoint(100, 100));  // start onto Jab
        QCOMPARE(doc().transitions[t].fromState, jab);
        QCOMPARE(window_->statusText(), QString("Connected Transition: From [Jab] to []"));
        QVERIFY(!doc().transitions[t].connected);
        drag(QPoint(350, 300), QPoint(450, 120));  // end onto Idle
        QCOMPARE(doc().transitions[t].toState, idle);
        QVERIFY(doc().transitions[t].connected);
        QCOMPARE(window_->statusText(), QString("Connected Transition: From [Jab] to [Idle]"));

        // Drag Jab by its box: the line's start follows, its end stays, and
        // the box keeps the cursor where it took it.
        press(QPoint(60, 130));
        move(QPoint(80, 200));
        QCOMPARE(window_->statusText(), QString("Jab State Location: 70, 120"));
        release(QPoint(80, 200));
        QCOMPARE(doc().states[jab].x, 70);
        // The start was at (100,100) and moves by the same (20,70) to (120,170). The end on Idle
        // stays at x 450.
        QCOMPARE(doc().transitions[t].points[0].x, 120);
        QCOMPARE(doc().transitions[t].points[0].y, 170);
        QCOMPARE(doc().transitions[t].points[1].x, 450);

        // Dropping the start on empty canvas detaches it and clears the flag.
        // The start is taken where it is drawn: on the box's border.
        const FsmPixel start = LineShapes(doc())[t].points[0];
        drag(QPoint(start.x, start.y), QPoint(700, 500));
        // Dropping the start on empty canvas clears both its state and its name link, and so the
        // connected flag.
        QCOMPARE(doc().transitions[t].fromState, kNone);
        QCOMPARE(doc().transitions[t].fromName, kNone);
        QVERIFY(!doc().transitions[t].connected);
    }

    void droppedEndAttachesToAShortcut() {
        const std::int32_t idle = namedState("Idle", 50, 50);
        const std::int32_t c = doc().addShortcut(400, 300, idle);
        // A new line from (100,400) to (200,400); its end is dragged into the shortcut's box,
        // which starts at (400,300).
        const std::int32_t t = doc().addTransition(100, 400);
        drag(QPoint(200, 400), QPoint(450, 350));
        QCOMPARE(doc().transitions[t].toShortcut, c);
        QCOMPARE(doc().transitions[t].toState, kNone);
        // An end on a shortcut records the shortcut, not a state. Its name link is the shortcut's
        // target, which the status shows.
        QCOMPARE(doc().transitions[t].toName, idle);
        QCOMPARE(window_->statusText(), QString("Connected Transition: From [] to [Idle]"));
        // The shortcut carries the end along.
        press(QPoint(480, 380));
        QCOMPARE(window_->statusText(), QString("Selected Shortcut for State: Idle"));
        move(QPoint(420, 320));
        release(QPoint(420, 320));
        // The move from (480,380) to (420,320) shifts the shortcut by (−60,−60): x goes from 400
        // to 340, and the line's end from (450,350) to (390,290).
        QCOMPARE(doc().shortcuts[c].x, 340);
        QCOMPARE(doc().transitions[t].points[1].x, 390);
        QCOMPARE(doc().transitions[t].points[1].y, 290);
    }

    void stateDialogShowsEditsAndCancels() {
        const char* joints[] = {"Hips", "RightFist"};
        doc().setJointNames(joints, 2);
        const std::int32_t s = namedState("Jab", 100, 100);
        // A value with more decimals than the dialog shows; it is displayed to 4 places.
        doc().states[s].rotation = 1.23456f;
        doc().states[s].attackingJoint = 1;
        // A move type with no entry in the list leaves the list without a current item (index −1).
        doc().states[s].moveType = 9;  // no such entry
        bool sawValues = false;
        answers_.dialog = Pressing("ok", [&](QDialog& d) {
            QCOMPARE(d.windowTitle(), QString("State Box"));
            // Checked inside the runner and read after the dialog closes, because QCOMPARE failing
            // in a lambda only returns from the lambda.
            sawValues = d.findChild<QLineEdit*>("moveName")->text() == "Jab" &&
                        d.findChild<QPushButton*>("animationFile")->text() == "<None>" &&
                        d.findChild<QLineEdit*>("rotation")->text() == "1.2346" &&
                        d.findChild<QComboBox*>("attackingJoint")->currentText() == "RightFist" &&
                        d.findChild<QComboBox*>("moveType")->currentIndex() == -1 &&
                        !d.findChild<QLineEdit*>("animationLength")->isReadOnly() &&
                        !d.findChild<QLineEdit*>("startupLength")->isReadOnly();
            d.adjustSize();
            // The dialog is fitted to its contents and saved as an image to the artefact folder. A
            // failed save fails the slot.
            QVERIFY(d.grab().save(QDir(MOVEGRAPH_ARTEFACT_DIR).filePath("movegraph_state_dialog.png")));
            d.findChild<QLineEdit*>("moveName")->setText("Uppercut");
            // The spaces around the number are trimmed when it is stored.
            d.findChild<QLineEdit*>("attackDamage")->setText("  12.5 ");
            d.findChild<QLineEdit*>("translationForward")->setText("0");
            d.findChild<QComboBox*>("attackArea")->setCurrentIndex(4);
            d.findChild<QComboBox*>("moveStance")->setCurrentIndex(1);
        });
        // A right press on a box opens its dialog, and the scripted runner presses OK.
        press(QPoint(110, 110), Qt::RightButton);
        QVERIFY(sawValues);
        QCOMPARE(window_->statusText(), QString("State Properties"));
        const FsmState& st = doc().states[s];
        QCOMPARE(QString(st.name), QString("Uppercut"));
        QCOMPARE(QString(st.animationFileName), QString("<None>"));
        QCOMPARE(st.attackDamage, 12.5f);
        QCOMPARE(st.translation[0], 0.0f);
        // The rotation is stored from its 4-decimal text, so it comes back rounded.
        QCOMPARE(st.rotation, 1.2346f);  // passed through its text
        QCOMPARE(int(st.attackArea), 4);
        QCOMPARE(int(st.stance), 1);
        // The move type left without a choice is stored as 255.
        QCOMPARE(int(st.moveType), 255);
        QCOMPARE(int(st.attackingJoint), 1);

        // Cancel drops every change made in the dialog, including the starting-state box: the name
        // stays and no flag is set.
        answers_.dialog = Pressing("cancel", [](QDialog& d) {
            d.findChild<QLineEdit*>("moveName")->setText("Changed");
            d.findChild<QCheckBox*>("startingState")->setChecked(true);
        });
        press(QPoint(110, 110), Qt::RightButton);
        QCOMPARE(QString(st.name), QString("Uppercut"));
        QCOMPARE(st.flags, 0u);
    }

    // The fight rules of a state: blank keeps the default, values are checked
    // before anything is stored, and joints are taken by name.
    void stateDialogEditsTheFightRules() {
        const char* joints[] = {"Hips", "r_shin", "r_foot"};
        doc().setJointNames(joints, 3);
        const std::int32_t s = namedState("Kick", 100, 100);
        doc().states[s].rules.blockstunFrames = 9;
        int refused = 0;
        answers_.dialog = [&](QDialog& d) {
            auto* ok = d.findChild<QPushButton*>("ok");
            // The runner rejects unless the existing blockstun of 9 is shown, so a wrong initial
            // value fails the later checks.
            if (d.findChild<QLineEdit*>("blockstun")->text() != "9") return int(QDialog::Rejected);
            // Four hitstun values are each refused: negative, above the range, fractional and not
            // a number.
            for (const char* bad : {"-1", "601", "2.5", "x"}) {
                d.findChild<QLineEdit*>("hitstun")->setText(bad);
                ok->click();
                refused += d.result() != QDialog::Accepted;
            }
            d.findChild<QLineEdit*>("hitstun")->setText("22");
            d.findChild<QLineEdit*>("blockstun")->setText("");
            d.findChild<QLineEdit*>("pushbackHit")->setText("12.5");
            // An unknown joint name is refused. "R_SHIN" below is accepted although its case
            // differs from "r_shin".
            d.findChild<QLineEdit*>("hitJoints")->setText("tail");
            ok->click();
            refused += d.result() != QDialog::Accepted;
            d.findChild<QLineEdit*>("hitJoints")->setText("R_SHIN");
            // Each of the five hit-box texts is refused: too few numbers, a zero size, an unknown
            // joint, the same joint twice, and a nan.
            for (const char* bad : {"r_foot 12 11", "r_foot 12 0 22 0 -9 4", "tail 1 1 1 0 0 0",
                                    "r_foot 1 1 1 0 0 0; r_foot 2 2 2 0 0 0", "r_foot 1 1 1 0 nan 0"}) {
                d.findChild<QLineEdit*>("hitBoxes")->setText(bad);
                ok->click();
                refused += d.result() != QDialog::Accepted;
            }
            d.findChild<QLineEdit*>("hitBoxes")
                ->setText(" r_foot 12 11 22 0 -9 4 ; r_shin 12 41 12 0 -41 0;");
            d.findChild<QCheckBox*>("releaseEnds")->setChecked(false);
            // A throw needs a reach more than 0; its victim's move is taken only with one.
            d.findChild<QLineEdit*>("throwVictim")->setText("Thrown");
            // With a victim set, a reach of 0, a non-number or blank is refused.
            for (const char* reach : {"0", "x", ""}) {
                d.findChild<QLineEdit*>("throwReach")->setText(reach);
                ok->click();
                refused += d.result() != QDialog::Accepted;
            }
            d.findChild<QLineEdit*>("throwReach")->setText("55");
            d.findChild<QLineEdit*>("throwDamageFrame")->setText("601");
            ok->click();
            refused += d.result() != QDialog::Accepted;
            d.findChild<QLineEdit*>("throwDamageFrame")->setText("20");
            ok->click();
            return d.result();
        };
        press(QPoint(110, 110), Qt::RightButton);
        // Refusals: 4 hitstun, 1 joint, 5 hit boxes, 3 reaches and 1 damage frame make 14.
        QCOMPARE(refused, 14);
        QCOMPARE(doc().states[s].rules.throwReach, 55.0f);
        QCOMPARE(QString(doc().states[s].rules.throwVictim), QString("Thrown"));
        QCOMPARE(doc().states[s].rules.throwDamageFrame, 20);
        const FsmMoveRules& r = doc().states[s].rules;
        QCOMPARE(r.hitstunFrames, 22);
        // Blanking the field stores −1, the default; hitstop was never touched and has the same
        // default.
        QCOMPARE(r.blockstunFrames, -1);
        QCOMPARE(r.hitstopFrames, -1);
        QCOMPARE(int(r.hasPushbackHit), 1);
        QCOMPARE(r.pushbackHit, 12.5f);
        QCOMPARE(int(r.hasPushbackBlock), 0);
        QCOMPARE(int(r.numHitJoints), 1);
        QCOMPARE(int(r.hitJoints[0]), 1);
        QCOMPARE(int(r.releaseEnds), 0);
        QCOMPARE(int(r.numHitBoxes), 2);
        // The joint is found by name, so the index follows the order of the joint list: r_foot is
        // entry 2.
        QCOMPARE(int(r.hitBoxes[0].joint), 2);
        QCOMPARE(r.hitBoxes[0].depth, 22.0f);
        QCOMPARE(r.hitBoxes[1].offset[1], -41.0f);
    }

    // A state's class and cancels: targets by name, refused as the file reader
    // refuses them; the text shown again reads back the same.
    void stateDialogEditsTheCancels() {
        const std::int32_t jab = namedState("Jab", 100, 100);
        const std::int32_t rush = namedState("Rush", 300, 100);
        int refused = 0;
        answers_.dialog = [&](QDialog& d) {
            auto* ok = d.findChild<QPushButton*>("ok");
            // Seven texts are refused: unknown target, unknown condition, first after last, a
            // missing last frame, a last frame past the range, the same target twice, and the same
            // condition twice.
            for (const char* bad : {"Nobody Hit 5 11", "Rush Hop 5 11", "Rush Hit 11 5", "Rush Hit 5",
                                    "Rush Hit 0 36001", "Rush Hit 1 2; Rush Block 3 4", "Rush Hit+Hit 1 2"}) {
                d.findChild<QLineEdit*>("cancels")->setText(bad);
                ok->click();
                refused += d.result() != QDialog::Accepted;
            }
            // Names and conditions are matched without regard to case. Spaces and a trailing
            // semicolon are accepted, and a state may cancel into itself.
            d.findChild<QLineEdit*>("cancels")->setText(" rush Hit+Block 5 11 ; Jab whiff 0 3;");
            d.findChild<QComboBox*>("moveClass")->setCurrentText("Normal");
            ok->click();
            return d.result();
        };
        press(QPoint(110, 110), Qt::RightButton);
        QCOMPARE(refused, 7);
        const FsmMoveRules& r = doc().states[jab].rules;
        QCOMPARE(int(r.moveClass), int(kMoveClassNormal));
        QCOMPARE(int(r.numCancels), 2);
        QCOMPARE(r.cancels[0].target, rush);
        QCOMPARE(int(r.cancels[0].when), int(kCancelOnHit | kCancelOnBlock));
        QCOMPARE(r.cancels[0].last, 11);
        QCOMPARE(int(r.cancels[1].when), int(kCancelOnWhiff));
        QString shown;
        // The reopened dialog writes the cancels back in one canonical form: names as stored,
        // conditions capitalised, "; " between entries.
        answers_.dialog = [&](QDialog& d) {
            shown = d.findChild<QLineEdit*>("cancels")->text();
            return int(QDialog::Rejected);
        };
        press(QPoint(110, 110), Qt::RightButton);
        QCOMPARE(shown, QString("Rush Hit+Block 5 11; Jab Whiff 0 3"));
        // Deleting a state removes the cancels into it. The remaining one (Jab into itself) moves
        // to index 0.
        doc().deleteState(rush);  // the cancel into it goes along
        QCOMPARE(int(doc().states[jab].rules.numCancels), 1);
        QCOMPARE(doc().states[jab].rules.cancels[0].target, jab);
    }

    void characterRulesAreEditedAsOneUndoableChange() {
        int refused = 0;
        answers_.dialog = [&](QDialog& d) {
            auto* ok = d.findChild<QPushButton*>("ok");
            // Push width must be above zero and a number: 0, −3 and x are refused.
            for (const char* bad : {"0", "-3", "x"}) {
                d.findChild<QLineEdit*>("pushWidth")->setText(bad);
                ok->click();
                refused += d.result() != QDialog::Accepted;
            }
            d.findChild<QLineEdit*>("pushWidth")->setText("40");
            // One scaling step of 1001 is refused.
            d.findChild<QLineEdit*>("damageScaling")->setText("100 80 1001");
            ok->click();
            refused += d.result() != QDialog::Accepted;
            d.findChild<QLineEdit*>("damageScaling")->setText("100 80 60");
            d.findChild<QLineEdit*>("stunDecay")->setText("2.5");
            ok->click();
            refused += d.result() != QDialog::Accepted;
            d.findChild<QLineEdit*>("stunDecay")->setText("3");
            d.findChild<QLineEdit*>("chargeFrames")->setText("251");
            ok->click();
            refused += d.result() != QDialog::Accepted;
            d.findChild<QLineEdit*>("chargeFrames")->setText("45");
            d.findChild<QLineEdit*>("throwEscapeFrames")->setText("61");
            ok->click();
            refused += d.result() != QDialog::Accepted;
            d.findChild<QLineEdit*>("throwEscapeFrames")->setText("9");
            // Hurt boxes name joints from the document's list, which holds only Hips when the
            // dialog opens.
            d.findChild<QLineEdit*>("hurtBoxes")->setText("chest 1 1 1 0 0 0");  // no such joint here
            ok->click();
            refused += d.result() != QDialog::Accepted;
            d.findChild<QLineEdit*>("hurtBoxes")->setText("Hips 30 16 18 0 -11 0");
            // Four route texts are refused: an unknown class, a route from None, a missing
            // condition, and the same pair twice.
            for (const char* bad : {"Normal Boss Hit", "None Special Hit", "Normal Special",
                                    "Normal Special Hit; "
                                    "Normal Special Block"}) {
                d.findChild<QLineEdit*>("cancelRoutes")->setText(bad);
                ok->click();
                refused += d.result() != QDialog::Accepted;
            }
            // Conditions combine with +, and class names are matched without regard to case.
            d.findChild<QLineEdit*>("cancelRoutes")->setText("Normal Special Hit+Block; special super hit");
            ok->click();
            return d.result();
        };
        const char* joints[] = {"Hips"};
        // The joint list is set just before the dialog opens, so the runner's hurt-box checks see
        // it.
        doc().setJointNames(joints, 1);
        window_->findChild<QAction*>("actionCharacterRules")->trigger();
        // Refusals: 3 widths, then one each for scaling, decay, charge, escape and hurt box, then
        // 4 routes: 12 in all.
        QCOMPARE(refused, 12);
        QCOMPARE(doc().character.chargeFrames, 45);
        QCOMPARE(doc().character.throwEscapeFrames, 9);
        QCOMPARE(int(doc().character.numCancelRoutes), 2);
        QCOMPARE(int(doc().character.cancelRoutes[1].from), int(kMoveClassSpecial));
        QCOMPARE(int(doc().character.cancelRoutes[1].to), int(kMoveClassSuper));
        QCOMPARE(int(doc().character.cancelRoutes[0].when), int(kCancelOnHit | kCancelOnBlock));
        QCOMPARE(int(doc().character.numHurtBoxes), 1);
        QCOMPARE(doc().character.hurtBoxes[0].height, 16.0f);
        const FsmCharacterRules& c = doc().character;
        QCOMPARE(c.pushWidth, 40.0f);
        QCOMPARE(int(c.scalingSteps), 3);
        QCOMPARE(c.damageScaling[2], 60.0f);
        QVERIFY(c.scalingFloor < 0);  // left blank: the default
        QCOMPARE(c.stunDecay, 3);
        // A single undo returns every character rule to its earlier value, so the whole dialog is
        // one entry.
        window_->undoStack()->undo();
        QCOMPARE(doc().character.pushWidth, 0.0f);
        QCOMPARE(int(doc().character.scalingSteps), 0);
    }

    void stateDialogRefusesNamesTheFileCannotHold() {
        const std::int32_t s = namedState("Jab", 100, 100);
        int okPresses = 0;
        answers_.dialog = [&](QDialog& d) {
            auto* name = d.findChild<QLineEdit*>("moveName");
            auto* ok = d.findChild<QPushButton*>("ok");
            for (const char* bad :
                 {"", "Low Kick", "x234567890123456789012345678901234567890123456789012345678901234"}) {
                name->setText(bad);
                ok->click();
                ++okPresses;
                // Any bad name that is accepted ends the run early, so the press count shows
                // exactly where it stopped.
                if (d.result() == QDialog::Accepted) return int(QDialog::Accepted);
            }
            name->setText("LowKick");
            ok->click();
            return d.result();
        };
        press(QPoint(110, 110), Qt::RightButton);
        QCOMPARE(okPresses, 3);
        // One message for each refused name.
        QCOMPARE(answers_.messages.size(), 3);
        QCOMPARE(QString(doc().states[s].name), QString("LowKick"));
    }

    void browsingTakesTheFileNameOnly() {
        const std::int32_t s = namedState("Jab", 100, 100);
        CopyName(doc().states[s].animationFileName, "old.zva");
        // The picker returns a full path. Only its last part, the file name, goes on the button
        // and into the state.
        answers_.openPath = "/home/designer/anims/jab.zva";
        answers_.dialog = Pressing("cancel", [](QDialog& d) {
            auto* button = d.findChild<QPushButton*>("animationFile");
            button->click();
            QCOMPARE(button->text(), QString("jab.zva"));
        });
        press(QPoint(110, 110), Qt::RightButton);
        // Cancel leaves the old file name, even after browsing.
        QCOMPARE(QString(doc().states[s].animationFileName), QString("old.zva"));
        answers_.dialog =
            Pressing("ok", [](QDialog& d) { d.findChild<QPushButton*>("animationFile")->click(); });
        press(QPoint(110, 110), Qt::RightButton);
        QCOMPARE(QString(doc().states[s].animationFileName), QString("jab.zva"));
    }

    void secondStartingStateIsWarnedAndRefused() {
        const std::int32_t a = namedState("Idle", 50, 50);
        const std::int32_t b = namedState("Walk", 300, 50);
        auto markStarting =
            Pressing("ok", [](QDialog& d) { d.findChild<QCheckBox*>("startingState")->setChecked(true); });
        answers_.dialog = markStarting;
        press(QPoint(60, 60), Qt::RightButton);
        QCOMPARE(doc().startingState, a);
        QVERIFY(answers_.messages.isEmpty());
        // Marking the state that is already the starting state again raises no message.
        press(QPoint(60, 60), Qt::RightButton);  // confirming it again is no conflict
        QVERIFY(answers_.messages.isEmpty());
        press(QPoint(310, 60), Qt::RightButton);
        // Marking a second state is refused with the message, and that state's flag stays clear.
        QCOMPARE(answers_.messages, QList<QString>{"There is already a starting point.\nCheck again."});
        QCOMPARE(doc().startingState, a);
        QCOMPARE(doc().states[b].flags & kStartingStateFlag, 0u);
    }

    // The air's data: a jump's arc, a launch and the juggle mark in the state
    // dialog, the juggle limit in Character Rules, a landing line's recovery
    // in the transition dialog; each refuses what the file reader refuses.
    void knockdownRulesAreEditedInTheStateDialog() {
        const std::int32_t down = namedState("Down", 100, 100);
        int refused = 0;
        answers_.dialog = [&](QDialog& d) {
            // Seven spans are refused: one number, first after last, a negative first frame, a
            // last frame past the range, non-numbers, three numbers, and a fraction.
            for (const char* bad : {"5", "5 3", "-1 4", "0 36001", "a b", "1 2 3", "0.5 4"}) {
                d.findChild<QLineEdit*>("invincible")->setText(bad);
                d.findChild<QPushButton*>("ok")->click();
                refused += d.result() != QDialog::Accepted;
            }
            // Extra spaces around and between the numbers are accepted.
            d.findChild<QLineEdit*>("invincible")->setText(" 0  41 ");
            d.findChild<QCheckBox*>("knocksDown")->setChecked(true);
            d.findChild<QCheckBox*>("knockdown")->setChecked(true);
            d.findChild<QPushButton*>("ok")->click();
            return d.result();
        };
        press(QPoint(110, 110), Qt::RightButton);
        QCOMPARE(refused, 7);
        const FsmMoveRules& r = doc().states[down].rules;
        QCOMPARE(r.invincibleFirst, 0);
        QCOMPARE(r.invincibleLast, 41);
        QCOMPARE(int(r.knocksDown), 1);
        QCOMPARE(int(r.knockdown), 1);
        // Reopened, the field shows the span; blank and unchecked take them away.
        answers_.dialog = [&](QDialog& d) {
            // Rejects unless the span is shown back with single spacing. Otherwise the checks
            // below would find the old values.
            if (d.findChild<QLineEdit*>("invincible")->text() != "0 41") return int(QDialog::Rejected);
            d.findChild<QLineEdit*>("invincible")->setText("");
            d.findChild<QCheckBox*>("knocksDown")->setChecked(false);
            d.findChild<QPushButton*>("ok")->click();
            return d.result();
        };
        press(QPoint(110, 110), Qt::RightButton);
        // A blank span stores −1. Knockdown stays set because only the knocks-down box was
        // unchecked.
        QCOMPARE(doc().states[down].rules.invincibleFirst, -1);
        QCOMPARE(int(doc().states[down].rules.knocksDown), 0);
        QCOMPARE(int(doc().states[down].rules.knockdown), 1);
    }

    void airRulesAreEditedInTheirDialogs() {
        const std::int32_t jump = namedState("Jump", 100, 100);
        int refused = 0;
        // Tries each text in the field, presses OK, and counts each refusal. The field keeps the
        // last bad text until the caller replaces it.
        auto refusing = [&](QDialog& d, const char* field, std::initializer_list<const char*> bad) {
            for (const char* text : bad) {
                d.findChild<QLineEdit*>(field)->setText(text);
                d.findChild<QPushButton*>("ok")->click();
                refused += d.result() != QDialog::Accepted;
            }
        };
        answers_.dialog = [&](QDialog& d) {
            // Six jump texts are refused: two numbers, a zero height, zero frames, frames past the
            // range, a non-number, and fractional frames.
            refusing(d, "jump", {"90 130", "0 130 40", "90 130 0", "90 130 601", "90 x 40", "90 130 4.5"});
            // A negative distance is allowed.
            d.findChild<QLineEdit*>("jump")->setText("90 -110 40");
            // Three launch texts are refused: one number, a negative height, and three numbers.
            refusing(d, "launch", {"120", "-1 60", "120 60 3"});
            d.findChild<QLineEdit*>("launch")->setText(" 120  60 ");
            d.findChild<QCheckBox*>("juggle")->setChecked(true);
            d.findChild<QPushButton*>("ok")->click();
            return d.result();
        };
        press(QPoint(110, 110), Qt::RightButton);
        // 6 jump and 3 launch refusals make 9.
        QCOMPARE(refused, 9);
        const FsmMoveRules& r = doc().states[jump].rules;
        QCOMPARE(r.jumpHeight, 90.0f);
        QCOMPARE(r.jumpDistance, -110.0f);
        QCOMPARE(r.jumpFrames, 40);
        QCOMPARE(r.launchHeight, 120.0f);
        QCOMPARE(r.launchFrames, 60);
        QCOMPARE(int(r.juggle), 1);
        // Reopened, the fields show the values; blank takes them away.
        answers_.dialog = [&](QDialog& d) {
            // The reopened jump field shows the height and distance to 4 decimals and the frames
            // as a whole number. The runner rejects if it differs.
            if (d.findChild<QLineEdit*>("jump")->text() != "90.0000 -110.0000 40")
                return int(QDialog::Rejected);
            d.findChild<QLineEdit*>("launch")->setText("");
            d.findChild<QPushButton*>("ok")->click();
            return d.result();
        };
        press(QPoint(110, 110), Qt::RightButton);
        // A blank launch field clears the launch frames; the jump, not edited this time, is kept.
        QCOMPARE(doc().states[jump].rules.launchFrames, 0);
        QCOMPARE(doc().states[jump].rules.jumpFrames, 40);

        refused = 0;
        answers_.dialog = [&](QDialog& d) {
            // Four juggle limits are refused: 0, 100, a fraction and a non-number.
            refusing(d, "juggleLimit", {"0", "100", "2.5", "x"});
            d.findChild<QLineEdit*>("juggleLimit")->setText("4");
            d.findChild<QPushButton*>("ok")->click();
            return d.result();
        };
        window_->findChild<QAction*>("actionCharacterRules")->trigger();
        QCOMPARE(refused, 4);
        QCOMPARE(doc().character.juggleLimit, 4);

        const std::int32_t land = namedState("Land", 400, 100);
        const std::int32_t t = doc().addTransition(100, 300);
        FsmTransition& tr = doc().transitions[t];
        tr.fromState = tr.fromName = jump;
        tr.toState = tr.toName = land;
        refused = 0;
        answers_.dialog = [&](QDialog& d) {
            refusing(d, "landingFrames", {"-1", "601", "3.5", "soon"});
            d.findChild<QLineEdit*>("landingFrames")->setText("3");
            d.findChild<QPushButton*>("ok")->click();
            return d.result();
        };
        // Close to the new line's first point at (100,300), so the transition dialog opens.
        press(QPoint(102, 302), Qt::RightButton);
        QCOMPARE(refused, 4);
        QCOMPARE(tr.landingFrames, 3);
        // The line's label shows its landing frames.
        QCOMPARE(CommandLabel(tr), std::string("land 3"));
    }

    void transitionDialogEditsCommandsAndTheStartingEnd() {
        const std::int32_t jab = namedState("Jab", 50, 50);
        const std::int32_t idle = namedState("Idle", 400, 50);
        const std::int32_t t = doc().addTransition(100, 300);
        FsmTransition& tr = doc().transitions[t];
        tr.fromState = tr.fromName = jab;
        tr.toState = tr.toName = idle;
        tr.joystickCommand = 3;  // no such entry
        bool sawValues = false;
        answers_.dialog = Pressing("ok", [&](QDialog& d) {
            QCOMPARE(d.windowTitle(), QString("Transition"));
            auto* to = d.findChild<QComboBox*>("connectionTo");
            // The "to" list offers the current target and StartingState.
            sawValues = d.findChild<QLineEdit*>("connectionFrom")->text() == "Jab" &&
                        to->currentText() == "Idle" && to->count() == 2 &&
                        to->itemText(1) == "StartingState" &&
                        d.findChild<QComboBox*>("joystickCommand")->currentIndex() == -1 &&
                        d.findChild<QComboBox*>("buttonCommand")->currentText() == "None";
            d.adjustSize();
            QVERIFY(d.grab().save(QDir(MOVEGRAPH_ARTEFACT_DIR).filePath("movegraph_transition_dialog.png")));
            // A button combination picked from the list is stored as a single value.
            d.findChild<QComboBox*>("buttonCommand")->setCurrentText("RP+RK");
            d.findChild<QLineEdit*>("blendingLength")->setText("0.123456");
        });
        press(QPoint(102, 302), Qt::RightButton);
        QVERIFY(sawValues);
        QCOMPARE(window_->statusText(), QString("Transition Properties"));
        QCOMPARE(tr.buttonCommand, 160u);
        // The joystick command left without a choice is stored as all bits set, which replaces the
        // value 3 that had no entry.
        QCOMPARE(tr.joystickCommand, 0xFFFFFFFFu);  // left without a choice
        QCOMPARE(tr.blendingLength, 0.123456f);

        answers_.dialog = Pressing("ok", [](QDialog& d) {
            d.findChild<QComboBox*>("joystickCommand")->setCurrentText("UF");
            d.findChild<QComboBox*>("connectionTo")->setCurrentIndex(1);
        });
        // Picking StartingState with no starting state in the graph is refused with a message. The
        // joystick choice made in the same dialog is not stored either.
        press(QPoint(102, 302), Qt::RightButton);  // no starting state yet
        QCOMPARE(answers_.messages, QList<QString>{"No starting state"});
        QCOMPARE(tr.joystickCommand, 0xFFFFFFFFu);
        QCOMPARE(tr.toState, idle);

        const std::int32_t start = namedState("Stand", 50, 400);
        doc().states[start].flags = kStartingStateFlag;
        doc().startingState = start;
        answers_.dialog = Pressing(
            "cancel", [](QDialog& d) { d.findChild<QComboBox*>("connectionTo")->setCurrentIndex(1); });
        // Cancel leaves the target as it was, even with a starting state available.
        press(QPoint(102, 302), Qt::RightButton);
        QCOMPARE(tr.toState, idle);
        answers_.dialog = Pressing("ok", [](QDialog& d) {
            d.findChild<QComboBox*>("joystickCommand")->setCurrentText("UF");
            d.findChild<QComboBox*>("connectionTo")->setCurrentIndex(1);
        });
        press(QPoint(102, 302), Qt::RightButton);
        QCOMPARE(tr.joystickCommand, 5u);
        // With a starting state, choosing StartingState attaches the end to that state, sets the
        // name link, and marks the line connected.
        QCOMPARE(tr.toState, start);
        QCOMPARE(tr.toName, start);
        QVERIFY(tr.connected);
        QCOMPARE(tr.points[1].x, 200);  // the end stays where it is
    }

    void controlRightClickInsertsAPoint() {
        // Ctrl with a right click on the stroke inserts a point where the click is: at x 150,
        // between the two ends.
        const std::int32_t t = doc().addTransition(100, 300);  // (100,300)-(200,300)
        press(QPoint(150, 300), Qt::RightButton, Qt::ControlModifier);
        QCOMPARE(doc().countPoints(t), 3);
        QCOMPARE(doc().transitions[t].points[1].x, 150);
        QCOMPARE(window_->statusText(), QString("A transition line has been selcted"));
        while (doc().countPoints(t) < 8) press(QPoint(190, 300), Qt::RightButton, Qt::ControlModifier);
        const FsmTransition before = doc().transitions[t];
        press(QPoint(195, 300), Qt::RightButton, Qt::ControlModifier);
        // At eight points a further Ctrl+right click leaves every point byte for byte as it was.
        QCOMPARE(std::memcmp(&before.points, &doc().transitions[t].points, sizeof before.points), 0);
        // Without Ctrl a click on the line between points opens its properties.
        int opened = 0;
        answers_.dialog = [&](QDialog&) {
            ++opened;
            return int(QDialog::Rejected);
        };
        // x 125 lies between the first two points, so without Ctrl the dialog opens, and exactly
        // once.
        press(QPoint(125, 300), Qt::RightButton);
        QCOMPARE(opened, 1);
    }

    void copyPasteAndDeleteKey() {
        const std::int32_t s = namedState("Jab", 100, 100);
        // A left click selects the state before Copy.
        press(QPoint(110, 110));
        release(QPoint(110, 110));
        action("actionCopy")->trigger();
        // Changed after Copy, yet the paste below carries it. Paste takes the copied state as it
        // is at paste time.
        doc().states[s].attackDamage = 42;  // edited after Copy
        QCursor::setPos(canvas()->mapToGlobal(QPoint(400, 200)));
        action("actionPaste")->trigger();
        QCOMPARE(doc().numStates, 2u);
        const std::int32_t copy = doc().selectedState;
        QVERIFY(copy != s);
        // The paste gets a new name, since Jab is taken.
        QCOMPARE(QString(doc().states[copy].name), QString("Jab2"));
        QCOMPARE(doc().states[copy].attackDamage, 42.0f);
        // The pasted box's corner goes where the cursor is.
        QCOMPARE(doc().states[copy].x, 400);  // under the cursor
        QCOMPARE(doc().states[copy].y, 200);

        canvas()->setFocus();
        // Delete is sent to the window while the canvas has focus. It removes the selected copy,
        // marks its record unused and clears the selection.
        QTest::keyClick(window_.get(), Qt::Key_Delete);
        QCOMPARE(doc().numStates, 1u);
        QVERIFY(!doc().states[copy].inUse);
        QCOMPARE(doc().selectedState, kNone);
    }

    void unsavedChangesAreAskedAbout() {
        action("actionState")->trigger();
        // Cancel to the unsaved-changes question keeps the document as it is.
        answers_.messageAnswer = QMessageBox::Cancel;
        action("actionNew")->trigger();
        QCOMPARE(answers_.messages, QList<QString>{"Save changes?"});
        QCOMPARE(doc().numStates, 1u);

        answers_.messageAnswer = QMessageBox::Save;
        // Answering Save and then cancelling the save picker must not go on to New.
        answers_.savePath = "";  // the save dialog is cancelled: nothing is lost
        action("actionNew")->trigger();
        QCOMPARE(doc().numStates, 1u);

        // Saving under a name without an extension writes "kept.fsm". Only then is the new empty
        // document made.
        answers_.savePath = folder_.filePath("kept");
        action("actionNew")->trigger();
        QCOMPARE(doc().numStates, 0u);
        QVERIFY(QFile::exists(folder_.filePath("kept.fsm")));

        action("actionState")->trigger();
        answers_.messages.clear();
        answers_.messageAnswer = QMessageBox::Cancel;
        // Cancel makes close() return false, so the window stays open.
        QVERIFY(!window_->close());
        QCOMPARE(answers_.messages.size(), 1);
        answers_.messageAnswer = QMessageBox::Discard;
        action("actionNew")->trigger();
        QCOMPARE(doc().numStates, 0u);
        answers_.messages.clear();
        // An unmodified document gets a new one without any question.
        action("actionNew")->trigger();  // nothing changed: no question
        QVERIFY(answers_.messages.isEmpty());
    }

    void failedOpenKeepsTheCurrentDocument() {
        namedState("Mine", 100, 100);
        const QString bad = folder_.filePath("bad.fsm");
        QFile file(bad);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(
            "StateBoxSize 100\nNumJoints 0\nNumStates 1\nNumTransitions 0\nNumShortcuts 0\nState 1 2\n{\n");
        file.close();
        answers_.openPath = bad;
        action("actionOpen")->trigger();
        QCOMPARE(answers_.messages.size(), 1);
        // The message names both the path and the reason.
        QVERIFY(answers_.messages[0].contains(bad));
        QVERIFY(answers_.messages[0].contains(zelvans::fsm::text::kReasonTruncated));
        QCOMPARE(QString(doc().states[0].name), QString("Mine"));

        // A good file replaces the document after the unsaved-changes question.
        auto other = std::make_unique<FsmDocument>();
        CopyName(other->states[other->addState(7, 8)].name, "Theirs");
        const char* reason = nullptr;
        const QString good = folder_.filePath("good.fsm");
        QVERIFY(SaveFsmFile(good.toStdString(), *other, &reason));
        answers_.openPath = good;
        // Discard answers the unsaved-changes question raised by the edited current document.
        answers_.messageAnswer = QMessageBox::Discard;
        action("actionOpen")->trigger();
        QCOMPARE(QString(doc().states[0].name), QString("Theirs"));
        // A freshly opened document starts unmodified.
        QVERIFY(!doc().modified());
    }

    void savesWithExtensionAndReportsFailure() {
        namedState("Jab", 100, 100);
        // ".fsm" is added to a name that has none.
        answers_.savePath = folder_.filePath("ryu");
        action("actionSave")->trigger();
        QVERIFY(QFile::exists(folder_.filePath("ryu.fsm")));
        QVERIFY(!doc().modified());
        // A folder that does not exist makes the save fail, and the message names the file.
        answers_.savePath = folder_.filePath("no/such/folder/x.FSM");
        action("actionSaveAs")->trigger();
        QCOMPARE(answers_.messages.size(), 1);
        QVERIFY(answers_.messages[0].contains("x.FSM"));
    }

    void importsJointNamesFromAModel() {
        const QString path = folder_.filePath("fighter.zvm");
        {
            CZelvansModelAnimated model;
            const char* names[] = {"Hips", "Spine", "RightFist"};
            for (unsigned i = 0; i < 3; ++i) {
                CZelvansJoint* joint = nullptr;
                // Joint 0 is given 255 as its parent; each later joint is given the one before it.
                // The test expects 0 back on success.
                QCOMPARE(model.AddNewJoint(&joint, i == 0 ? 255u : i - 1), 0ul);
                std::strcpy(joint->name, names[i]);
            }
            // The test expects 1 from a successful save.
            QCOMPARE(model.SaveToFile(path.toLocal8Bit().constData(), 0), 1);
        }
        answers_.openPath = path;
        action("actionImportJoints")->trigger();
        QCOMPARE(window_->statusText(), QString("Successfully imported the joints"));
        QCOMPARE(int(doc().numJoints), 3);
        QCOMPARE(QString(doc().jointNames[2]), QString("RightFist"));

        answers_.openPath = folder_.filePath("missing.zvm");
        // The status is cleared by hand, so a failed import must leave it empty.
        window_->statusBar()->clearMessage();
        action("actionImportJoints")->trigger();
        QCOMPARE(answers_.messages.size(), 1);
        // A missing model is reported with one message, and the joints already imported stay.
        QCOMPARE(int(doc().numJoints), 3);
        QCOMPARE(window_->statusText(), QString());
    }

    void playStartsTheHostWithTheDrawnGraph() {
        QCOMPARE(action("actionPlay")->shortcut(), QKeySequence(Qt::Key_F5));
        // A stub host that records what it was started with.
        const QString record = folder_.filePath("host_args.txt");
        const QString stub = folder_.filePath("stub_host.sh");
        {
            QFile script(stub);
            QVERIFY(script.open(QIODevice::WriteOnly));
            // The stub copies its second argument, the graph to play, beside the record. It writes
            // every argument to a temporary file and renames it, so the record appears only once
            // complete.
            script.write(
                QString("#!/bin/sh\ncp \"$2\" '%1.fsm'\nprintf '%s\\n' \"$@\" > '%1.tmp'\nmv '%1.tmp' '%1'\n")
                    .arg(record)
                    .toLocal8Bit());
        }
        QFile::setPermissions(stub, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        window_->hooks().hostPath = stub;
        window_->hooks().startProgram = EditorHooks::Defaults().startProgram;
        namedState("Jab", 100, 100);
        answers_.savePath = folder_.filePath("mine");
        action("actionSave")->trigger();
        // Play must hand the host the drawing as it is, not the file saved before this state was
        // added.
        namedState("Sweep", 300, 100);  // drawn after the save: Play takes the drawing
        // The graph's problems (no animation, no starting state) are shown first.
        answers_.messageAnswer = QMessageBox::Yes;
        action("actionPlay")->trigger();
        // The host runs as its own process, so the record is polled for up to 10 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 10000);
        QFile args(record);
        QVERIFY(args.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromLocal8Bit(args.readAll()).split('\n', Qt::SkipEmptyParts);
        // The host gets four arguments: "--p1", a graph file, "--p1-animations" and a folder. The
        // folder here is folder_, where the graph was saved.
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines[0], QString("--p1"));
        // The graph handed over is a separate file, not the saved one.
        QVERIFY(lines[1] != folder_.filePath("mine.fsm"));
        QCOMPARE(lines[2], QString("--p1-animations"));
        QCOMPARE(lines[3], folder_.path());
        QFile played(record + ".fsm");
        QVERIFY(played.open(QIODevice::ReadOnly));
        const QString text = QString::fromLocal8Bit(played.readAll());
        // The played copy holds both states, including the one drawn after the save.
        QVERIFY(text.contains("Name Jab") && text.contains("Name Sweep"));
        QVERIFY(window_->statusText().contains("stub_host.sh"));
        // Only the starting-state question was asked, answered Yes.
        QCOMPARE(answers_.messages.size(), 1);
        QVERIFY(answers_.messages[0].contains("no starting state"));
        answers_.messages.clear();

        // No host: the editor says where it looked.
        window_->hooks().hostPath = folder_.filePath("no_such_host");
        action("actionPlay")->trigger();
        QCOMPARE(answers_.messages.size(), 1);
        QVERIFY(answers_.messages[0].contains("was not found"));
        QVERIFY(answers_.messages[0].contains(folder_.filePath("no_such_host")));
    }

    void playAsksOnceForTheAnimationsOfAnUntitledGraph() {
        // The remembered folder is removed, so this untitled graph must ask for one.
        QSettings().remove("playAnimationFolder");
        QStringList started;
        int asked = 0;
        // The test program itself serves as an existing executable, so the host is found. The
        // start hook below keeps it from really running.
        window_->hooks().hostPath = QCoreApplication::applicationFilePath();  // any executable will do
        // Records the arguments and reports success without starting anything.
        window_->hooks().startProgram = [&](const QString&, const QStringList& arguments, auto) {
            started = arguments;
            return true;
        };
        window_->hooks().chooseFolder = [&](QWidget*, const QString&, const QString&) {
            ++asked;
            return folder_.path();
        };
        namedState("Jab", 100, 100);
        answers_.messageAnswer = QMessageBox::Yes;  // to the graph's problems
        action("actionPlay")->trigger();
        action("actionPlay")->trigger();
        // Two Plays ask for the folder once: the answer is remembered. It is passed as the fourth
        // argument.
        QCOMPARE(asked, 1);
        QCOMPARE(started.value(3), folder_.path());
        // A host that does not start is reported.
        window_->hooks().startProgram = [](const QString&, const QStringList&, auto) { return false; };
        answers_.messages.clear();
        action("actionPlay")->trigger();
        QCOMPARE(answers_.messages.size(), 2);
        QVERIFY(answers_.messages[1].contains("could not be started"));
        // The remembered folder is removed again, so it cannot leak into later runs.
        QSettings().remove("playAnimationFolder");
    }

    void screenshotOfASmallMachine() {
        const std::int32_t idle = namedState("Idle", 40, 40);
        CopyName(doc().states[idle].animationFileName, "idle.zva");
        doc().states[idle].flags = kStartingStateFlag;
        doc().startingState = idle;
        const std::int32_t jab = namedState("Jab", 300, 60);
        CopyName(doc().states[jab].animationFileName, "jab.zva");
        const std::int32_t kick = namedState("Kick", 300, 300);
        const std::int32_t c = doc().addShortcut(560, 300, idle);
        // Idle -> Jab, Jab -> Kick (bent), Kick -> shortcut of Idle, one free line.
        auto line = [&](int x0, int y0, int x1, int y1, std::int32_t from, std::int32_t to) {
            const std::int32_t t = doc().addTransition(x0, y0);
            FsmTransition& tr = doc().transitions[t];
            tr.points[1].x = x1;
            tr.points[1].y = y1;
            tr.fromState = tr.fromName = from;
            tr.toState = tr.toName = to;
            tr.connected = from != kNone && to != kNone;
            return t;
        };
        line(140, 90, 300, 110, idle, jab);
        const std::int32_t bent = line(350, 160, 350, 300, jab, kick);
        // Adds a bend to the Jab-to-Kick line, so the picture shows a line with more than two
        // points.
        doc().insertPoint(bent, 420, 230, 0);
        const std::int32_t toShortcut = line(400, 350, 560, 350, kick, kNone);
        doc().transitions[toShortcut].toShortcut = c;
        doc().transitions[toShortcut].toName = idle;
        // This line's end is on the shortcut to Idle instead of a state, so it is connected by
        // hand.
        doc().transitions[toShortcut].connected = 1;
        line(100, 420, 220, 470, kNone, kNone);
        doc().selectedState = kick;
        // The status text is set by hand, since no click selected Kick.
        window_->statusBar()->showMessage("Selected State: Kick");
        canvas()->update();
        // Pending paint events run first, so the grab shows the graph just built.
        QApplication::processEvents();
        const QImage image = window_->grab().toImage();
        const QString file = QDir(MOVEGRAPH_ARTEFACT_DIR).filePath("movegraph_window.png");
        QVERIFY(image.save(file));
        // Spot checks of the colours the canvas promises.
        const QPoint origin = canvas()->mapTo(window_.get(), QPoint(0, 0));
        auto at = [&](int x, int y) { return image.pixelColor(origin + QPoint(x, y)); };
        // (90,90) lies inside Idle's box, whose corner is at (40,40).
        QCOMPARE(at(90, 90), QColor(100, 100, 255));    // starting state's inner square
        QCOMPARE(at(350, 110), QColor(255, 255, 255));  // state with an animation file
        // (350,350) lies inside Kick's box, whose corner is at (300,300).
        QCOMPARE(at(350, 350), QColor(255, 255, 0));    // selected state
        QCOMPARE(at(200, 20), QColor(255, 255, 255));   // empty canvas
    }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
