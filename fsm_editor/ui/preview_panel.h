// The preview dock: the selected state's move played on the character model
// (drawn by the renderer plug-in), its controls (play, pause, a frame back
// and forward, loop, speed), and the timeline of its frames underneath. The
// model is the document's (found beside it, or chosen once and remembered
// for that document); without OpenGL or a model the panel says so and the
// timeline still works.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QElapsedTimer>
#include <QString>
#include <QWidget>

#include "ui/timeline.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTimer;
class CZelvansMoveGraph;

namespace movegraph {

class FsmDocument;
class PreviewScene;
class PreviewView;

class PreviewPanel : public QWidget {
    Q_OBJECT
public:
    explicit PreviewPanel(QWidget* parent = nullptr);
    ~PreviewPanel() override;

    // The document shown and where it is saved ("" when never saved); a new
    // path looks for the model again.
    void setDocument(const FsmDocument* doc, const QString& path);
    // Compiles the document again (after an edit) and shows the state again.
    void refresh();
    // The state whose move is shown, by name ("" for none).
    void showState(const QString& name);
    QString stateShown() const { return state_; }

    // Uses this model file for the document from now on (remembered per document).
    bool useModel(const QString& file);
    // Asks for a model file through `chooseModel`.
    void chooseModel();

    void play();
    void pause();
    bool playing() const;
    void togglePlaying();
    void stepForward();
    void stepBack();
    void setLoop(bool loop);
    void setSpeed(double speed);
    void setFrame(int frame);
    int frame() const { return frame_; }

    PreviewScene& scene() const { return *scene_; }
    Timeline* timeline() const { return timeline_; }
    // What the panel says instead of (or about) the picture; "" when all is well.
    QString message() const;
    // The GL view, or null when OpenGL is unavailable.
    PreviewView* view() const { return view_; }
    // The compiled graph the timeline reads: the scene's, or one without a model.
    const CZelvansMoveGraph* graph() const { return graph_; }

    // A file chooser for models: (title, folder) -> path, "" when cancelled.
    std::function<QString(const QString& folder)> chooseModelFile;
    // Phase boundary drags on the timeline, for the window to edit the document.
    std::function<void()> onPhaseDragStarted;
    std::function<void(PhaseBoundary, int frame)> onPhaseDragged;
    std::function<void()> onPhaseDragFinished;

private:
    void findModel();
    void compile();
    void showFrame();
    void tick();
    void say(const QString& text);
    TimelineMove timelineMove(int move) const;

    std::unique_ptr<PreviewScene> scene_;
    std::unique_ptr<CZelvansMoveGraph> framesOnly_;  // for the timeline when there is no model
    const CZelvansMoveGraph* graph_ = nullptr;
    const FsmDocument* doc_ = nullptr;
    QString path_;
    QString state_;
    int move_ = -1;
    int frame_ = 0;
    bool loop_ = true;
    double speed_ = 1.0;
    double carriedFrames_ = 0;
    QElapsedTimer clock_;
    QElapsedTimer rateClock_;  // the frame rate shown while playing
    long long rateFrames_ = 0;
    double drawRate_ = 0;
    QString sceneProblem_;
    // What the graph shown was compiled from.
    std::string compiledText_;
    QString compiledFolder_;
    int compiledGeneration_ = -1;

    QStackedWidget* stack_ = nullptr;
    PreviewView* view_ = nullptr;
    QLabel* message_ = nullptr;
    QLabel* frameLabel_ = nullptr;
    QPushButton* playButton_ = nullptr;
    QCheckBox* loopBox_ = nullptr;
    QComboBox* speedBox_ = nullptr;
    QTimer* playTimer_ = nullptr;
    Timeline* timeline_ = nullptr;
};

}  // namespace movegraph
