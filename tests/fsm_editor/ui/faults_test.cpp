// Faults a designer hit in a long sitting, each driven through the real
// window: what they did, and what the editor must do instead.
#include <QAction>
#include <QComboBox>
#include <QCursor>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

#include <string>

#include "document/fsm_draw.h"
#include "formats/fsm/fsm_file.h"
#include "formats/fsm/fsm_validate.h"
#include "formats/fsm/fsm_values.h"
#include "window_driver.h"

using namespace movegraph;
using movegraph::testing::SendMouse;
using movegraph::testing::WindowDriver;

// Each slot starts from a fresh window opened by driver_. It builds a graph straight into the
// document, drives the window through canvas events or menu actions, then checks three things: the
// document, the problem panel, and the messages driver_.answers recorded instead of showing them.
class FaultsTest : public QObject {
    Q_OBJECT

private:
    // One driver serves every slot. Its answers (dialog runner, message answer, save path) stand
    // in for the user wherever the window would ask, and its messages list collects every message
    // box text.
    WindowDriver driver_;
    std::unique_ptr<MainWindow> window_;
    // Made once for the whole test object, so files written under the same name in different slots
    // (other.fsm, host.sh) replace one another rather than pile up.
    QTemporaryDir folder_;
    // Receives the failure reason from LoadFsmFile and SaveFsmFile; the slots only pass it and
    // check the returned bool.
    const char* reason_ = nullptr;

    FsmDocument& doc() { return window_->document(); }
    Canvas* canvas() { return window_->canvas(); }
    QAction* action(const char* name) { return window_->findChild<QAction*>(name); }
    // Coordinates are canvas widget pixels, not document units; convert with onScreen when the
    // view matters. The left button is the default.
    void mouse(QEvent::Type type, QPoint p, Qt::MouseButton b = Qt::LeftButton) {
        SendMouse(canvas(), type, p, b);
    }
    // Sends two moves, so the canvas sees motion before the drop. For example, from (0,0) to
    // (100,200) it passes through (50,100).
    void drag(QPoint from, QPoint to) {
        mouse(QEvent::MouseButtonPress, from);
        mouse(QEvent::MouseMove, (from + to) / 2);
        mouse(QEvent::MouseMove, to);
        mouse(QEvent::MouseButtonRelease, to);
    }
    // Maps a document point through the canvas's current view, so a click still lands on the same
    // box after setView zooms or pans. The result is rounded to whole pixels.
    QPoint onScreen(QPoint documentPoint) { return canvas()->toScreen(documentPoint).toPoint(); }

    // The state's x, y is its box's corner. The line helper below takes x + 50 as the centre, and
    // the slots click at corner + 50 to hit the middle.
    std::int32_t namedState(const char* name, int x, int y) {
        const std::int32_t s = doc().addState(x, y);
        CopyName(doc().states[s].name, name);
        return s;
    }
    // A straight line from box centre to box centre, as the demo draws them.
    std::int32_t line(std::int32_t from, std::int32_t to, std::uint32_t button = 16) {
        // Both stored points are overwritten, so the position given to addTransition does not
        // matter. A state at (100,100) gives an end at (150,150).
        const std::int32_t t = doc().addTransition(0, 0);
        FsmTransition& tr = doc().transitions[t];
        tr.points[0] = FsmPoint{1, doc().states[from].x + 50, doc().states[from].y + 50};
        tr.points[1] = FsmPoint{1, doc().states[to].x + 50, doc().states[to].y + 50};
        // The name index is set to the same state index as the attached end, for both ends.
        tr.fromState = tr.fromName = from;
        tr.toState = tr.toName = to;
        // Both ends are attached, so the line is marked connected. Full active time keeps it from
        // being flagged as an empty command window.
        tr.connected = 1;
        tr.buttonCommand = button;
        tr.activeTimePercentage = 100;
        return t;
    }
    // The open result is not checked. A failed write shows up only when the editor later tries to
    // open the path.
    QString write(const char* name, const std::string& text) {
        const QString path = folder_.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(text.data(), qint64(text.size()));
        return path;
    }
    // Substring match over every row of the problem list; it returns on the first row that
    // contains the words.
    bool panelSays(const QString& words) {
        for (int i = 0; i < window_->problemList()->count(); ++i) {
            if (window_->problemList()->item(i)->text().contains(words)) return true;
        }
        return false;
    }
    // A stand-in for the fight host: a shell script.
    QString host(const char* body) {
        // Each call rewrites the same host.sh. The shebang line is prepended to the body.
        const QString path = folder_.filePath("host.sh");
        QFile script(path);
        script.open(QIODevice::WriteOnly);
        script.write(QByteArray("#!/bin/sh\n") + body);
        script.close();
        // Owner read, write and execute only, so the editor can run the script as a program.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

private slots:
    // Qt's test mode points QStandardPaths, and the settings stored under them, at test locations
    // instead of the user's own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init() {
        QVERIFY(folder_.isValid());
        window_ = driver_.open();
        QVERIFY(window_);
    }

