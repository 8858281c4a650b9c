// The preview and its timeline on the demo graph: a stepped frame shows the
// pose the match poses at that frame, the attack's boxes are live on its
// active frames only, a drag on the timeline moves a phase by whole frames as
// one undo entry, the panel copes without a model, OpenGL or an animation,
// and a line is drawn by dragging from one state to another.
#include <zelvans/file_import.h>
#include <zelvans/joint.h>
#include <zelvans/model.h>
#include <zelvans/moves.h>
#include <zelvans/obb.h>
#include <zelvans/world.h>

#include <QLabel>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUndoStack>

#include <cmath>

#include "ui/frame_data_panel.h"
#include "ui/preview_panel.h"
#include "ui/preview_scene.h"
#include "window_driver.h"

using namespace movegraph;
using movegraph::testing::SendMouse;
using movegraph::testing::WindowDriver;

namespace {

const QString kAssets = MOVEGRAPH_ASSET_DIR;

std::vector<Vector> JointPositions(const CZelvansModelAnimated& model) {
    std::vector<Vector> at;
    for (unsigned j = 0; j < model.numJoints; ++j) {
        const Matrix& m = model.joints[j]->finalMatrix;
        at.emplace_back(m.m[12], m.m[13], m.m[14], 0.0f);
    }
    return at;
}

}  // namespace

class PreviewTest : public QObject {
    Q_OBJECT

private:
    WindowDriver driver_;
    std::unique_ptr<MainWindow> window_;

