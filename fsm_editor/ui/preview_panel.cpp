/*
 * Runs the preview dock. setDocument finds the model and compiles the document's saved text,
 * showState looks up the named state's move in the compiled graph, and showFrame poses the scene
 * and labels the frame. When no model compiles, a second graph compiled without a model still
 * gives the timeline its frames. A precise timer drives tick, which turns elapsed time into whole
 * 60 Hz frames scaled by the speed. The message label and the GL view share one stack, and say
 * picks the visible one from sceneProblem_, the model and the compile state.
 */
#include "ui/preview_panel.h"

#include <zelvans/moves.h>

#include <algorithm>
#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "document/fsm_document.h"
#include "move_text.h"
#include "ui/preview_scene.h"
#include "ui/preview_view.h"

namespace movegraph {

namespace {

// Frames per second of a move; tick converts the clock's milliseconds with it.
constexpr double kFramesPerSecond = 60.0;
constexpr const char* kModelKey = "previewModels/";
// Tried in this order, both for a model named after the document and for the search by pattern.
const char* const kModelSuffixes[] = {"ms3d", "zvm", "3ds"};

QString SettingsKey(const QString& path) {
    // A key per document; slashes would nest groups.
    return QString(kModelKey) + QString(path).replace('/', '|').replace('\\', '|');
}

// A model beside the document: one of its own name, else the first by name.
QString ModelBeside(const QString& documentPath) {
    const QFileInfo doc(documentPath);
    const QDir dir = doc.absoluteDir();
    for (const char* suffix : kModelSuffixes) {
        const QString same = dir.filePath(doc.completeBaseName() + "." + suffix);
        if (QFileInfo(same).isFile()) return same;
    }
    QStringList patterns;
    for (const char* suffix : kModelSuffixes) patterns << QString("*.") + suffix;
    // Sorted by name, so when no model has the document's name, "a.zvm" is taken over "b.ms3d"
    // whatever the suffix order.
    const QStringList found = dir.entryList(patterns, QDir::Files, QDir::Name);
    return found.isEmpty() ? QString() : dir.filePath(found.first());
}

}  // namespace

PreviewPanel::PreviewPanel(QWidget* parent)
    : QWidget(parent),
      scene_(std::make_unique<PreviewScene>()),
      framesOnly_(std::make_unique<CZelvansMoveGraph>()) {
    setObjectName("previewPanel");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);

    stack_ = new QStackedWidget(this);
    message_ = new QLabel(stack_);
    message_->setObjectName("previewMessage");
    message_->setWordWrap(true);
    message_->setAlignment(Qt::AlignCenter);
    message_->setMinimumSize(160, 120);
    stack_->addWidget(message_);
    // Without OpenGL, view_ stays null and the stack holds only the message label; say and
    // showFrame test view_ for this.
    if (PreviewView::OpenGlAvailable()) {
        view_ = new PreviewView(*scene_, stack_);
        // A drawing problem is kept in sceneProblem_, so later calls to say keep the message in
        // front of the view.
        view_->onProblem = [this](const QString& why) {
            sceneProblem_ = why;
            say(why);
        };
        stack_->addWidget(view_);
    }
    layout->addWidget(stack_, 1);