    // The flag is cleared so that destroying the window does not stop on an unsaved-changes
    // question.
    void cleanup() {
        doc().setModified(false);
        window_.reset();
    }

    // A file whose copy of a state kept the original's name: the line drawn
    // out of the copy stays the copy's line when the copy is renamed.
    void duplicateNameKeepsEveryLineEndOnItsBox() {
        const std::int32_t jab = namedState("Jab", 100, 100);
        const std::int32_t copy = namedState("JabCopy", 100, 400);
        const std::int32_t idle = namedState("Idle", 400, 250);
        line(jab, idle, 16);
        const std::int32_t out = line(copy, idle, 32);
        // The file is written first and then edited as text to make a case the editor itself would
        // not save: two states named Jab, with the copy's line naming Jab as its source.
        std::string text = WriteFsm(doc());
        // Only the first occurrence of each string is cut. "Name JabCopy" comes before any other
        // mention, so it is the copy's own name that changes.
        for (const char* from : {"Name JabCopy", "StateFrom JabCopy"}) {
            const std::size_t at = text.find(from);
            QVERIFY(at != std::string::npos);
            // Four characters are dropped from the end. For example, "Name JabCopy" (12
            // characters) keeps its first 8 and becomes "Name Jab".
            text.replace(at, std::strlen(from), std::string(from).substr(0, std::strlen(from) - 4));
        }
        // With the flag cleared, opening asks no unsaved-changes question. That question would
        // otherwise be the first recorded message.
        doc().setModified(false);
        // If the open fails, the first recorded message, the editor's reason, is printed with the
        // failure.
        QVERIFY2(window_->openFile(write("copied.fsm", text)), qPrintable(driver_.answers.messages.value(0)));
        // Even though two states now share the name, the line drawn out of the copy must still
        // start at the copy's index, not the first Jab.
        QCOMPARE(doc().transitions[out].fromState, copy);
        // On loading, the copy's name is changed away from Jab, compared without regard to case.
        QVERIFY(!NamesEqualIgnoringCase(doc().states[copy].name, "Jab"));
        // The two lines have different buttons and different sources, so the panel must not report
        // them as sharing a command.
        QVERIFY(!panelSays("same command"));
        driver_.answers.savePath = folder_.filePath("resaved.fsm");
        // The scripted save path answers the Save As dialog. The file is then read back into a
        // separate document, so the window's own state cannot mask a fault in the file.
        QVERIFY(window_->saveDocumentAs());
        auto reread = std::make_unique<FsmDocument>();
        QVERIFY(LoadFsmFile(folder_.filePath("resaved.fsm").toStdString(), *reread, &reason_));
        QCOMPARE(reread->transitions[out].fromState, copy);
        // The line keeps both its source and the button given to it by the helper across save and
        // reload.
        QCOMPARE(reread->transitions[out].buttonCommand, 32u);
    }

    void newLineFiresAndAnEmptyWindowIsFlagged() {
        // A line created from the menu is selected and starts with full active time, so it can
        // fire without further edits.
        action("actionTransition")->trigger();
        const std::int32_t t = doc().selectedTransition;
        QVERIFY(doc().validTransition(t));
        QCOMPARE(doc().transitions[t].activeTimePercentage, 100.0f);

        const std::int32_t a = namedState("Idle", 100, 100), b = namedState("Jab", 400, 100);
        const std::int32_t never = line(a, b);
        // The change goes through the window's edit, and the problem panel is checked right after.
        // A zero active time with a command on the line must be reported.
        window_->edit("never", [&] { doc().transitions[never].activeTimePercentage = 0; });
        QVERIFY(panelSays("command window is empty"));
        // A line without a command (a default transition) needs no window.
        window_->edit("default", [&] {
            // With both commands zero the line is a default transition. The same zero window must
            // then no longer be reported.
            doc().transitions[never].joystickCommand = 0;
            doc().transitions[never].buttonCommand = 0;
        });
        QVERIFY(!panelSays("command window is empty"));
    }