    FsmDocument& doc() { return window_->document(); }
    PreviewPanel& preview() { return *window_->preview(); }
    bool openDemoAt(const QString& state) {
        if (!window_->openFile(kAssets + "/fighter.fsm")) return false;
        window_->findBox()->setText(state);
        window_->findState();
        return QTest::qWaitFor([&] { return preview().timeline()->move().valid; }, 10000);
    }
    ZelvansMoveInfo shownMove() {
        ZelvansMoveInfo info{};
        const int move = preview().scene().moveNamed(preview().stateShown());
        if (preview().graph()) preview().graph()->GetMove(unsigned(std::max(0, move)), &info);
        return info;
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

    void steppedFrameShowsTheMatchPose() {
        QVERIFY(openDemoAt("Punch"));
        PreviewScene& scene = preview().scene();
        QVERIFY2(scene.hasModel() && scene.compiled(), qPrintable(preview().message()));
        QCOMPARE(QFileInfo(scene.modelFile()).fileName(), QString("fighter.ms3d"));
        const ZelvansMoveInfo punch = shownMove();
        QCOMPARE(punch.startupFrames, 5);
        const int frame = 20;  // well past the blend-in from Idle
        QVERIFY(frame > punch.blendInFrames + 6 && frame < punch.totalFrames);
        for (int i = 0; i < frame + 1; ++i) preview().stepForward();
        preview().stepBack();
        QCOMPARE(preview().frame(), frame);
        QVERIFY(!scene.live());
        const std::vector<Vector> shown = JointPositions(*scene.model());

        // The match, in the same world, with P1 punching from the start.
        CZelvansWorld* world = scene.world();
        CZelvansModelAnimated* models[2] = {nullptr, nullptr};
        CZelvansMoveGraph graphs[2];
        const QByteArray model = (kAssets + "/fighter.ms3d").toLocal8Bit(),
                         fsm = (kAssets + "/fighter.fsm").toLocal8Bit(), folder = kAssets.toLocal8Bit();
        for (int p = 0; p < 2; ++p) {
            QCOMPARE(ZelvansImportFile(world, model.constData(), 0.0f, &models[p], nullptr), 0u);
            std::snprintf(models[p]->name, sizeof models[p]->name, "reference%d", p);
            QCOMPARE(graphs[p].Compile(fsm.constData(), folder.constData(), models[p]), 0ul);
        }
        CZelvansMatch match;
        QCOMPARE(match.Create(&graphs[0], &graphs[1], nullptr), 0ul);
        const int punchMove = preview().scene().moveNamed("Punch");
        ZelvansFighterStatus status{};
        bool reached = false;
        for (int step = 0; step < 200 && !reached; ++step) {
            match.Step(ZelvansMoveInput{0, std::uint8_t(step == 2 ? MOVE_BUTTON_LP : 0)},
                       ZelvansMoveInput{0, 0});
            match.GetFighter(0, &status);
            reached = status.move == punchMove && status.frame == frame;
        }
        QVERIFY(reached);
        const std::vector<Vector> posed = JointPositions(*models[0]);
        QCOMPARE(posed.size(), shown.size());
        QCOMPARE(scene.model()->numOBBs, models[0]->numOBBs);  // the hurt boxes the match gives
        for (std::size_t j = 0; j < posed.size(); ++j) {
            QVERIFY2(std::fabs(posed[j].x - shown[j].x) < 1e-4f &&
                         std::fabs(posed[j].y - shown[j].y) < 1e-4f &&
                         std::fabs(posed[j].z - shown[j].z) < 1e-4f,
                     qPrintable(QString("joint %1").arg(j)));
        }
        for (int p = 0; p < 2; ++p) world->DeleteModel(models[p]->name);

        // The attacking boxes are live on the active frames only, as the match tests them.
        preview().setFrame(punch.startupFrames - 1);
        QVERIFY(!scene.live());
        const unsigned hurtBoxes = scene.model()->numOBBs;
        preview().stepForward();
        QVERIFY(scene.live());
        // What is red is what the match hits with: the authored hit boxes, there on live frames only.
        int red = 0;
        for (const CZelvansOBB* box : scene.model()->obbs) {
            if (!box || !box->collided) continue;
            ++red;
            if (punch.numHitBoxes > 0) QCOMPARE(box->secondJointIndex, MOVE_HIT_BOX_KEY);
        }
        QVERIFY(red > 0);
        QCOMPARE(scene.model()->numOBBs, hurtBoxes + punch.numHitBoxes);
        preview().setFrame(punch.startupFrames + punch.activeFrames);
        QVERIFY(!scene.live());
        QCOMPARE(scene.model()->numOBBs, hurtBoxes);
    }

    void timelineDragMovesStartupByFrames() {
        QVERIFY(openDemoAt("Punch"));
        Timeline* line = preview().timeline();
        QCOMPARE(line->move().startupFrames, 5);
        const int active = line->move().activeFrames;
        const int entries = window_->undoStack()->count();
        const int y = 20;
        const auto x = [&](int frame) { return int(std::lround(line->frameX(frame))); };
        SendMouse(line, QEvent::MouseButtonPress, QPoint(x(5), y), Qt::LeftButton);
        for (int f = 6; f <= 7; ++f) SendMouse(line, QEvent::MouseMove, QPoint(x(f), y), Qt::LeftButton);
        // The table follows the drag before it ends.
        QTRY_COMPARE_WITH_TIMEOUT(line->move().startupFrames, 7, 5000);
        SendMouse(line, QEvent::MouseButtonRelease, QPoint(x(7), y), Qt::LeftButton);
        QCOMPARE(window_->undoStack()->count(), entries + 1);
        QCOMPARE(line->move().activeFrames, active - 2);
        const FsmState& punch = doc().states[doc().findStateByName("Punch")];
        QVERIFY(std::fabs(punch.startupPercentage + punch.attackPercentage + punch.recoveryPercentage -
                          100.0f) < 1e-3f);
        QTableWidget* table = window_->frameData()->table();
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (int r = 0; r < table->rowCount(); ++r)
                    if (table->item(r, 0)->text() == "Punch") return table->item(r, 3)->text() == "7";
                return false;
            }(),
            5000);
        // The inspector shows frames beside the percentages.
        auto* startup = window_->inspector()->findChild<QLabel*>("startupLengthFrames");
        QVERIFY(startup);
        QTRY_VERIFY(startup->text().startsWith("7 f"));
        window_->undoStack()->undo();
        QTRY_COMPARE_WITH_TIMEOUT(line->move().startupFrames, 5, 5000);
    }

    void editedBoxesShowInThePreview() {
        QVERIFY(openDemoAt("Punch"));
        PreviewScene& scene = preview().scene();
        const ZelvansMoveInfo punch = shownMove();
        QVERIFY(punch.numHitBoxes > 0);
        preview().setFrame(punch.startupFrames);
        const auto hitBoxWidth = [&] {
            for (const CZelvansOBB* box : scene.model()->obbs)
                if (box && box->secondJointIndex == MOVE_HIT_BOX_KEY) {
                    float low = box->localCorners[0].x, high = low;
                    for (const Vector& c : box->localCorners) {
                        low = std::min(low, c.x);
                        high = std::max(high, c.x);
                    }
                    return high - low;
                }
            return 0.0f;
        };
        const float before = hitBoxWidth();
        QVERIFY(before > 0);
        const std::int32_t s = doc().findStateByName("Punch");
        window_->edit("box", [&] { doc().states[s].rules.hitBoxes[0].width = before * 2; });
        window_->refreshFrameData();
        QVERIFY(std::fabs(hitBoxWidth() - before * 2) < 1e-3f * before);
        // The character's hurt boxes all deleted: the match's fallback, a cube on every joint.
        window_->edit("hurt", [&] { doc().character.numHurtBoxes = 0; });
        window_->refreshFrameData();
        preview().setFrame(0);
        QCOMPARE(unsigned(scene.model()->numOBBs), unsigned(scene.model()->numJoints));
    }

    void percentForFrameLandsOnTheFrame() {
        // Every frame of short, odd and ten-minute moves, read back as the
        // runtime reads a phase (percentages shared in proportion, in float).
        for (const double length : {100.0, 400.0, 416.7, 1300.0, 33.3, 600000.0}) {
            const int total = ZelvansMoveFrameAt(length);
            for (int frame = 0; frame <= total; frame += length > 10000 ? 997 : 1) {
                const float s = PercentForFrame(frame, length), a = 100.0f - s;
                const float share = s * 100.0f / (s + a);
                QVERIFY2(ZelvansMoveFrameAt(share / 100.0 * length) == std::min(frame, total),
                         qPrintable(QString("frame %1 of a %2 ms move").arg(frame).arg(length)));
            }
        }
        // Both boundaries, and a boundary dragged past the other stops there.
        FsmState st;
        st.startupPercentage = 20;
        st.attackPercentage = 20;
        st.recoveryPercentage = 60;
        QVERIFY(MovePhaseBoundary(st, PhaseBoundary::RecoveryStart, 12, 400));
        QCOMPARE(ZelvansMoveFrameAt((st.startupPercentage + st.attackPercentage) / 100.0 * 400), 12);
        QCOMPARE(st.startupPercentage, 20.0f);
        QVERIFY(MovePhaseBoundary(st, PhaseBoundary::ActiveStart, 20, 400));
        QCOMPARE(st.attackPercentage, 0.0f);
        QVERIFY(std::fabs(st.startupPercentage + st.recoveryPercentage - 100.0f) < 1e-3f);
        FsmState none;  // no phases: nothing to move
        QVERIFY(!MovePhaseBoundary(none, PhaseBoundary::ActiveStart, 3, 400));
    }

    void copesWithoutModelOrAnimation() {
        // No model, no file: the timeline still counts the frames.
        FsmDocument& d = doc();
        const std::int32_t s = d.createState(10, 10);
        CopyName(d.states[s].name, "Lone");
        CopyName(d.states[s].animationFileName, "missing.zva");
        d.states[s].animationLength = 400;
        window_->findBox()->setText("Lone");
        window_->findState();
        window_->refreshFrameData();
        QCOMPARE(preview().stateShown(), QString("Lone"));
        QVERIFY(!preview().message().isEmpty());
        // Here (offscreen) there is no OpenGL: the panel says so instead of drawing.
        if (!preview().view()) QVERIFY(preview().message().contains("OpenGL"));
        preview().stepForward();
        preview().play();
        QTest::qWait(50);
        preview().pause();

        // The demo with one animation file gone: said, and stepping does nothing harmful.
        doc().setModified(false);
        QVERIFY(openDemoAt("Punch"));
        const std::int32_t punch = doc().findStateByName("Punch");
        window_->edit("animation", [&] { CopyName(doc().states[punch].animationFileName, "gone.zva"); });
        window_->refreshFrameData();
        QVERIFY(preview().message().contains("gone.zva"));
        preview().stepForward();
        preview().stepBack();
        // A model file that is no model.
        QVERIFY(!preview().useModel(kAssets + "/idle.zva"));
        QVERIFY(!preview().message().isEmpty());
        preview().stepForward();
    }

    void modelChosenOnceIsRememberedForTheDocument() {
        // A graph in a folder of its own: no model beside it.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString graph = dir.filePath("alone.fsm");
        QVERIFY(QFile::copy(kAssets + "/fighter.fsm", graph));
        QVERIFY(window_->openFile(graph));
        QVERIFY(!preview().scene().hasModel());
        QVERIFY(!preview().message().isEmpty());
        driver_.answers.openPath = kAssets + "/opponent.ms3d";
        window_->preview()->findChild<QToolButton*>("previewModel")->click();
        QVERIFY(preview().scene().hasModel());

        // Opened again (in another window too), the graph finds the model chosen for it.
        window_.reset();
        window_ = driver_.open();
        QVERIFY(window_->openFile(graph));
        QCOMPARE(QFileInfo(preview().scene().modelFile()).fileName(), QString("opponent.ms3d"));
        // Its animations are not beside it: nothing to pose, and the panel says why.
        QVERIFY(!preview().scene().compiled());
    }

    void lineDrawnByDragging() {
        FsmDocument& d = doc();
        const std::int32_t a = d.createState(0, 0), b = d.createState(300, 0);
        CopyName(d.states[a].name, "A");
        CopyName(d.states[b].name, "B");
        window_->fitToView();
        Canvas* canvas = window_->canvas();
        const auto centre = [&](std::int32_t s) {
            return canvas->toScreen(QPointF(d.states[s].x + 50, d.states[s].y + 50)).toPoint();
        };
        const int entries = window_->undoStack()->count();
        SendMouse(canvas, QEvent::MouseButtonPress, centre(a), Qt::LeftButton, Qt::ShiftModifier);
        SendMouse(canvas, QEvent::MouseMove, (centre(a) + centre(b)) / 2, Qt::LeftButton, Qt::ShiftModifier);
        SendMouse(canvas, QEvent::MouseMove, centre(b), Qt::LeftButton, Qt::ShiftModifier);
        SendMouse(canvas, QEvent::MouseButtonRelease, centre(b), Qt::LeftButton, Qt::ShiftModifier);
        QCOMPARE(d.numTransitions, 1);
        QCOMPARE(window_->undoStack()->count(), entries + 1);
        std::int32_t t = 0;
        while (!d.validTransition(t)) ++t;
        QCOMPARE(d.transitions[t].fromState, a);
        QCOMPARE(d.transitions[t].toState, b);
        QCOMPARE(d.transitions[t].activeTimePercentage, 100.0f);
        QCOMPARE(d.states[a].x, 0);  // the box stayed where it was

        // Let go over nothing: no line, no entry.
        const QPoint empty = canvas->toScreen(QPointF(150, 400)).toPoint();
        SendMouse(canvas, QEvent::MouseButtonPress, centre(a), Qt::LeftButton, Qt::ShiftModifier);
        SendMouse(canvas, QEvent::MouseMove, empty, Qt::LeftButton, Qt::ShiftModifier);
        SendMouse(canvas, QEvent::MouseButtonRelease, empty, Qt::LeftButton, Qt::ShiftModifier);
        QCOMPARE(d.numTransitions, 1);
        QCOMPARE(window_->undoStack()->count(), entries + 1);
        window_->undoStack()->undo();
        QCOMPARE(doc().numTransitions, 0);
    }
};

QTEST_MAIN(PreviewTest)
#include "preview_test.moc"