    auto* controls = new QHBoxLayout;
    const auto button = [this, controls](const QString& label, const char* name, const QString& tip) {
        auto* b = new QPushButton(label, this);
        b->setObjectName(name);
        b->setToolTip(tip);
        b->setFixedWidth(40);
        controls->addWidget(b);
        return b;
    };
    QPushButton* back = button(QString::fromUtf8("\u25C0|"), "previewBack", tr("One frame back"));
    playButton_ = button(QString::fromUtf8("\u25B6"), "previewPlay", tr("Play or pause"));
    QPushButton* forward = button(QString::fromUtf8("|\u25B6"), "previewForward", tr("One frame forward"));
    connect(back, &QPushButton::clicked, this, &PreviewPanel::stepBack);
    connect(forward, &QPushButton::clicked, this, &PreviewPanel::stepForward);
    connect(playButton_, &QPushButton::clicked, this, &PreviewPanel::togglePlaying);
    loopBox_ = new QCheckBox(tr("Loop"), this);
    loopBox_->setObjectName("previewLoop");
    loopBox_->setChecked(loop_);
    connect(loopBox_, &QCheckBox::toggled, this, &PreviewPanel::setLoop);
    controls->addWidget(loopBox_);
    speedBox_ = new QComboBox(this);
    speedBox_->setObjectName("previewSpeed");
    // Each item's data is the factor itself; index 3 is 1x, which matches the starting speed_.
    for (double s : {0.1, 0.25, 0.5, 1.0, 2.0}) speedBox_->addItem(QString("%1x").arg(s), s);
    speedBox_->setCurrentIndex(3);
    connect(speedBox_, &QComboBox::currentIndexChanged, this,
            [this](int i) { speed_ = speedBox_->itemData(i).toDouble(); });
    controls->addWidget(speedBox_);
    frameLabel_ = new QLabel(this);
    frameLabel_->setObjectName("previewFrame");
    // Its text changes with every frame: the dock must not change width with it.
    frameLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    frameLabel_->setMinimumWidth(frameLabel_->fontMetrics().horizontalAdvance("frame 000 / 000 recovery"));
    controls->addWidget(frameLabel_, 1);
    auto* model = new QToolButton(this);
    model->setObjectName("previewModel");
    model->setText(tr("Model..."));
    model->setToolTip(tr("Choose the character model shown for this document"));
    connect(model, &QToolButton::clicked, this, &PreviewPanel::chooseModel);
    controls->addWidget(model);
    layout->addLayout(controls);

    timeline_ = new Timeline(this);
    // Choosing a frame stops playback first, so the timer does not move the frame away from the
    // one chosen.
    timeline_->onFrameChosen = [this](int f) {
        pause();
        setFrame(f);
    };
    // A boundary drag pauses too, and its start, each step and its end are handed on for the
    // window to edit the document.
    timeline_->onDragStarted = [this](PhaseBoundary) {
        pause();
        if (onPhaseDragStarted) onPhaseDragStarted();
    };
    timeline_->onDragged = [this](PhaseBoundary b, int f) {
        if (onPhaseDragged) onPhaseDragged(b, f);
    };
    timeline_->onDragFinished = [this] {
        if (onPhaseDragFinished) onPhaseDragFinished();
    };
    layout->addWidget(timeline_);