    void playShowsTheHostsFailureAndWarnsOfProblems() {
        // The real program starter replaces the driver's, so the shell script actually runs. The
        // folder hook answers the animation-folder question without a dialog.
        window_->hooks().startProgram = EditorHooks::Defaults().startProgram;
        window_->hooks().chooseFolder = [this](QWidget*, const QString&, const QString&) {
            return folder_.path();
        };
        // The host writes an error line to standard error and exits with status 1. The editor must
        // pass that text on in a message.
        window_->hooks().hostPath = host("echo 'jab.zva: the file cannot be opened' >&2\nexit 1\n");
        // An empty graph has no starting state: asked first, and No stops.
        driver_.answers.messageAnswer = QMessageBox::No;
        // The first Play asks once about the missing starting state. Answering No must stop before
        // anything plays.
        action("actionPlay")->trigger();
        QCOMPARE(driver_.answers.messages.size(), 1);
        QVERIFY(driver_.answers.messages[0].contains("no starting state"));
        QVERIFY(!window_->statusText().contains("Playing"));

        driver_.answers.messageAnswer = QMessageBox::Yes;
        // Answering Yes lets Play go ahead. Message 1 repeats the starting-state question, and
        // message 2 must carry the host's error text.
        action("actionPlay")->trigger();
        // The host runs as a separate process, so its failure arrives later. The count is polled
        // for up to 10 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(driver_.answers.messages.size(), 3, 10000);
        QVERIFY(driver_.answers.messages[2].contains("jab.zva: the file cannot be opened"));
    }

    void aLineOpensFromItsOwnStroke() {
        const std::int32_t a = namedState("Idle", 100, 100), b = namedState("Jab", 500, 100);
        const std::int32_t t = line(a, b);
        // Other lines' ends lie over this line's ends.
        line(a, b, 32);
        line(a, b, 64);
        window_->edit("lines", [] {});
        int opened = 0;
        // Only the transition dialog is counted, and every dialog is rejected so nothing in the
        // document changes.
        driver_.answers.dialog = [&](QDialog& d) {
            if (d.objectName() == "transitionDialog") ++opened;
            return int(QDialog::Rejected);
        };
        // (350,150) is halfway between the centres (150,150) and (550,150): on the stroke and well
        // away from either end.
        const QPoint middle = onScreen(QPoint(350, 150));
        // A right click on the stroke opens the properties exactly once, not once per line under
        // the cursor.
        mouse(QEvent::MouseButtonPress, middle, Qt::RightButton);
        mouse(QEvent::MouseButtonRelease, middle, Qt::RightButton);
        QCOMPARE(opened, 1);
        // Press, release, double click, release: the double click must open the dialog exactly
        // once more.
        mouse(QEvent::MouseButtonPress, middle);
        mouse(QEvent::MouseButtonRelease, middle);
        mouse(QEvent::MouseButtonDblClick, middle);
        mouse(QEvent::MouseButtonRelease, middle);
        QCOMPARE(opened, 2);
        // The line clicked must still be in use after both openings, that is, not deleted.
        QVERIFY(doc().transitions[t].inUse);
    }

    void pastingTwiceOffsetsTheSecondCopy() {
        const std::int32_t jab = namedState("Jab", 100, 100);
        // The empty edit goes through the window before the selection and actions below.
        window_->edit("jab", [] {});
        doc().selectState(jab);
        // The cursor is placed inside the canvas because Paste puts the copy where the cursor is.
        // Both pastes use the same cursor position.
        QCursor::setPos(canvas()->mapToGlobal(QPoint(300, 300)));
        action("actionCopy")->trigger();
        action("actionPaste")->trigger();
        action("actionPaste")->trigger();
        // Corners are gathered in index order. With three states they must be the original and two
        // pastes, and no two neighbours may coincide.
        std::vector<QPoint> corners;
        for (std::int32_t s = 0; s < kMaxStates; ++s) {
            if (doc().validState(s)) corners.push_back(QPoint(doc().states[s].x, doc().states[s].y));
        }
        QCOMPARE(corners.size(), std::size_t(3));
        QVERIFY(corners[1] != corners[2]);
        QVERIFY(corners[0] != corners[1]);
    }

