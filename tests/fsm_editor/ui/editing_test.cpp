// A designer's day in the real window: undo and redo of every kind of edit,
// deleting anything, the view, selection, copy and paste, files, the
// problems panel, find and timing.
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QWheelEvent>

#include <random>
#include <string>
#include <vector>

#include "formats/fsm/fsm_file.h"
#include "window_driver.h"

using namespace movegraph;
using movegraph::testing::SendMouse;
using movegraph::testing::WindowDriver;

namespace {

// Builds a vertical wheel event whose angle delta is 120 per notch, the usual size of one wheel
// step in Qt, with no pixel delta. Positive notches mean the wheel turned away from the user. The
// event is delivered at once with sendEvent, so its effect can be checked on the next line.
void SendWheel(QWidget* widget, QPoint pos, int notches, Qt::KeyboardModifiers modifiers) {
    QWheelEvent event(QPointF(pos), QPointF(widget->mapToGlobal(pos)), QPoint(), QPoint(0, 120 * notches),
                      Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

}  // namespace

// Qt Test runs each private slot in turn and calls init before it and cleanup after it. Every test
// therefore starts with a freshly opened window and an empty document.
class EditingTest : public QObject {
    Q_OBJECT

private:
    // Opens the main window and holds the scripted answers that tests set before acting. These
    // answers include the dialog handler, save and open paths, the message-box answer and the list
    // of messages shown.
    WindowDriver driver_;
    std::unique_ptr<MainWindow> window_;
    // One temporary folder is shared by the whole run; QTemporaryDir removes it with its contents
    // when the test object is destroyed.
    QTemporaryDir folder_;

    FsmDocument& doc() { return window_->document(); }
    Canvas* canvas() { return window_->canvas(); }
    QUndoStack* undo() { return window_->undoStack(); }
    // Looks an action up by its object name; findChild returns null when no action has that name.
    QAction* action(const char* name) { return window_->findChild<QAction*>(name); }
    void press(QPoint p, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = Qt::NoModifier) {
        SendMouse(canvas(), QEvent::MouseButtonPress, p, b, m);
    }
    void move(QPoint p, Qt::MouseButton b = Qt::LeftButton) { SendMouse(canvas(), QEvent::MouseMove, p, b); }
    void release(QPoint p, Qt::MouseButton b = Qt::LeftButton) {
        SendMouse(canvas(), QEvent::MouseButtonRelease, p, b);
    }
    void click(QPoint p, Qt::KeyboardModifiers m = Qt::NoModifier) {
        press(p, Qt::LeftButton, m);
        release(p);
    }
    // Presses, moves to the halfway point, moves to the target and releases, holding the same
    // button throughout. The canvas thus sees two moves with the button down before the release.
    void drag(QPoint from, QPoint to, Qt::MouseButton b = Qt::LeftButton) {
        press(from, b);
        move((from + to) / 2, b);
        move(to, b);
        release(to, b);
    }
    // Serialises the whole document to its file text, so two snapshots can be compared for exact
    // equality.
    std::string text() { return WriteFsm(doc()); }

    std::int32_t namedState(const char* name, int x, int y) {
        const std::int32_t s = doc().addState(x, y);
        CopyName(doc().states[s].name, name);
        return s;
    }

    // Adds a two-point transition from the middle of the right side of the from box to the middle
    // of the left side of the to box. With Jab at (50,50) and Idle at (400,50), it runs from
    // (150,100) to (400,100). Both the state and the name links are set to each end, and the line
    // is marked as connected.
    std::int32_t line(std::int32_t from, std::int32_t to) {
        const std::int32_t t = doc().addTransition(0, 0);
        FsmTransition& tr = doc().transitions[t];
        tr.points[0] = FsmPoint{1, doc().states[from].x + 100, doc().states[from].y + 50};
        tr.points[1] = FsmPoint{1, doc().states[to].x, doc().states[to].y + 50};
        tr.fromState = tr.fromName = from;
        tr.toState = tr.toName = to;
        tr.connected = 1;
        return t;
    }

    // For a state at (50,50) this gives (100,100), the point 50 right and 50 below its top-left
    // corner.
    QPoint boxCentre(std::int32_t s) { return QPoint(doc().states[s].x + 50, doc().states[s].y + 50); }

    // 256 states on a grid, each with two lines out: the largest document.
    void fillLargeGraph() {
        for (int i = 0; i < kMaxStates; ++i) {
            const std::string name = "Move" + std::to_string(i);
            namedState(name.c_str(), (i % 16) * 220, (i / 16) * 180);
        }
        for (int i = 0; i < kMaxStates; ++i) {
            line(i, (i + 1) % kMaxStates);
            const std::int32_t t = line(i, (i + 16) % kMaxStates);
            doc().transitions[t].buttonCommand = 16;
        }
    }

private slots:
    // Qt's test mode points QStandardPaths at test locations, so settings such as recent files do
    // not touch the user's real ones.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init() {
        QVERIFY(folder_.isValid());
        window_ = driver_.open();
        QVERIFY(window_);
    }

    // Clears the modified flag before the window is destroyed, so it goes away with no unsaved
    // changes pending, whatever the test left behind.
    void cleanup() {
        doc().setModified(false);
        window_.reset();
    }

    // Runs 150 random edits from a fixed seed, so every run performs the same sequence. Each step
    // may add at most one undo entry. Undoing everything must then restore the exact starting text
    // and the clean state, and redoing everything must restore the exact final text.
    void longRandomEditingUndoesAndRedoesExactly() {
        std::mt19937 random(15);
        // pick(n) returns 0 to n-1, so spot() yields x from 20 to 519 and y from 20 to 349.
        auto pick = [&](int n) { return int(random() % unsigned(n)); };
        auto spot = [&] { return QPoint(20 + pick(500), 20 + pick(330)); };
        // Scans every slot rather than counting to numStates, because deletes leave gaps in the
        // indices.
        auto liveStates = [&] {
            std::vector<std::int32_t> list;
            for (std::int32_t s = 0; s < kMaxStates; ++s) {
                if (doc().validState(s)) list.push_back(s);
            }
            return list;
        };
        auto liveLines = [&] {
            std::vector<std::int32_t> list;
            for (std::int32_t t = 0; t < kMaxTransitions; ++t) {
                if (doc().validTransition(t)) list.push_back(t);
            }
            return list;
        };
        const std::string original = text();
        int recorded = 0;
        for (int step = 0; step < 150; ++step) {
            const int before = undo()->count();
            const auto states = liveStates();
            const auto lines = liveLines();
            // pick(9) chooses one of the nine cases 0 to 8 with equal weight.
            switch (pick(9)) {
                case 0:
                    click(spot());  // new states appear where the designer last clicked
                    action("actionState")->trigger();
                    break;
                case 1:
                    action("actionTransition")->trigger();
                    break;
                case 2:  // drag a state by its box
                    if (!states.empty()) drag(boxCentre(states[pick(int(states.size()))]), spot());
                    break;
                case 3:  // drop a line end on a state
                    if (!lines.empty() && !states.empty()) {
                        const FsmTransition& t = doc().transitions[lines[pick(int(lines.size()))]];
                        // Picks either the first point or the last one. The index is found by
                        // subtracting the array start from the transition's address, and
                        // countPoints minus one gives the last point.
                        const FsmPoint& end =
                            pick(2) ? t.points[0] : t.points[doc().countPoints(&t - doc().transitions) - 1];
                        drag(QPoint(end.x, end.y), boxCentre(states[pick(int(states.size()))]));
                    }
                    break;
                case 4:  // bend a line by its middle
                    if (!lines.empty()) {
                        const FsmTransition& t = doc().transitions[lines[pick(int(lines.size()))]];
                        // Takes the midpoint of the first two points, which is the middle of the
                        // first segment once a line has bends. It then drags by an offset of -30
                        // to 29 on each axis.
                        const QPoint middle((t.points[0].x + t.points[1].x) / 2,
                                            (t.points[0].y + t.points[1].y) / 2);
                        drag(middle, middle + QPoint(pick(60) - 30, pick(60) - 30));
                    }
                    break;
                case 5:  // delete what a click selects
                    // pick(3) == 0 gives deletion a one-in-three chance, so fewer deletions happen
                    // than other edits.
                    if (!states.empty() && pick(3) == 0) {
                        // Clicks 5 in from the left and 5 up from the bottom of the box, the same
                        // spot that case 6 right-clicks.
                        click(boxCentre(states[pick(int(states.size()))]) + QPoint(-45, 45));
                        action("actionDelete")->trigger();
                    }
                    break;
                case 6:  // rename and retime through the dialog
                    if (!states.empty()) {
                        const std::int32_t s = states[pick(int(states.size()))];
                        const std::string name = "Renamed" + std::to_string(step);
                        // The handler must be in place before the right-press opens the dialog.
                        // The step number makes each new name distinct, and the lengths 20, 30 and
                        // 50 sum to 100.
                        driver_.answers.dialog = WindowDriver::Pressing("ok", [&](QDialog& d) {
                            d.findChild<QLineEdit*>("moveName")->setText(QString::fromStdString(name));
                            d.findChild<QLineEdit*>("startupLength")->setText("20");
                            d.findChild<QLineEdit*>("attackLength")->setText("30");
                            d.findChild<QLineEdit*>("recoveryLength")->setText("50");
                        });
                        // A right-press inside the state's box opens its properties dialog, which
                        // the scripted handler fills before pressing ok.
                        press(QPoint(doc().states[s].x + 5, doc().states[s].y + 95), Qt::RightButton);
                    }
                    break;
                case 7:  // copy and paste
                    if (!states.empty()) {
                        click(boxCentre(states[pick(int(states.size()))]) + QPoint(-45, 45));
                        action("actionCopy")->trigger();
                        // Since each step may add only one entry, the selecting click and the copy
                        // must record nothing and only the paste may add an entry.
                        action("actionPaste")->trigger();
                    }
                    break;
                case 8:
                    action("actionLockIntoGrids")->trigger();
                    break;
            }
            // A step whose case finds nothing to act on adds no entry, so the check is at most
            // one, not exactly one.
            QVERIFY(undo()->count() - before <= 1);  // one entry per action
            recorded += undo()->count() - before;
        }
        // Makes sure enough steps really recorded edits, more than 60 of 150, for the undo and
        // redo check to mean something. The count is printed on failure.
        QVERIFY2(recorded > 60, qPrintable(QString::number(recorded)));
        const std::string end = text();
        QVERIFY(doc().modified());
        while (undo()->canUndo()) action("actionUndo")->trigger();
        QCOMPARE(text(), original);
        QVERIFY(!doc().modified());  // back at the clean state
        while (undo()->canRedo()) action("actionRedo")->trigger();
        QCOMPARE(text(), end);
    }

    // Ten mouse moves between one press and one release must form a single entry named Move.
    // Deleting a state must name the line it takes along, and undoing the delete must bring back
    // both the state and the line.
    void undoEntriesAreNamedAndDragsAreOneEntry() {
        const std::int32_t jab = namedState("Jab", 50, 50);
        const std::int32_t idle = namedState("Idle", 400, 50);
        line(jab, idle);
        // The press at (100,140) lies inside Jab's box. Ten moves of 5 pixels each end at
        // (150,190), so Jab moves by (50,50).
        press(QPoint(100, 140));
        for (int i = 1; i <= 10; ++i) move(QPoint(100 + i * 5, 140 + i * 5));
        release(QPoint(150, 190));
        QCOMPARE(undo()->count(), 1);
        QCOMPARE(action("actionUndo")->text(), QString("Undo Move"));
        // Jab now sits at (100,100), so this click lands inside its box and selects it.
        click(QPoint(110, 110));
        action("actionDelete")->trigger();
        QCOMPARE(undo()->count(), 2);
        QCOMPARE(undo()->undoText(), QString("Delete Jab (takes 1 line(s): Jab -> Idle)"));
        action("actionUndo")->trigger();
        QVERIFY(doc().validState(jab));
        QCOMPARE(doc().numTransitions, 1u);
    }

    // Ctrl+Z must undo, and both Ctrl+Y and Ctrl+Shift+Z must redo. The keys go to the main
    // window.
    void undoAndRedoKeys() {
        canvas()->setFocus();
        click(QPoint(300, 300));
        action("actionState")->trigger();
        QCOMPARE(doc().numStates, 1u);
        QTest::keyClick(window_.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(doc().numStates, 0u);
        QTest::keyClick(window_.get(), Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(doc().numStates, 1u);
        QTest::keyClick(window_.get(), Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(window_.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(doc().numStates, 1u);
    }

    // The handler presses ok twice. The first time, with "fast", the dialog must stay open and not
    // accepted while a message naming the field is shown. The second time, with 120, it must be
    // accepted.
    void transitionDialogRefusesTextThatIsNoNumber() {
        const std::int32_t t = doc().addTransition(100, 300);
        int refused = 0;
        driver_.answers.dialog = [&](QDialog& d) {
            d.findChild<QLineEdit*>("blendingLength")->setText("fast");
            d.findChild<QPushButton*>("ok")->click();
            // A refused ok leaves the dialog not accepted, which adds 1 to the count.
            refused += d.result() != QDialog::Accepted;
            d.findChild<QLineEdit*>("blendingLength")->setText("120");
            d.findChild<QPushButton*>("ok")->click();
            return d.result();
        };
        // The right-press lands at the point where the transition was added, which opens its
        // dialog.
        press(QPoint(100, 300), Qt::RightButton);
        QCOMPARE(refused, 1);
        // QList::value returns an empty string when no message was shown, so the check fails
        // rather than reading past the end.
        QVERIFY(driver_.answers.messages.value(0).contains("Blending Length"));
        QCOMPARE(doc().transitions[t].blendingLength, 120.0f);
        QCOMPARE(undo()->undoText(), QString("Transition Properties"));
    }

    // Deletes three kinds of item one after another, each with its own undo entry. Removing the
    // bend leaves a two-point line, removing the shortcut keeps its target state, and removing the
    // line leaves both states in place.
    void deletesAShortcutALineAndABendPoint() {
        const std::int32_t jab = namedState("Jab", 50, 50);
        const std::int32_t idle = namedState("Idle", 400, 50);
        const std::int32_t c = doc().addShortcut(400, 300, idle);
        const std::int32_t t = line(jab, idle);  // (150,100) to (400,100)
        // The line now bends through (275,200) between (150,100) and (400,100), giving three
        // points.
        doc().insertPoint(t, 275, 200, 0);
        click(QPoint(275, 200));  // the bend point
        action("actionDelete")->trigger();
        QCOMPARE(doc().countPoints(t), 2);
        QVERIFY(doc().validTransition(t));
        // This spot is 50 right and 50 below where the shortcut was added.
        click(QPoint(450, 350));  // the shortcut
        action("actionDelete")->trigger();
        QVERIFY(!doc().validShortcut(c));
        QVERIFY(doc().validState(idle));
        // With the bend gone, (275,100) is the midpoint of the straight line from (150,100) to
        // (400,100).
        click(QPoint(275, 100));  // the line
        action("actionDelete")->trigger();
        QVERIFY(!doc().validTransition(t));
        QCOMPARE(doc().numStates, 2u);
        QCOMPARE(undo()->count(), 3);
    }

    // Scrolling, wheel, zoom, panning and fit-to-view change only how the canvas shows the
    // document. The document text and the undo stack must stay untouched.
    void viewChangesNeverMoveTheDocument() {
        namedState("Jab", 100, 100);
        doc().addTransition(300, 300);
        const std::string before = text();
        const QPointF origin = canvas()->viewOrigin();
        window_->horizontalBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QVERIFY(canvas()->viewOrigin().x() > origin.x());  // the bar's right arrow shows what lies right
        window_->verticalBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
        // A page step must move the view down by at least half the canvas height.
        QVERIFY(canvas()->viewOrigin().y() >= origin.y() + canvas()->height() / 2);
        SendWheel(canvas(), QPoint(200, 200), -1, Qt::NoModifier);  // wheel towards the user: down
        const double afterWheel = canvas()->viewOrigin().y();
        SendWheel(canvas(), QPoint(200, 200), 1, Qt::NoModifier);
        // One notch in the opposite direction must move the view back up, above where the first
        // notch left it.
        QVERIFY(canvas()->viewOrigin().y() < afterWheel);
        // Ctrl+wheel zooms about the cursor: the point under it stays.
        const QPoint under = canvas()->toDocument(QPointF(150, 120));
        SendWheel(canvas(), QPoint(150, 120), 3, Qt::ControlModifier);
        // Three Ctrl-notches must raise the zoom above 1.4.
        QVERIFY(canvas()->zoom() > 1.4);
        const QPointF back = canvas()->toScreen(under);
        QVERIFY(std::abs(back.x() - 150) < 2 && std::abs(back.y() - 120) < 2);
        // Middle-drag pans by exactly the mouse travel.
        const QPointF panned = canvas()->toScreen(QPointF(100, 100));
        drag(QPoint(300, 300), QPoint(340, 280), Qt::MiddleButton);
        // The mouse travels (40,-20) from (300,300) to (340,280), and the document point must
        // shift on screen by exactly that amount.
        QCOMPARE(canvas()->toScreen(QPointF(100, 100)), panned + QPointF(40, -20));
        action("actionFitToView")->trigger();
        const QPointF corner = canvas()->toScreen(QPointF(100, 100));
        // After fitting, Jab's top-left corner at (100,100) must lie inside the visible canvas.
        QVERIFY(canvas()->rect().contains(corner.toPoint()));
        QCOMPARE(text(), before);
        QCOMPARE(undo()->count(), 0);
    }

    // The line runs straight down at x = 350 from y = 100 to 400, and y = 250 lies between both
    // boxes. A click 2 pixels off the line must select it, while one 30 pixels off must select
    // nothing.
    void clicksFindLinesByTheirDistance() {
        const std::int32_t a = namedState("Top", 300, 0);
        const std::int32_t b = namedState("Bottom", 300, 400);
        const std::int32_t t = doc().addTransition(0, 0);
        FsmTransition& tr = doc().transitions[t];
        tr.points[0] = FsmPoint{1, 350, 100};  // a vertical line
        tr.points[1] = FsmPoint{1, 350, 400};
        tr.fromState = tr.fromName = a;
        tr.toState = tr.toName = b;
        click(QPoint(352, 250));
        QCOMPARE(doc().selectedTransition, t);
        click(QPoint(380, 250));  // far beside it: nothing
        QCOMPARE(doc().selectedTransition, kNone);
    }

    // The band from (20,20) to (380,180) encloses A's and B's boxes but not C at x = 450.
    // Ctrl-clicks then toggle single states. Dragging one selected state moves all selected ones
    // as one undo entry, and selecting itself records nothing. Deleting removes the selection and
    // the line attached to A.
    void selectionByBandAndControlMovesAndDeletesTogether() {
        const std::int32_t a = namedState("A", 50, 50);
        const std::int32_t b = namedState("B", 250, 50);
        const std::int32_t c = namedState("C", 450, 50);
        line(a, b);
        // A band around A and B.
        drag(QPoint(20, 20), QPoint(380, 180));
        QVERIFY(doc().stateSelected[a] && doc().stateSelected[b] && !doc().stateSelected[c]);
        click(QPoint(500, 100), Qt::ControlModifier);  // adds C
        QVERIFY(doc().stateSelected[c]);
        click(QPoint(300, 100), Qt::ControlModifier);  // takes B away
        QVERIFY(!doc().stateSelected[b]);
        // The drag starts at A's centre and moves the selection 100 down, so A and C end at y =
        // 150.
        drag(QPoint(100, 100), QPoint(100, 200));  // moves A and C together
        QCOMPARE(doc().states[a].y, 150);
        QCOMPARE(doc().states[c].y, 150);
        QCOMPARE(doc().states[b].y, 50);
        QCOMPARE(undo()->count(), 1);
        action("actionDelete")->trigger();
        QVERIFY(!doc().validState(a) && !doc().validState(c) && doc().validState(b));
        QCOMPARE(doc().numTransitions, 0u);
    }

    // The selected Punch and Kick are copied and pasted at the cursor. The copies take the suffix
    // 2, keep their 200-unit spacing with the group's top-left at the cursor, and bring along only
    // the line between them. That makes 5 states and 3 lines.
    void copyAndPasteSeveralStatesWithTheLinesBetweenThem() {
        const std::int32_t a = namedState("Punch", 50, 50);
        const std::int32_t b = namedState("Kick", 250, 50);
        const std::int32_t c = namedState("Idle", 450, 50);
        line(a, b);
        line(b, c);  // leads out of the copied pair: not copied
        click(QPoint(100, 100));
        click(QPoint(300, 100), Qt::ControlModifier);
        action("actionCopy")->trigger();
        // Paste places the copies where the mouse is, so the cursor is moved to canvas point
        // (60,260) first.
        QCursor::setPos(canvas()->mapToGlobal(QPoint(60, 260)));
        action("actionPaste")->trigger();
        QCOMPARE(doc().numStates, 5u);
        QCOMPARE(doc().numTransitions, 3u);
        const std::int32_t punch2 = doc().findStateByName("Punch2");
        const std::int32_t kick2 = doc().findStateByName("Kick2");
        QVERIFY(punch2 != kNone && kick2 != kNone);
        QCOMPARE(QPoint(doc().states[punch2].x, doc().states[punch2].y), QPoint(60, 260));
        QCOMPARE(QPoint(doc().states[kick2].x, doc().states[kick2].y), QPoint(260, 260));
        bool copiedLine = false;
        for (std::int32_t t = 0; t < kMaxTransitions; ++t) {
            const FsmTransition& tr = doc().transitions[t];
            // Checks every slot for a live, connected line running from Punch2 to Kick2.
            copiedLine =
                copiedLine || (tr.inUse && tr.fromState == punch2 && tr.toState == kick2 && tr.connected);
        }
        QVERIFY(copiedLine);
        QCOMPARE(undo()->undoText(), QString("Paste 2 State(s)"));
    }

    // Saving under a typed name without extension adds .fsm. It also sets the current file, the
    // title and the first recent entry, and clears the modified mark. Undo back to the saved point
    // clears the mark again. A later Save writes in place, and Save As onto an existing file asks
    // first.
    void filesTitleRecentAndTheModifiedMark() {
        namedState("Jab", 50, 50);
        const QString path = folder_.filePath("ryu");
        driver_.answers.savePath = path;
        action("actionSave")->trigger();
        QCOMPARE(window_->currentFile(), QFileInfo(path + ".fsm").absoluteFilePath());
        QCOMPARE(window_->windowTitle(), QString("ryu.fsm[*] - Movegraph Editor"));
        QVERIFY(!window_->isWindowModified());
        QCOMPARE(window_->recentFiles().value(0), window_->currentFile());
        QVERIFY(window_->findChild<QAction*>("actionRecent1"));

        // Moves Jab from (50,50) to (150,150), which the redo below restores before saving.
        drag(QPoint(100, 100), QPoint(200, 200));
        QVERIFY(window_->isWindowModified());
        action("actionUndo")->trigger();
        QVERIFY(!window_->isWindowModified());  // back where it was saved
        action("actionRedo")->trigger();
        // Save writes the current file without asking.
        driver_.answers.savePath = "";
        action("actionSave")->trigger();
        QVERIFY(!window_->isWindowModified());
        auto reread = std::make_unique<FsmDocument>();
        const char* reason = nullptr;
        QVERIFY(LoadFsmFile((path + ".fsm").toStdString(), *reread, &reason));
        // The file on disk holds Jab at x = 150, the position after the redone drag.
        QCOMPARE(reread->states[0].x, 150);

        // Save As with a typed name without extension asks before replacing.
        driver_.answers.savePath = path;
        // Answering No to the replace question makes Save As return false. Exactly one message
        // must be shown, and it must name the file with the .fsm extension already added.
        driver_.answers.messageAnswer = QMessageBox::No;
        QVERIFY(!window_->saveDocumentAs());
        QCOMPARE(driver_.answers.messages.size(), 1);
        QVERIFY(driver_.answers.messages[0].contains("ryu.fsm"));

        // A file argument opens that file; a folder argument sets the folder.
        QString file;
        // The list acts as the program's arguments, with the program name first. Given a file
        // path, the call returns true and hands back the file's absolute path.
        QVERIFY(EnterFolderArgument({"Movegraph", path + ".fsm"}, &file));
        QCOMPARE(file, QFileInfo(path + ".fsm").absoluteFilePath());
        window_->newDocument();
        QVERIFY(window_->openFile(file));
        QCOMPARE(doc().numStates, 1u);
        QCOMPARE(window_->windowTitle(), QString("ryu.fsm[*] - Movegraph Editor"));
    }

    // "Jab" and "jab" clash even though their case differs, so the second becomes jab2. The
    // unnamed state gets State1. The renaming is recorded as an undoable edit, so the freshly
    // opened document shows as modified.
    void openingAFileWithClashingNamesNamesThemApart() {
        const QString path = folder_.filePath("clash.fsm");
        auto old = std::make_unique<FsmDocument>();
        const std::int32_t a = old->addState(0, 0);
        CopyName(old->states[a].name, "Jab");
        const std::int32_t b = old->addState(200, 0);
        CopyName(old->states[b].name, "jab");
        old->addState(400, 0);  // no name
        const char* reason = nullptr;
        QVERIFY(SaveFsmFile(path.toStdString(), *old, &reason));
        QVERIFY(window_->openFile(path));
        QCOMPARE(QString(doc().states[0].name), QString("Jab"));
        QCOMPARE(QString(doc().states[1].name), QString("jab2"));
        QCOMPARE(QString(doc().states[2].name), QString("State1"));
        QVERIFY(window_->isWindowModified());
        QCOMPARE(undo()->undoText(), QString("Give States Unique Names"));
    }

    // Sets up a range of faults through direct edits and checks that each one appears as a line in
    // the problems panel. It then checks that a fix made through the window updates the panel, and
    // that clicking a problem selects the item it names.
    void problemsPanelListsLiveAndSelectsTheItem() {
        const std::int32_t jab = namedState("Jab", 50, 50);
        doc().states[jab].moveType = 1;
        doc().states[jab].attackingJoint = 3;
        doc().states[jab].startupPercentage = 50;
        const std::int32_t idle = namedState("Idle", 400, 50);
        CopyName(doc().states[idle].animationFileName, "idle.zva");
        const std::int32_t t1 = line(jab, idle);
        const std::int32_t t2 = line(jab, idle);
        // Both lines from Jab to Idle get the same command value, so one is reported as sharing
        // the other's command.
        doc().transitions[t1].buttonCommand = doc().transitions[t2].buttonCommand = 16;
        // Added with no state link, so its start is attached to no state.
        const std::int32_t t3 = doc().addTransition(100, 400);
        // The edits above went straight to the document without going through the window, so the
        // panel is refreshed by hand here.
        window_->refreshProblems();
        QStringList texts;
        for (int i = 0; i < window_->problemList()->count(); ++i)
            texts << window_->problemList()->item(i)->text();
        const QString all = texts.join("\n");
        for (const char* expected :
             {"state Jab: no animation file", "state Jab: startup, attack and recovery add up to 50",
              "state Jab: attacking joint 3 is not among the 0 imported joints",
              "state Idle: animation idle.zva: file not found", "no starting state",
              "has the same command N+LP as transition 1", "its start is attached to no state"}) {
            // On failure, prints the missing text followed by the whole list.
            QVERIFY2(all.contains(expected), qPrintable(expected + QString("\n") + all));
        }
        // The panel follows edits made through the window.
        driver_.answers.dialog = WindowDriver::Pressing("ok", [](QDialog& d) {
            d.findChild<QLineEdit*>("attackLength")->setText("20");
            d.findChild<QLineEdit*>("recoveryLength")->setText("30");
        });
        // Opens Jab's dialog. With attack 20 and recovery 30 the timing sums correctly, and the
        // panel must drop the sum warning without a manual refresh.
        press(QPoint(60, 60), Qt::RightButton);
        QVERIFY(!window_->problemList()->findItems("add up to", Qt::MatchContains).size());
        window_->resize(1100, 700);
        // Lets the resize and layout finish before the window is grabbed. save returns false if
        // the artefact folder cannot be written.
        QApplication::processEvents();
        QVERIFY(window_->grab().save(QDir(MOVEGRAPH_ARTEFACT_DIR).filePath("movegraph_problems_panel.png")));
        // Clicking a problem selects its item.
        const auto items = window_->problemList()->findItems("its start is attached", Qt::MatchContains);
        QCOMPARE(items.size(), 1);
        // Emits the list's click signal directly, as a click on that row would.
        emit window_->problemList()->itemClicked(items[0]);
        QCOMPARE(doc().selectedTransition, t3);
    }

    // The lowercase query must still find Move200, select it and centre its box on the canvas. A
    // query that matches nothing must report so in the status text.
    void findJumpsToAStateByName() {
        fillLargeGraph();
        window_->findBox()->setText("move200");
        QTest::keyClick(window_->findBox(), Qt::Key_Return);
        const std::int32_t s = doc().findStateByName("Move200");
        QCOMPARE(doc().selectedState, s);
        // Move200's box centre is (1760+50, 2160+50) = (1810, 2210) in document units. Finding the
        // state must bring that point to the middle of the canvas within 2 pixels.
        const QPointF at = canvas()->toScreen(QPointF(doc().states[s].x + 50, doc().states[s].y + 50));
        QVERIFY(std::abs(at.x() - canvas()->width() / 2) < 2 &&
                std::abs(at.y() - canvas()->height() / 2) < 2);
        window_->findBox()->setText("Nobody");
        QTest::keyClick(window_->findBox(), Qt::Key_Return);
        QCOMPARE(window_->statusText(), QString("No state is named like \"Nobody\""));
    }

    void largeGraphZoomedOut() {
        fillLargeGraph();
        window_->resize(1200, 800);
        QApplication::processEvents();
        action("actionFitToView")->trigger();
        // The last grid column starts at 15*220 = 3300 units, so fitting it into a 1200-pixel-wide
        // window needs a zoom below 0.5.
        QVERIFY(canvas()->zoom() < 0.5);
        QApplication::processEvents();
        QVERIFY(
            window_->grab().save(QDir(MOVEGRAPH_ARTEFACT_DIR).filePath("movegraph_large_zoomed_out.png")));
    }

    // Startup, attack and recovery of 30 each sum to 90, so the first ok must be refused with a
    // message naming 90. After recovery is raised to 40 they sum to 100 and the dialog is
    // accepted. The stored percentages must then total 100, and the other fields are kept as
    // typed.
    void timingIsEditedAndMustAddUp() {
        const std::int32_t s = namedState("Jab", 50, 50);
        int refused = 0;
        driver_.answers.dialog = [&](QDialog& d) {
            d.findChild<QLineEdit*>("animationLength")->setText("650");
            d.findChild<QLineEdit*>("startupLength")->setText("30");
            d.findChild<QLineEdit*>("attackLength")->setText("30");
            d.findChild<QLineEdit*>("recoveryLength")->setText("30");
            d.findChild<QLineEdit*>("startingTransition")->setText("10");
            d.findChild<QLineEdit*>("endingTransition")->setText("90");
            d.findChild<QPushButton*>("ok")->click();
            refused += d.result() != QDialog::Accepted;
            d.findChild<QLineEdit*>("recoveryLength")->setText("40");
            // Resizes the dialog to its size hint so the screenshot shows every field.
            d.adjustSize();
            d.grab().save(QDir(MOVEGRAPH_ARTEFACT_DIR).filePath("movegraph_state_dialog_timing.png"));
            d.findChild<QPushButton*>("ok")->click();
            return d.result();
        };
        press(QPoint(60, 60), Qt::RightButton);
        QCOMPARE(refused, 1);
        QVERIFY(driver_.answers.messages.value(0).contains("90"));
        const FsmState& st = doc().states[s];
        QCOMPARE(st.animationLength, 650.0f);
        QCOMPARE(st.startupPercentage + st.attackPercentage + st.recoveryPercentage, 100.0f);
        QCOMPARE(st.endingTransitionPercentage, 90.0f);
        QCOMPARE(undo()->undoText(), QString("State Properties of Jab"));
    }

    // Picks a file whose content is not an animation. The state must store the bare file name,
    // keep its old length of 321 and show exactly one message.
    void choosingAnUnreadableAnimationKeepsTheLength() {
        const std::int32_t s = namedState("Jab", 50, 50);
        doc().states[s].animationLength = 321;
        const QString bogus = folder_.filePath("bogus.zva");
        QFile file(bogus);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not an animation");
        file.close();
        driver_.answers.openPath = bogus;
        driver_.answers.dialog = WindowDriver::Pressing(
            "ok", [](QDialog& d) { d.findChild<QPushButton*>("animationFile")->click(); });
        press(QPoint(60, 60), Qt::RightButton);
        QCOMPARE(QString(doc().states[s].animationFileName), QString("bogus.zva"));
        QCOMPARE(doc().states[s].animationLength, 321.0f);
        QCOMPARE(driver_.answers.messages.size(), 1);
    }
};

QTEST_MAIN(EditingTest)
#include "editing_test.moc"