    // Keys while the dock has the focus, as in animation tools: , and . step, Space plays.
    const auto key = [this](const QKeySequence& keys, void (PreviewPanel::*action)()) {
        auto* shortcut = new QShortcut(keys, this);
        // These keys act only while the focus is inside the panel, so Space and comma keep their
        // meaning elsewhere.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    key(QKeySequence(Qt::Key_Comma), &PreviewPanel::stepBack);
    key(QKeySequence(Qt::Key_Period), &PreviewPanel::stepForward);
    key(QKeySequence(Qt::Key_Space), &PreviewPanel::togglePlaying);

    playTimer_ = new QTimer(this);
    playTimer_->setTimerType(Qt::PreciseTimer);
    // 1000 / 120 is 8 ms in integer division, about twice per 60 Hz frame; tick works from elapsed
    // time, so a late timeout does not slow the move.
    playTimer_->setInterval(1000 / 120);
    connect(playTimer_, &QTimer::timeout, this, &PreviewPanel::tick);
    say(tr("Select a state to see its move."));
}

// Members are destroyed before the QWidget base deletes its children, so without this line scene_
// would go before the view that draws it.
PreviewPanel::~PreviewPanel() {
    // The view draws the scene: it goes first.
    delete view_;
    view_ = nullptr;
}

QString PreviewPanel::message() const {
    return stack_->currentWidget() == message_ ? message_->text() : sceneProblem_;
}

void PreviewPanel::say(const QString& text) {
    // Without OpenGL the timeline still works; the picture says why it is missing.
    const QString noGl = tr("OpenGL is not available here: the move is not drawn, its timeline is.");
    // With a view the text is shown as given; without one, an empty text becomes the OpenGL notice
    // and any other text gets the notice as a second line.
    message_->setText(view_ ? text : text.isEmpty() ? noGl : text + "\n" + noGl);
    // The view is shown only when all four hold: a view exists, no problem is held, a model is
    // loaded and the scene has compiled.
    if (!view_ || !sceneProblem_.isEmpty() || !scene_->hasModel() || !scene_->compiled()) {
        stack_->setCurrentWidget(message_);
    } else {
        stack_->setCurrentWidget(view_);
    }
}

void PreviewPanel::setDocument(const FsmDocument* doc, const QString& path) {
    // The model is looked for again only when the path changed or none is loaded; the document is
    // compiled on every call.
    const bool moved = path != path_ || !scene_->hasModel();
    doc_ = doc;
    path_ = path;
    if (moved) findModel();
    compile();
}

void PreviewPanel::findModel() {
    // A model remembered for this path comes first; when none is stored or its file is gone, one
    // beside the document is used.
    QString file = path_.isEmpty() ? QString() : QSettings().value(SettingsKey(path_)).toString();
    if (file.isEmpty() || !QFileInfo(file).isFile()) file = path_.isEmpty() ? QString() : ModelBeside(path_);
    if (file.isEmpty()) {
        if (scene_->hasModel()) return;  // an unsaved document keeps the model chosen for it
        sceneProblem_.clear();
        return;
    }
    if (scene_->modelFile() == QFileInfo(file).absoluteFilePath()) return;
    QString why;
    // A failed load is only recorded here; compile and showFrame then show the reason.
    if (!scene_->loadModel(file, &why)) sceneProblem_ = why;
}

bool PreviewPanel::useModel(const QString& file) {
    QString why;
    if (!scene_->loadModel(file, &why)) {
        sceneProblem_ = why;
        compile();
        return false;
    }
    // The choice is stored under the document's path only when it has one; an unsaved document
    // keeps it only while loaded, since findModel keeps a loaded model when it finds none.
    if (!path_.isEmpty()) QSettings().setValue(SettingsKey(path_), scene_->modelFile());
    compile();
    return true;
}

void PreviewPanel::chooseModel() {
    if (!chooseModelFile) return;
    // The chooser opens in the document's folder, or the working folder for an unsaved document.
    const QString folder = path_.isEmpty() ? QDir::currentPath() : QFileInfo(path_).absolutePath();
    const QString file = chooseModelFile(folder);
    if (!file.isEmpty()) useModel(file);
}

void PreviewPanel::refresh() {
    compile();
}

void PreviewPanel::compile() {
    // The check below compares the saved text, so an edit that leaves the text the same reloads
    // nothing.
    const std::string text = doc_ ? WriteFsm(*doc_) : std::string();
    const QString folder = path_.isEmpty() ? QDir::currentPath() : QFileInfo(path_).absolutePath();
    // The window refreshes after every click; the animations load again only when the graph changed.
    if (doc_ && graph_ && text == compiledText_ && folder == compiledFolder_ &&
        scene_->generation() == compiledGeneration_) {
        showState(state_);
        return;
    }
    compiledText_ = text;
    compiledFolder_ = folder;
    // The scene's generation is part of the key, so a change of it recompiles even unchanged text.
    compiledGeneration_ = scene_->generation();
    // Cleared before compiling, so a failure leaves no graph and no move from the previous text.
    graph_ = nullptr;
    move_ = -1;
    if (!doc_) return showFrame();
    QString why;
    if (scene_->hasModel()) {
        if (scene_->compile(text, folder, &why)) {
            graph_ = &scene_->graph();
            if (view_) sceneProblem_ = view_->problem();
        } else {
            sceneProblem_ = why;
        }
    } else if (sceneProblem_.isEmpty()) {
        // Set only when nothing else is held, so a failed model load keeps its own reason.
        sceneProblem_ = tr("No model beside the document: choose one with Model...");
    }
    if (!graph_) {
        // The timeline needs no model: the frames come from the graph alone.
        const QByteArray dir = QDir::toNativeSeparators(folder).toLocal8Bit();
        // A result of 0 is taken as success; otherwise the first problem is shown unless a reason
        // is already held.
        if (framesOnly_->CompileText(text.data(), text.size(), dir.constData(), nullptr) == 0)
            graph_ = framesOnly_.get();
        else if (framesOnly_->NumProblems() > 0 && sceneProblem_.isEmpty())
            sceneProblem_ = QString::fromUtf8(framesOnly_->Problem(0));
    }
    showState(state_);
}

void PreviewPanel::showState(const QString& name) {
    const bool changed = name != state_;
    state_ = name;
    move_ = -1;
    if (graph_ && !name.isEmpty()) {
        const QByteArray wanted = name.toUtf8();
        ZelvansMoveInfo info{};
        // Every move is checked, so when names repeat, the last match wins.
        for (unsigned m = 0; m < graph_->NumMoves(); ++m)
            if (graph_->GetMove(m, &info) && wanted == info.name) move_ = int(m);
    }
    // A refresh of the same state keeps the playhead after an edit; a different state starts at
    // frame 0.
    if (changed) frame_ = 0;
    timeline_->setMove(timelineMove(move_));
    if (move_ < 0) pause();
    showFrame();
}

TimelineMove PreviewPanel::timelineMove(int move) const {
    TimelineMove t;
    t.name = state_;
    ZelvansMoveInfo info{};
    // Without a move, only the name is set and valid stays false.
    if (!graph_ || move < 0 || !graph_->GetMove(unsigned(move), &info)) return t;
    t.valid = true;
    t.totalFrames = info.totalFrames;
    t.hasPhases = info.startupFrames + info.activeFrames + info.recoveryFrames > 0;
    t.startupFrames = info.startupFrames;
    t.activeFrames = info.activeFrames;
    t.endingFrame = info.endingFrame;
    t.blendInFrames = info.blendInFrames;
    t.lengthMs = info.lengthMs;
    for (unsigned i = 0; i < graph_->NumTransitions(unsigned(move)); ++i) {
        ZelvansMoveCommand c{};
        if (!graph_->GetTransition(unsigned(move), i, &c)) continue;
        TimelineLine line;
        line.commanded = c.commanded != 0;
        // A default transition starts at the move's ending frame, a commanded one at its own
        // window start.
        line.windowStart = line.commanded ? c.windowStart : info.endingFrame;
        const QString command = line.commanded ? QString::fromStdString(movetext::DirectionText(c.joystick) +
                                                                        "+" + movetext::ButtonText(c.buttons))
                                               : tr("default");
        line.label = QString("%1 \u2192 %2  from %3")
                         .arg(command, QString::fromStdString(movetext::MoveName(*graph_, c.toMove)))
                         .arg(line.windowStart);
        t.lines.push_back(line);
    }
    return t;
}

void PreviewPanel::showFrame() {
    ZelvansMoveInfo info{};
    const bool known = graph_ && move_ >= 0 && graph_->GetMove(unsigned(move_), &info);
    if (!known) {
        frameLabel_->setText(QString());
        say(state_.isEmpty()           ? tr("Select a state to see its move.")
            : !sceneProblem_.isEmpty() ? sceneProblem_
                                       : tr("%1 has no move to show.").arg(state_));
        // No move: no picture of a pose that belongs to none.
        stack_->setCurrentWidget(message_);
        return;
    }
    // E.g. frame 75 of a 60-frame move becomes 59; a move of 0 frames gives 0.
    frame_ = std::clamp(frame_, 0, std::max(0, info.totalFrames - 1));
    timeline_->setFrame(frame_);
    const char* phase = "";
    // Phases are named only when counts are given: with startup 5 and active 3, frames 0-4 are
    // startup, 5-7 active and 8 onward recovery.
    if (info.startupFrames + info.activeFrames + info.recoveryFrames > 0) {
        phase = frame_ < info.startupFrames                       ? " startup"
                : frame_ < info.startupFrames + info.activeFrames ? " active"
                                                                  : " recovery";
    }
    QString label = tr("frame %1 / %2%3").arg(frame_).arg(info.totalFrames).arg(tr(phase));
    // The measured draw rate and the view's size are shown only while playing.
    if (playing() && view_ && drawRate_ > 0)
        label += tr("  %1 fps at %2x%3").arg(drawRate_, 0, 'f', 0).arg(view_->width()).arg(view_->height());
    frameLabel_->setText(label);
    // Only the scene's own graph is posed; the model-less graph has no model to pose.
    if (graph_ == &scene_->graph()) scene_->pose(move_, frame_);
    say(sceneProblem_.isEmpty() ? QString() : sceneProblem_);
    if (view_ && stack_->currentWidget() == view_) view_->update();
}

void PreviewPanel::setFrame(int frame) {
    frame_ = frame;
    showFrame();
}

void PreviewPanel::stepForward() {
    pause();
    ZelvansMoveInfo info{};
    if (!graph_ || !graph_->GetMove(unsigned(std::max(0, move_)), &info) || move_ < 0) return;
    // At the last frame it wraps to 0 when looping, else it stays where it is.
    setFrame(frame_ + 1 < info.totalFrames ? frame_ + 1 : (loop_ ? 0 : frame_));
}

void PreviewPanel::stepBack() {
    pause();
    ZelvansMoveInfo info{};
    if (!graph_ || move_ < 0 || !graph_->GetMove(unsigned(move_), &info)) return;
    // At frame 0 it wraps to the last frame when looping, else it stays at 0.
    setFrame(frame_ > 0 ? frame_ - 1 : (loop_ ? info.totalFrames - 1 : 0));
}

void PreviewPanel::play() {
    if (move_ < 0) return;
    // The carried fraction and both clocks restart, so time spent paused is not played as frames.
    carriedFrames_ = 0;
    clock_.start();
    rateClock_.start();
    // The count of frames drawn so far is the base for the first rate, measured a second later.
    rateFrames_ = view_ ? view_->framesDrawn() : 0;
    drawRate_ = 0;
    playTimer_->start();
    playButton_->setText(QString::fromUtf8("\u2016"));
}

void PreviewPanel::pause() {
    const bool was = playing();
    playTimer_->stop();
    playButton_->setText(QString::fromUtf8("\u25B6"));
    if (was && move_ >= 0) showFrame();  // the frame rate goes from the label
}

void PreviewPanel::togglePlaying() {
    playing() ? pause() : play();
}

bool PreviewPanel::playing() const {
    return playTimer_->isActive();
}

void PreviewPanel::setLoop(bool loop) {
    loop_ = loop;
    // The box is set only when it differs, so its toggled signal, which calls back here, stops
    // after one round.
    if (loopBox_->isChecked() != loop) loopBox_->setChecked(loop);
}

void PreviewPanel::setSpeed(double speed) {
    // A speed that is not in the list leaves the box as it is but is still used.
    const int i = speedBox_->findData(speed);
    if (i >= 0) speedBox_->setCurrentIndex(i);
    speed_ = speed;
}

void PreviewPanel::tick() {
    ZelvansMoveInfo info{};
    if (!graph_ || move_ < 0 || !graph_->GetMove(unsigned(move_), &info)) return pause();
    // The frames the view really drew over the last second.
    if (view_ && rateClock_.elapsed() >= 1000) {
        // E.g. 118 frames drawn over 1004 ms gives about 117.5 fps; restart also begins the next
        // second.
        drawRate_ = (view_->framesDrawn() - rateFrames_) * 1000.0 / rateClock_.restart();
        rateFrames_ = view_->framesDrawn();
    }
    // Whole frames of 1/60 s of the clock, scaled by the speed; the rest carries over.
    carriedFrames_ += clock_.restart() / 1000.0 * kFramesPerSecond * speed_;
    // E.g. 20 ms at 1x is 1.2 frames: one step now and 0.2 carried; at 0.1x about 167 ms pass
    // before one step.
    const int steps = int(std::floor(carriedFrames_));
    if (steps <= 0) {
        // No whole frame yet: the frame stays the same, but the view is still asked to redraw.
        if (view_) view_->update();
        return;
    }
    carriedFrames_ -= steps;
    int next = frame_ + steps;
    // Past the end without looping, it stops on the last frame and pauses.
    if (next >= info.totalFrames) {
        if (!loop_) {
            setFrame(info.totalFrames - 1);
            return pause();
        }
        // E.g. frame 58 plus 4 steps in a 60-frame move gives 62 % 60 = 2; std::max keeps a
        // 0-frame move from a modulo by zero.
        next %= std::max(1, info.totalFrames);
    }
    setFrame(next);
}

}  // namespace movegraph