    void impossibleTimingIsRefusedAndReported() {
        const std::int32_t s = namedState("Jab", 100, 100);
        window_->edit("jab", [] {});
        struct Case {
            const char* field;
            const char* text;
        };
        // Startup and recovery are set so the three percentages add up to 100 (120 + 30 − 50), yet
        // one of them is negative.
        for (const Case& c : {Case{"startupLength", "120"}, Case{"animationLength", "-500"}}) {
            // Messages are cleared for each case, so each case must produce exactly one message.
            driver_.answers.messages.clear();
            driver_.answers.dialog = WindowDriver::Pressing("ok", [&](QDialog& d) {
                d.findChild<QLineEdit*>("startupLength")->setText("120");
                d.findChild<QLineEdit*>("attackLength")->setText("30");
                d.findChild<QLineEdit*>("recoveryLength")->setText("-50");
                d.findChild<QLineEdit*>(c.field)->setText(c.text);
                // In the animation case, startup 20, attack 30 and recovery 50 are all valid and
                // add to 100, so only the animation length of −500 is wrong.
                if (QString(c.field) == "animationLength") {
                    d.findChild<QLineEdit*>("startupLength")->setText("20");
                    d.findChild<QLineEdit*>("recoveryLength")->setText("50");
                }
            });
            // The centre of the box whose corner is at (100,100). A right click there opens the
            // state dialog.
            const QPoint box = onScreen(QPoint(150, 150));
            mouse(QEvent::MouseButtonPress, box, Qt::RightButton);
            mouse(QEvent::MouseButtonRelease, box, Qt::RightButton);
            QCOMPARE(driver_.answers.messages.size(), 1);
            QVERIFY2(driver_.answers.messages[0].contains("negative"),
                     qPrintable(driver_.answers.messages[0]));
        }
        // Both refusals leave the state's stored values untouched.
        QCOMPARE(doc().states[s].startupPercentage, 0.0f);
        QCOMPARE(doc().states[s].animationLength, 0.0f);
        // A file can still hold them: the panel says so.
        window_->edit("file", [&] {
            doc().states[s].startupPercentage = 120;
            doc().states[s].attackPercentage = 30;
            doc().states[s].recoveryPercentage = -50;
            doc().states[s].animationLength = -500;
        });
        QVERIFY(panelSays("recovery percentage is negative"));
        QVERIFY(panelSays("animation length is negative"));
    }

    void creationAtTheLimitSaysSo() {
        // Transitions are filled straight into the document up to the limit. The menu action must
        // then refuse and say so in the status bar.
        for (int i = 0; i < kMaxTransitions; ++i) doc().addTransition(0, 10 * i);
        action("actionTransition")->trigger();
        QVERIFY(window_->statusText().contains("512"));
        // States are laid out 16 to a row, 200 apart. For example, i = 17 goes to (200,200).
        for (int i = 0; i < kMaxStates; ++i) doc().addState(200 * (i % 16), 200 * (i / 16));
        action("actionState")->trigger();
        QVERIFY(window_->statusText().contains("256"));
        // Neither the direct additions nor the two refused creations may leave an entry on the
        // undo stack.
        QCOMPARE(window_->undoStack()->count(), 0);
    }

    void zoomedOutABoxWinsOverALineThroughIt() {
        // The line from Idle's centre (50,150) to Jab's centre (850,150) runs straight through
        // Walk's box, which spans x 400 to 500.
        const std::int32_t a = namedState("Idle", 0, 100), b = namedState("Jab", 800, 100);
        const std::int32_t middle = namedState("Walk", 400, 100);
        const std::int32_t t = line(a, b);
        window_->edit("graph", [] {});
        // A quarter scale with the view's origin at (−100,−100), so screen pixels are small
        // relative to the document and the line's pick area covers more of the box.
        canvas()->setView(QPointF(-100, -100), 0.25);
        // The drag starts at Walk's centre, which is also on the line. If the box wins, the line
        // keeps its 2 points and Walk moves 250 down, from y 100 to 350.
        drag(onScreen(QPoint(450, 150)), onScreen(QPoint(450, 400)));
        QCOMPARE(doc().countPoints(t), 2);
        QVERIFY(doc().states[middle].y > 300);
    }

    void numberBeyondAFloatIsTooLarge() {
        namedState("Jab", 100, 100);
        driver_.answers.dialog = WindowDriver::Pressing(
            "ok", [](QDialog& d) { d.findChild<QLineEdit*>("attackDamage")->setText("1e40"); });
        const QPoint box = onScreen(QPoint(150, 150));
        mouse(QEvent::MouseButtonPress, box, Qt::RightButton);
        mouse(QEvent::MouseButtonRelease, box, Qt::RightButton);
        QCOMPARE(driver_.answers.messages.size(), 1);
        QVERIFY2(driver_.answers.messages[0].contains("too large"), qPrintable(driver_.answers.messages[0]));
    }

