// The inspector edits the selection in place with the dialogs' own fields
// and checks; keys on the canvas nudge, rename and edit.
#include <QLineEdit>
#include <QStandardPaths>
#include <QUndoStack>

#include "window_driver.h"

using namespace movegraph;
using movegraph::testing::SendMouse;
using movegraph::testing::WindowDriver;

// Each slot selects something by clicking the canvas and then edits it through the inspector's
// line edits, which are found by object name like the dialogs' fields.
class InspectorTest : public QObject {
    Q_OBJECT

private:
    WindowDriver driver_;
    std::unique_ptr<MainWindow> window_;

    FsmDocument& doc() { return window_->document(); }
    // Returns null when the inspector shows no such field. The slots wait on that to see fields
    // appear and disappear with the selection.
    QLineEdit* field(const char* name) { return window_->inspector()->findChild<QLineEdit*>(name); }
    // Press and release with the left button at canvas widget pixels.
    void click(QPoint p) {
        SendMouse(window_->canvas(), QEvent::MouseButtonPress, p, Qt::LeftButton);
        SendMouse(window_->canvas(), QEvent::MouseButtonRelease, p, Qt::LeftButton);
    }
    std::int32_t namedState(const char* name, int x, int y) {
        const std::int32_t s = doc().addState(x, y);
        CopyName(doc().states[s].name, name);
        return s;
    }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init() {
        window_ = driver_.open();
        QVERIFY(window_);
    }
    void cleanup() {
        doc().setModified(false);
        window_.reset();
    }

    void editsTheSelectedStateInPlace() {
        const std::int32_t jab = namedState("Jab", 100, 100);
        window_->edit("jab", [] {});
        // Inside the box whose corner is at (100,100), so the state becomes selected and the
        // inspector fills.
        click(QPoint(150, 150));
        QTRY_VERIFY(field("moveName"));
        QCOMPARE(field("moveName")->text(), QString("Jab"));
        // The undo count before any inspector edit; each later check counts entries from here.
        const int entries = window_->undoStack()->count();

        // F2 on the canvas: the name field, selected; Enter applies it.
        window_->canvas()->setFocus();
        QTest::keyClick(window_->canvas(), Qt::Key_F2);
        // F2 gives the name field focus with its whole text selected.
        QCOMPARE(field("moveName")->selectedText(), QString("Jab"));
        field("moveName")->setText("Jab2");
        QTest::keyClick(field("moveName"), Qt::Key_Return);
        QCOMPARE(QString(doc().states[jab].name), QString("Jab2"));
        // Pressing Enter applies the rename as one undo entry.
        QCOMPARE(window_->undoStack()->count(), entries + 1);

        // The dialog's checks: a negative startup is refused and not stored.
        QTRY_VERIFY(field("startupLength"));
        // The inspector runs the same checks as the dialog. The negative value is refused with one
        // message, and nothing is stored or recorded for undo.
        field("startupLength")->setText("-10");
        QTest::keyClick(field("startupLength"), Qt::Key_Return);
        QCOMPARE(driver_.answers.messages.size(), 1);
        QCOMPARE(doc().states[jab].startupPercentage, 0.0f);
        QCOMPARE(window_->undoStack()->count(), entries + 1);

        // Arrows nudge the selection, one undo entry each; Shift by the grid.
        window_->canvas()->setFocus();
        // Right nudges by 1 and Shift+Down by 20: x goes from 100 to 101 and y from 100 to 120.
        QTest::keyClick(window_->canvas(), Qt::Key_Right);
        QTest::keyClick(window_->canvas(), Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(doc().states[jab].x, 101);
        QCOMPARE(doc().states[jab].y, 120);
        // Two nudges add two entries on top of the rename: entries + 3.
        QCOMPARE(window_->undoStack()->count(), entries + 3);
    }

    void showsTheSelectedLine() {
        const std::int32_t a = namedState("Idle", 100, 100), b = namedState("Jab", 400, 100);
        const std::int32_t t = doc().addTransition(0, 0);
        FsmTransition& tr = doc().transitions[t];
        // Points are set by hand from (200,150) to (400,150). The click at (300,150) falls on the
        // stroke between them.
        tr.points[0] = FsmPoint{1, 200, 150};
        tr.points[1] = FsmPoint{1, 400, 150};
        tr.fromState = tr.fromName = a;
        tr.toState = tr.toName = b;
        window_->edit("line", [] {});
        click(QPoint(300, 150));
        QTRY_VERIFY(field("activeTime"));
        QTest::keyClick(window_->canvas(), Qt::Key_Return);  // brings the inspector forward
        // The active-time field edits the selected line in place, and Enter stores it.
        field("activeTime")->setText("40");
        QTest::keyClick(field("activeTime"), Qt::Key_Return);
        QCOMPARE(doc().transitions[t].activeTimePercentage, 40.0f);
        // Nothing selected: nothing to edit.
        click(QPoint(700, 500));
        QTRY_VERIFY(!field("activeTime"));
    }
};

QTEST_MAIN(InspectorTest)
#include "inspector_test.moc"
