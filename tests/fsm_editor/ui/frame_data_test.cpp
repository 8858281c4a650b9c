// The frame-data panel against `zvtool frames` on the demo graph, live as
// the designer edits, sorted by a column, and a click selecting the state.
#include <QHeaderView>
#include <QProcess>
#include <QStandardPaths>
#include <QTableWidget>

#include "ui/frame_data_panel.h"
#include "window_driver.h"

using namespace movegraph;
using movegraph::testing::WindowDriver;

// Each slot opens the demo graph in a fresh window and checks the frame-data panel's table:
// against the command-line tool, after an edit, after sorting, and after a click.
class FrameDataTest : public QObject {
    Q_OBJECT

private:
    WindowDriver driver_;
    std::unique_ptr<MainWindow> window_;

    QTableWidget* table() { return window_->frameData()->table(); }
    FsmDocument& doc() { return window_->document(); }
    // Reads an item's text; the slots ask only for rows and columns inside the table.
    QString cell(int row, int column) { return table()->item(row, column)->text(); }
    // Returns the first row whose first column equals the move name, or −1 if there is none.
    int rowOf(const QString& move) {
        for (int r = 0; r < table()->rowCount(); ++r) {
            if (cell(r, 0) == move) return r;
        }
        return -1;
    }
    bool openDemo() {
        const QString demo = QString(MOVEGRAPH_ASSET_DIR) + "/fighter.fsm";
        // The open must succeed and the table must fill within 10 seconds, since the panel fills
        // after openFile returns. A table still empty at the timeout makes this false.
        return window_->openFile(demo) && QTest::qWaitFor([&] { return table()->rowCount() > 0; }, 10000);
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

    void demoGraphEqualsTheCommandLine() {
        QVERIFY(openDemo());
        // An empty problem text means the panel computed the frames without complaint.
        QVERIFY(window_->frameData()->problem().isEmpty());
        QProcess tool;
        // The tool gets the same graph and asset folder the window uses. Its tab-separated output
        // is compared cell by cell.
        tool.start(MOVEGRAPH_ZVTOOL, {"frames", QString(MOVEGRAPH_ASSET_DIR) + "/fighter.fsm", "--assets",
                                      MOVEGRAPH_ASSET_DIR, "--tsv"});
        QVERIFY(tool.waitForFinished(30000));
        QCOMPARE(tool.exitCode(), 0);
        const QStringList lines =
            QString::fromUtf8(tool.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(table()->rowCount(), lines.size() - 1);  // the header line
        for (int r = 0; r < table()->rowCount(); ++r) {
            // Row r of the table matches line r + 1 of the output, with the same number of
            // tab-separated cells as table columns.
            const QStringList cells = lines[r + 1].split('\t');
            QCOMPARE(cells.size(), table()->columnCount());
            for (int c = 0; c < cells.size(); ++c) QCOMPARE(cell(r, c), cells[c]);
        }
    }

    void followsEditsSortsAndSelects() {
        QVERIFY(openDemo());
        const int punch = rowOf("Punch");
        QVERIFY(punch >= 0);
        QCOMPARE(cell(punch, 3), QString("5"));  // startup frames
        // Kept as text and compared as a number after the edit.
        const QString onBlock = cell(punch, 11);
        // Startup from 5 to 7 of 24 frames: 29 percent, taken from recovery.
        const std::int32_t s = doc().findStateByName("Punch");
        window_->edit("startup", [&] {
            FsmState& st = doc().states[s];
            // Recovery gives up exactly what startup gains, so the three percentages keep their
            // sum. For example, a startup of 21 would take 8 points from recovery.
            st.recoveryPercentage -= 29 - st.startupPercentage;
            st.startupPercentage = 29;
        });
        // The table updates after the edit, so the new value is polled for up to 5 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(cell(rowOf("Punch"), 3), QString("7"), 5000);
        // The extra startup frames must show up, as the same 2 frames, in the on-block column.
        QCOMPARE(cell(rowOf("Punch"), 11).toInt(), onBlock.toInt() + 2);

        // Sorted by total frames, ascending, as numbers.
        table()->horizontalHeader()->setSortIndicator(2, Qt::AscendingOrder);
        for (int r = 1; r < table()->rowCount(); ++r) QVERIFY(cell(r - 1, 2).toInt() <= cell(r, 2).toInt());
        const int kick = rowOf("Kick");
        // The row is scrolled into view first, because after sorting it may lie outside the
        // viewport and the click would miss.
        table()->scrollToItem(table()->item(kick, 0));
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, {},
                          table()->visualItemRect(table()->item(kick, 0)).center());
        // A click on the row's first cell must select that state in the document.
        QCOMPARE(doc().selectedState, doc().findStateByName("Kick"));
    }
};

QTEST_MAIN(FrameDataTest)
#include "frame_data_test.moc"