    // A special's command typed in players' notation: a wrong one is explained
    // and refused, the right one sets the motion and the lists, the line's
    // label shows it, undo takes it back, and it is saved and opened again.
    void aMotionIsTypedExplainedUndoneSavedAndReopened() {
        const std::int32_t a = namedState("Idle", 100, 100), b = namedState("Rush", 500, 100);
        const std::int32_t t = line(a, b);
        window_->edit("line", [] {});
        QString shown, hint, joystick;
        int refusedResult = -1;
        // Both attempts run inside one dialog run: a wrong command is typed and OK is pressed,
        // then a right one is typed and OK is pressed again. The first press must leave the dialog
        // open and rejected.
        driver_.answers.dialog = [&](QDialog& d) {
            auto* command = d.findChild<QLineEdit*>("command");
            shown = command->text();
            command->selectAll();
            QTest::keyClicks(command, "2369+LP");
            // The hint label is read right after typing, before OK, so it must update as the text
            // changes.
            hint = d.findChild<QLabel*>("commandHint")->text();
            d.findChild<QPushButton*>("ok")->click();
            refusedResult = d.result();
            command->selectAll();
            QTest::keyClicks(command, "236 + lp");
            // The joystick list is read after the valid notation is typed, so it must already
            // follow the typed text.
            joystick = d.findChild<QComboBox*>("joystickCommand")->currentText();
            d.findChild<QPushButton*>("ok")->click();
            return d.result();
        };
        const QPoint middle = onScreen(QPoint(350, 150));
        mouse(QEvent::MouseButtonPress, middle, Qt::RightButton);
        mouse(QEvent::MouseButtonRelease, middle, Qt::RightButton);
        // The command field opens with the line's existing command, written in the same notation
        // the designer types.
        QCOMPARE(shown, QString("LP"));
        QVERIFY2(hint.contains("\"2369\" is not a motion; the motions are 236, 214"), qPrintable(hint));
        QCOMPARE(refusedResult, int(QDialog::Rejected));
        QCOMPARE(driver_.answers.messages.size(), 1);
        QVERIFY2(driver_.answers.messages[0].contains("Command: \"2369+LP\" is not a command"),
                 qPrintable(driver_.answers.messages[0]));
        // A forward motion's direction shows as F in the joystick list.
        QCOMPARE(joystick, QString("F"));
        const FsmTransition& tr = doc().transitions[t];
        QCOMPARE(tr.motion, MotionOfNotation("236"));
        QCOMPARE(tr.joystickCommand, kJoyForward);
        QCOMPARE(tr.buttonCommand, kButtonLP);
        QCOMPARE(CommandLabel(tr), std::string("236+LP"));
        // A typed motion sets a matching joystick command, so the panel raises no joystick-command
        // problem.
        QVERIFY(!panelSays("joystick command"));

        // A single undo takes the whole command change back, including the label. Redo restores
        // the motion.
        window_->undoStack()->undo();
        QCOMPARE(doc().transitions[t].motion, kMotionNone);
        QCOMPARE(CommandLabel(doc().transitions[t]), std::string("LP"));
        window_->undoStack()->redo();
        QCOMPARE(doc().transitions[t].motion, MotionOfNotation("236"));

        driver_.answers.savePath = folder_.filePath("special.fsm");
        // Save As writes special.fsm, and opening it replaces the document. The motion must
        // survive the round trip.
        QVERIFY(window_->saveDocumentAs());
        QVERIFY(window_->openFile(folder_.filePath("special.fsm")));
        QCOMPARE(CommandLabel(doc().transitions[t]), std::string("236+LP"));

        // Picking from the lists: other buttons keep the motion, another direction replaces it.
        QString withRp, withDown;
        driver_.answers.dialog = WindowDriver::Pressing("ok", [&](QDialog& d) {
            // Changing only the button keeps the motion in the text. Changing the direction
            // replaces the motion with a plain direction.
            d.findChild<QComboBox*>("buttonCommand")->setCurrentText("RP");
            withRp = d.findChild<QLineEdit*>("command")->text();
            d.findChild<QComboBox*>("joystickCommand")->setCurrentText("D");
            withDown = d.findChild<QLineEdit*>("command")->text();
        });
        const QPoint reopened = onScreen(QPoint(350, 150));
        mouse(QEvent::MouseButtonPress, reopened, Qt::RightButton);
        mouse(QEvent::MouseButtonRelease, reopened, Qt::RightButton);
        QCOMPARE(withRp, QString("236+RP"));
        QCOMPARE(withDown, QString("D+RP"));
        // The stored line follows the last choice: no motion, direction down.
        QCOMPARE(doc().transitions[t].motion, kMotionNone);
        QCOMPARE(doc().transitions[t].joystickCommand, kJoyDown);
    }

