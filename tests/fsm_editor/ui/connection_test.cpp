// The ways the window used to lose or rewire a designer's connections,
// each driven through the real window: clicks and drags on lines, names the
// file links ends by, deletion of what is selected now, joint re-import,
// the colour of reopened lines, and number fields.
#include <QAction>
#include <QComboBox>
#include <QCursor>
#include <QFile>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstring>

#include <zelvans/joint.h>
#include <zelvans/model.h>

#include "formats/fsm/fsm_file.h"
#include "window_driver.h"

using namespace movegraph;
using movegraph::testing::SendMouse;
using movegraph::testing::WindowDriver;

// Each test slot gets a fresh window from init and releases it in cleanup. The helpers send mouse
// events to the canvas in canvas coordinates.
class ConnectionTest : public QObject {
    Q_OBJECT

private:
    WindowDriver driver_;
    std::unique_ptr<MainWindow> window_;
    // Saved files from every test go into this one temporary folder.
    QTemporaryDir folder_;

    FsmDocument& doc() { return window_->document(); }
    Canvas* canvas() { return window_->canvas(); }
    QAction* action(const char* name) { return window_->findChild<QAction*>(name); }
    void press(QPoint p, Qt::MouseButton b = Qt::LeftButton) {
        SendMouse(canvas(), QEvent::MouseButtonPress, p, b);
    }
    void move(QPoint p) { SendMouse(canvas(), QEvent::MouseMove, p, Qt::LeftButton); }
    void release(QPoint p) { SendMouse(canvas(), QEvent::MouseButtonRelease, p, Qt::LeftButton); }
    void click(QPoint p) {
        press(p);
        release(p);
    }
    // The drag stops at the midpoint, so the canvas receives an intermediate move before the drop.
    void drag(QPoint from, QPoint to) {
        press(from);
        move((from + to) / 2);
        move(to);
        release(to);
    }

    std::int32_t namedState(const char* name, int x, int y) {
        const std::int32_t s = doc().addState(x, y);
        CopyName(doc().states[s].name, name);
        return s;
    }

    // A line drawn as a designer draws it: created, then its two ends
    // dragged onto the boxes.
    std::int32_t connect(QPoint fromBox, QPoint toBox) {
        // The new line's start is dragged from (400,500) and its end from (500,500), each onto a
        // box.
        const std::int32_t t = doc().addTransition(400, 500);
        drag(QPoint(400, 500), fromBox);
        drag(QPoint(500, 500), toBox);
        return t;
    }

    // The answers are set before each action runs. The save path has no extension, and the file
    // appears with ".fsm". Discard answers the message that the open action may raise.
    void saveAndReopen(const char* name) {
        driver_.answers.savePath = folder_.filePath(name);
        action("actionSave")->trigger();
        QVERIFY(QFile::exists(folder_.filePath(name) + ".fsm"));
        driver_.answers.openPath = folder_.filePath(name) + ".fsm";
        driver_.answers.messageAnswer = QMessageBox::Discard;
        action("actionOpen")->trigger();
    }

