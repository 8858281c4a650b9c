// The move's frames at 60 Hz as the runtime counts them, in a strip under the
// preview: the phases (startup, active, recovery), the blend-in, the default
// transition's frame, and below them the command window of each line out of
// the state. A click chooses a frame; dragging a phase boundary reports the
// frame it is dragged to, so the window can store new percentages.
#pragma once

#include <functional>
#include <vector>

#include <QString>
#include <QWidget>

namespace zelvans::fsm {
struct FsmState;
}

namespace movegraph {

using zelvans::fsm::FsmState;

// One line out of the state: where its command is taken.
struct TimelineLine {
    QString label;        // the command and the state it goes to
    int windowStart = 0;  // first frame the command is taken
    bool commanded = false;
};

struct TimelineMove {
    bool valid = false;
    QString name;
    int totalFrames = 0;
    bool hasPhases = false;
    int startupFrames = 0;  // the first active frame's number
    int activeFrames = 0;
    int endingFrame = 0;  // where the default transition fires
    int blendInFrames = 0;
    double lengthMs = 0;
    std::vector<TimelineLine> lines;
};

// The phase boundaries a drag moves: before the first active frame and
// before the first recovery frame.
enum class PhaseBoundary { ActiveStart, RecoveryStart };

// Moves a phase boundary of the state to `frame` of a move `lengthMs` long:
// the two phases beside it trade percentage, the third keeps its own, and the
// result compiles to that frame under the runtime's numbering. False (the
// state unchanged) when the state has no phases or no length.
bool MovePhaseBoundary(FsmState& state, PhaseBoundary boundary, int frame, double lengthMs);

// A percentage of a move `lengthMs` long that the runtime turns into exactly
// `frame` frames, rounded down to hundredths where that still holds.
float PercentForFrame(int frame, double lengthMs);

class Timeline : public QWidget {
    Q_OBJECT
public:
    explicit Timeline(QWidget* parent = nullptr);

    void setMove(const TimelineMove& move);
    const TimelineMove& move() const { return move_; }
    void setFrame(int frame);
    int frame() const { return frame_; }

    // The x of the left edge of a frame's cell, and the frame under an x.
    double frameX(int frame) const;
    int frameAt(double x) const;

    std::function<void(int frame)> onFrameChosen;
    std::function<void(PhaseBoundary)> onDragStarted;
    std::function<void(PhaseBoundary, int frame)> onDragged;
    std::function<void()> onDragFinished;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int boundaryFrame(PhaseBoundary boundary) const;
    bool nearBoundary(double x, PhaseBoundary* boundary) const;

    TimelineMove move_;
    int frame_ = 0;
    bool dragging_ = false;
    PhaseBoundary dragged_ = PhaseBoundary::ActiveStart;
    int draggedTo_ = -1;
};

}  // namespace movegraph