    void copiedStatesPasteIntoAnotherFile() {
        const std::int32_t a = namedState("Jab", 100, 100), b = namedState("Cross", 400, 100);
        line(a, b);
        // A rectangle covering the whole int32 range selects every record in the document.
        doc().selectInside(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
        action("actionCopy")->trigger();
        // Cleared so that opening other.fsm below asks no question.
        doc().setModified(false);
        auto other = std::make_unique<FsmDocument>();
        const std::int32_t idle = other->addState(500, 500);
        // The file pasted into already has a state named Jab, which clashes with the pasted Jab.
        CopyName(other->states[idle].name, "Jab");
        QVERIFY(SaveFsmFile(folder_.filePath("other.fsm").toStdString(), *other, &reason_));
        QVERIFY(window_->openFile(folder_.filePath("other.fsm")));
        action("actionPaste")->trigger();
        int states = 0, lines = 0;
        for (std::int32_t s = 0; s < kMaxStates; ++s) states += doc().validState(s);
        for (std::int32_t t = 0; t < kMaxTransitions; ++t) lines += doc().validTransition(t);
        // After pasting, the file holds three states (its own Jab plus the pasted Jab and Cross)
        // and the one pasted line.
        QCOMPARE(states, 3);
        QCOMPARE(lines, 1);
        QVERIFY(doc().findStateByName("Cross") != kNone);
        // ValidateFsm runs on the document directly. No problem may mention a shared name, so the
        // pasted Jab must have been renamed.
        for (const FsmProblem& p : ValidateFsm(doc())) QVERIFY(p.text.find("same name") == std::string::npos);
    }

    // A pasted state's cancels: into a pasted state, its copy; else the state
    // of that name in the file pasted into; else dropped.
    void pastedCancelsFindTheirTargets() {
        const std::int32_t jab = namedState("Jab", 100, 100), cross = namedState("Cross", 400, 100);
        const std::int32_t sweep = namedState("Sweep", 700, 100), lone = namedState("Lone", 700, 400);
        FsmMoveRules& r = doc().states[jab].rules;
        // The three cancels target, in order: a state copied along (Cross), a state absent from
        // the copy but present in the target file (Sweep), and one in neither (Lone).
        r.numCancels = 3;
        r.cancels[0] = FsmCancel{cross, kCancelOnHit, 5, 9};
        r.cancels[1] = FsmCancel{sweep, kCancelOnBlock, 5, 9};
        r.cancels[2] = FsmCancel{lone, kCancelOnWhiff, 5, 9};
        doc().selectState(jab);
        // The second argument adds Cross to the selection instead of replacing it.
        doc().selectState(cross, true);
        action("actionCopy")->trigger();
        doc().setModified(false);
        auto other = std::make_unique<FsmDocument>();
        // The target file holds only Sweep, so the pasted Jab and Cross keep their names and can
        // be found by name.
        CopyName(other->states[other->addState(500, 500)].name, "Sweep");
        QVERIFY(SaveFsmFile(folder_.filePath("other.fsm").toStdString(), *other, &reason_));
        QVERIFY(window_->openFile(folder_.filePath("other.fsm")));
        action("actionPaste")->trigger();
        const FsmMoveRules& pasted = doc().states[doc().findStateByName("Jab")].rules;
        // Lone's cancel is dropped. The other two keep their order, and the Sweep cancel keeps its
        // on-block condition.
        QCOMPARE(int(pasted.numCancels), 2);
        QCOMPARE(pasted.cancels[0].target, doc().findStateByName("Cross"));
        QCOMPARE(pasted.cancels[1].target, doc().findStateByName("Sweep"));
        QCOMPARE(int(pasted.cancels[1].when), int(kCancelOnBlock));
    }
};

QTEST_MAIN(FaultsTest)
#include "faults_test.moc"