    // The line between the states whose boxes have these corners.
    std::int32_t lineBetween(QPoint from, QPoint to) {
        for (std::int32_t t = 0; t < kMaxTransitions; ++t) {
            if (!doc().validTransition(t)) continue;
            const FsmTransition& tr = doc().transitions[t];
            if (!doc().validState(tr.fromState) || !doc().validState(tr.toState)) continue;
            const FsmState& a = doc().states[tr.fromState];
            const FsmState& b = doc().states[tr.toState];
            if (QPoint(a.x, a.y) == from && QPoint(b.x, b.y) == to) return t;
        }
        return kNone;
    }

private slots:
    // Qt's test mode keeps standard paths away from the user's real locations.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init() {
        QVERIFY(folder_.isValid());
        window_ = driver_.open();
        QVERIFY(window_);
    }

    void cleanup() {
        // The modified flag is cleared before the window is destroyed.
        doc().setModified(false);
        window_.reset();
    }

    // A click halfway along the line selects it and leaves both ends, the connection and the first
    // point as they were.
    void clickOnTheMiddleOfALineSelectsItOnly() {
        const std::int32_t jab = namedState("Jab", 50, 50);
        const std::int32_t idle = namedState("Idle", 450, 50);
        const std::int32_t t = connect(QPoint(100, 100), QPoint(500, 100));
        QCOMPARE(doc().transitions[t].fromState, jab);
        QCOMPARE(doc().transitions[t].toState, idle);
        QVERIFY(doc().transitions[t].connected);
        click(QPoint(300, 100));
        QCOMPARE(doc().selectedTransition, t);
        QCOMPARE(doc().transitions[t].fromState, jab);
        QCOMPARE(doc().transitions[t].toState, idle);
        QVERIFY(doc().transitions[t].connected);
        QCOMPARE(doc().transitions[t].points[0].x, 100);
    }

    // Dragging the middle inserts a bend at the drop point, so the line now has 3 points.
    void draggingTheMiddleOfALineBendsItAndKeepsItsEnds() {
        const std::int32_t jab = namedState("Jab", 50, 50);
        const std::int32_t idle = namedState("Idle", 450, 50);
        const std::int32_t t = connect(QPoint(100, 100), QPoint(500, 100));
        drag(QPoint(300, 100), QPoint(300, 250));
        const FsmTransition& tr = doc().transitions[t];
        QCOMPARE(tr.fromState, jab);
        QCOMPARE(tr.toState, idle);
        QCOMPARE(QPoint(tr.points[0].x, tr.points[0].y), QPoint(100, 100));
        QCOMPARE(doc().countPoints(t), 3);
        QCOMPARE(QPoint(tr.points[1].x, tr.points[1].y), QPoint(300, 250));
        QCOMPARE(QPoint(tr.points[2].x, tr.points[2].y), QPoint(500, 100));
        // A segment of a bent line moves its own bend, never the attached end.
        drag(QPoint(200, 175), QPoint(200, 205));
        QCOMPARE(QPoint(tr.points[0].x, tr.points[0].y), QPoint(100, 100));
        QCOMPARE(QPoint(tr.points[1].x, tr.points[1].y), QPoint(300, 280));
        QCOMPARE(tr.fromState, jab);
    }

    // States made through the action must get names that are non-empty and differ ignoring case,
    // or the reopened line would find no distinct ends.
    void linesBetweenNewStatesSurviveSaveAndOpen() {
        action("actionState")->trigger();
        const std::int32_t a = doc().selectedState;
        doc().moveState(a, 50, 50);
        action("actionState")->trigger();
        const std::int32_t b = doc().selectedState;
        doc().moveState(b, 450, 50);
        QVERIFY(a != b);
        QVERIFY(std::strlen(doc().states[a].name) > 0);
        QVERIFY(!NamesEqualIgnoringCase(doc().states[a].name, doc().states[b].name));
        connect(QPoint(100, 100), QPoint(500, 100));
        saveAndReopen("unnamed");
        const std::int32_t t = lineBetween(QPoint(50, 50), QPoint(450, 50));
        QVERIFY(t != kNone);
        QVERIFY(doc().transitions[t].connected);
    }

    void linesToAPastedCopySurviveSaveAndOpen() {
        const std::int32_t punch = namedState("Punch", 50, 50);
        click(QPoint(60, 60));
        action("actionCopy")->trigger();
        // Paste places the copy where the cursor is, so the cursor is moved over the canvas first.
        QCursor::setPos(canvas()->mapToGlobal(QPoint(450, 50)));
        action("actionPaste")->trigger();
        const std::int32_t copy = doc().selectedState;
        QVERIFY(copy != punch && doc().validState(copy));
        QVERIFY(!NamesEqualIgnoringCase(doc().states[copy].name, "Punch"));
        doc().moveState(copy, 450, 50);
        connect(QPoint(100, 100), QPoint(500, 100));
        saveAndReopen("pasted");
        QVERIFY(lineBetween(QPoint(50, 50), QPoint(450, 50)) != kNone);
    }

    // The dialog handler first types "jAB", which clashes with Jab ignoring case. The refusal must
    // keep the dialog open and show one message naming "jAB". Typing the state's own name is then
    // accepted.
    void stateDialogRefusesANameInUse() {
        namedState("Jab", 50, 50);
        const std::int32_t kick = namedState("Kick", 300, 50);
        int attempts = 0;
        driver_.answers.dialog = [&](QDialog& d) {
            auto* name = d.findChild<QLineEdit*>("moveName");
            name->setText("jAB");
            d.findChild<QPushButton*>("ok")->click();
            ++attempts;
            if (d.result() == QDialog::Accepted) return int(QDialog::Accepted);
            name->setText("Kick");  // its own name is no clash
            d.findChild<QPushButton*>("ok")->click();
            return d.result();
        };
        // Right-clicking inside Kick's box opens its dialog once, so the handler runs once.
        press(QPoint(310, 60), Qt::RightButton);
        QCOMPARE(attempts, 1);
        QCOMPARE(driver_.answers.messages.size(), 1);
        QVERIFY(driver_.answers.messages[0].contains("jAB"));
        QCOMPARE(QString(doc().states[kick].name), QString("Kick"));
    }

    void renamingKeepsEveryLineAttached() {
        const std::int32_t jab = namedState("Jab", 50, 50);
        namedState("Idle", 450, 50);
        connect(QPoint(100, 100), QPoint(500, 100));
        driver_.answers.dialog = WindowDriver::Pressing(
            "ok", [](QDialog& d) { d.findChild<QLineEdit*>("moveName")->setText("Uppercut"); });
        press(QPoint(60, 60), Qt::RightButton);
        QCOMPARE(QString(doc().states[jab].name), QString("Uppercut"));
        saveAndReopen("renamed");
        QVERIFY(lineBetween(QPoint(50, 50), QPoint(450, 50)) != kNone);
    }

    // Delete removes the line, since it was clicked last, and leaves the state that was clicked
    // before it.
    void deleteActsOnWhatIsSelectedNow() {
        const std::int32_t jab = namedState("Jab", 50, 50);
        namedState("Idle", 450, 50);
        const std::int32_t t = connect(QPoint(100, 100), QPoint(500, 100));
        click(QPoint(60, 60));    // the state
        click(QPoint(300, 100));  // then the line
        canvas()->setFocus();
        QTest::keyClick(window_.get(), Qt::Key_Delete);
        QVERIFY(doc().validState(jab));
        QVERIFY(!doc().validTransition(t));
        click(QPoint(60, 60));    // the state
        // A click on empty canvas clears the selection, so this Delete removes nothing.
        click(QPoint(300, 400));  // then nothing
        QTest::keyClick(window_.get(), Qt::Key_Delete);
        QVERIFY(doc().validState(jab));
    }

    // The document has three joints. The imported model keeps Hips and RightFist and drops Spine,
    // which only Elbow attacks with.
    void reimportedJointsKeepEachAttackOnItsJoint() {
        const char* before[] = {"Hips", "Spine", "RightFist"};
        doc().setJointNames(before, 3);
        const std::int32_t punch = namedState("Punch", 50, 50);
        doc().states[punch].moveType = 1;
        doc().states[punch].attackingJoint = 2;  // RightFist
        const std::int32_t elbow = namedState("Elbow", 300, 50);
        doc().states[elbow].moveType = 1;
        doc().states[elbow].attackingJoint = 1;  // Spine
        const QString path = folder_.filePath("fighter.zvm");
        {
            CZelvansModelAnimated model;
            const char* names[] = {"Hips", "RightFist"};
            for (unsigned i = 0; i < 2; ++i) {
                CZelvansJoint* joint = nullptr;
                // The first joint is added with parent 255 and the second with parent 0. A return
                // of 0 means the joint was added.
                QCOMPARE(model.AddNewJoint(&joint, i == 0 ? 255u : i - 1), 0ul);
                std::strcpy(joint->name, names[i]);
            }
            QCOMPARE(model.SaveToFile(path.toLocal8Bit().constData(), 0), 1);
        }
        driver_.answers.openPath = path;
        // Answering No must refuse the import. The message lists only Elbow, since its joint
        // disappears, and the joints stay as they were.
        driver_.answers.messageAnswer = QMessageBox::No;
        action("actionImportJoints")->trigger();
        QCOMPARE(driver_.answers.messages.size(), 1);
        QVERIFY(driver_.answers.messages[0].contains("Elbow"));
        QVERIFY(!driver_.answers.messages[0].contains("Punch"));
        QCOMPARE(int(doc().numJoints), 3);  // refused: nothing changed
        QCOMPARE(int(doc().states[punch].attackingJoint), 2);

        // Answering Yes remaps Punch by name from index 2 to 1, where RightFist now sits. Elbow is
        // left with an index past the new joint count.
        driver_.answers.messageAnswer = QMessageBox::Yes;
        action("actionImportJoints")->trigger();
        QCOMPARE(int(doc().numJoints), 2);
        QCOMPARE(int(doc().states[punch].attackingJoint), 1);
        QCOMPARE(QString(doc().jointNames[doc().states[punch].attackingJoint]), QString("RightFist"));
        QVERIFY(doc().states[elbow].attackingJoint >= doc().numJoints);
    }

    // Only the start is dropped on a box, so the line must stay unconnected after reopening while
    // keeping its start on a state.
    void reopenedLineWithAFreeEndIsNotDrawnConnected() {
        namedState("Jab", 50, 50);
        const std::int32_t t = doc().addTransition(400, 500);
        drag(QPoint(400, 500), QPoint(100, 100));  // only the start attached
        QVERIFY(!doc().transitions[t].connected);
        saveAndReopen("free_end");
        QCOMPARE(doc().numTransitions, 1u);
        QVERIFY(!doc().transitions[0].connected);
        QVERIFY(doc().validState(doc().transitions[0].fromState));
    }

    // Each of the six bad entries must be refused with a message naming the "Translation Forward"
    // field. The accepted value " -3.25 " shows that surrounding spaces are allowed.
    void numberFieldsRefuseTextThatIsNoNumber() {
        const std::int32_t s = namedState("Jab", 50, 50);
        doc().states[s].translation[0] = 2.5f;
        QList<bool> acceptedAfter;
        driver_.answers.dialog = [&](QDialog& d) {
            auto* field = d.findChild<QLineEdit*>("translationForward");
            auto* ok = d.findChild<QPushButton*>("ok");
            for (const char* bad : {"abc", "1e40", "", "nan", "inf", "12.5xyz"}) {
                field->setText(bad);
                ok->click();
                acceptedAfter << (d.result() == QDialog::Accepted);
            }
            field->setText(" -3.25 ");
            ok->click();
            return d.result();
        };
        press(QPoint(60, 60), Qt::RightButton);
        QCOMPARE(acceptedAfter, QList<bool>({false, false, false, false, false, false}));
        QCOMPARE(driver_.answers.messages.size(), 6);
        for (const QString& m : driver_.answers.messages)
            QVERIFY2(m.contains("Translation Forward"), qPrintable(m));
        QCOMPARE(doc().states[s].translation[0], -3.25f);
    }
};

QTEST_MAIN(ConnectionTest)
#include "connection_test.moc"
