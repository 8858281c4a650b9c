#include "ui/main_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QCursor>
#include <QDir>
#include <QGridLayout>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStatusBar>

#include "fsm/fsm_file.h"
#include "document/fsm_strings.h"
#include "import/joint_import.h"
#include "ui/canvas.h"
#include "ui/state_dialog.h"
#include "ui/transition_dialog.h"

namespace movegraph {

namespace {

constexpr int kScrollRange = 10000;
constexpr int kScrollStart = 5000;
constexpr int kLineStep = 5;
constexpr int kPageStep = 25;

QString Name(const char* utf8) { return QString::fromUtf8(utf8); }

QString Filters(const char* specific) { return QString("%1;;%2").arg(text::kAllFilter, specific); }

}  // namespace

bool EnterFolderArgument(const QStringList& arguments) {
    if (arguments.size() < 2 || arguments.at(1).isEmpty()) return true;
    return QDir::setCurrent(arguments.at(1));
}

MainWindow::MainWindow(EditorHooks hooks, QWidget* parent)
    : QMainWindow(parent), hooks_(std::move(hooks)), document_(std::make_unique<FsmDocument>()) {
    setObjectName("mainWindow");
    setWindowTitle(text::kMainCaption);

    auto* central = new QWidget(this);
    auto* grid = new QGridLayout(central);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    canvas_ = new Canvas(central);
    horizontal_ = new QScrollBar(Qt::Horizontal, central);
    horizontal_->setObjectName("horizontalBar");
    vertical_ = new QScrollBar(Qt::Vertical, central);
    vertical_->setObjectName("verticalBar");
    for (QScrollBar* bar : {horizontal_, vertical_}) {
        bar->setRange(0, kScrollRange);
        bar->setValue(kScrollStart);
        bar->setSingleStep(kLineStep);
        bar->setPageStep(kPageStep);
        connect(bar, &QScrollBar::actionTriggered, this, [this, bar](int action) { scrolled(bar, action); });
    }
    grid->addWidget(canvas_, 0, 0);
    grid->addWidget(vertical_, 0, 1);
    grid->addWidget(horizontal_, 1, 0);
    setCentralWidget(central);

    canvas_->onMousePress = [this](QMouseEvent* e) { mousePress(e); };
    canvas_->onMouseMove = [this](QMouseEvent* e) { mouseMove(e); };
    canvas_->onMouseRelease = [this](QMouseEvent* e) { mouseRelease(e); };

    buildMenus();
    statusBar()->setSizeGripEnabled(true);
    showStatus(text::kStatusStart);
    replaceDocument(std::make_unique<FsmDocument>());
    resize(720, 480);
}

MainWindow::~MainWindow() = default;

QAction* MainWindow::addCommand(QMenu* menu, const char* label, const char* object, void (MainWindow::*command)(),
                                const QKeySequence& keys) {
    QAction* action = menu->addAction(label);
    action->setObjectName(object);
    if (!keys.isEmpty()) action->setShortcut(keys);
    connect(action, &QAction::triggered, this, [this, command] { (this->*command)(); });
    return action;
}

void MainWindow::buildMenus() {
    QMenu* file = menuBar()->addMenu(text::kMenuFile);
    addCommand(file, text::kMenuNew, "actionNew", &MainWindow::newDocument, QKeySequence::New);
    addCommand(file, text::kMenuOpen, "actionOpen", &MainWindow::openDocument, QKeySequence::Open);
    file->addSeparator();
    QAction* save = file->addAction(text::kMenuSave);
    save->setObjectName("actionSave");
    save->setShortcut(QKeySequence::Save);
    connect(save, &QAction::triggered, this, [this] { saveDocument(); });
    file->addSeparator();
    QAction* exit = file->addAction(text::kMenuExit);
    exit->setObjectName("actionExit");
    connect(exit, &QAction::triggered, this, &QWidget::close);

    QMenu* edit = menuBar()->addMenu(text::kMenuEdit);
    addCommand(edit, text::kMenuCopy, "actionCopy", &MainWindow::copyState, QKeySequence::Copy);
    addCommand(edit, text::kMenuPaste, "actionPaste", &MainWindow::pasteState, QKeySequence::Paste);
    addCommand(edit, text::kMenuDelete, "actionDelete", &MainWindow::deleteState, QKeySequence(Qt::Key_Delete));

    QMenu* items = menuBar()->addMenu(text::kMenuItems);
    addCommand(items, text::kMenuState, "actionState", &MainWindow::createState);
    addCommand(items, text::kMenuTransition, "actionTransition", &MainWindow::createTransition);
    items->addSeparator();
    addCommand(items, text::kMenuShortcut, "actionShortcut", &MainWindow::createShortcut);

    QMenu* tools = menuBar()->addMenu(text::kMenuTools);
    addCommand(tools, text::kMenuLockIntoGrids, "actionLockIntoGrids", &MainWindow::lockIntoGrids);
    addCommand(tools, text::kMenuImportJoints, "actionImportJoints", &MainWindow::importJoints);
}

QString MainWindow::statusText() const { return statusBar()->currentMessage(); }

void MainWindow::showStatus(const QString& message) { statusBar()->showMessage(message); }

void MainWindow::message(const QString& caption, const QString& body, int icon) {
    QMessageBox box(static_cast<QMessageBox::Icon>(icon), caption, body, QMessageBox::Ok, this);
    hooks_.runMessageBox(box);
}

void MainWindow::redraw() { canvas_->update(); }

QPoint MainWindow::canvasCentre() const { return QPoint(canvas_->width() / 2, canvas_->height() / 2); }

void MainWindow::replaceDocument(std::unique_ptr<FsmDocument> document) {
    document_ = std::move(document);
    document_->redraw = [this] { redraw(); };
    canvas_->setDocument(document_.get());
    draggedTransition_ = kNone;
    draggedState_ = kNone;
    draggedShortcut_ = kNone;
    copiedState_ = kNone;
    redraw();
}

bool MainWindow::settleUnsavedChanges() {
    if (!document_->modified()) return true;
    QMessageBox box(QMessageBox::Question, text::kSaveChangesCaption, text::kSaveChanges,
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
    box.setDefaultButton(QMessageBox::Save);
    switch (hooks_.runMessageBox(box)) {
    case QMessageBox::Save:
        return saveDocument();
    case QMessageBox::Discard:
        return true;
    default:
        return false;
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (settleUnsavedChanges()) {
        event->accept();
    } else {
        event->ignore();
    }
}

// ---------------------------------------------------------------- commands

void MainWindow::newDocument() {
    if (!settleUnsavedChanges()) return;
    replaceDocument(std::make_unique<FsmDocument>());
}

void MainWindow::openDocument() {
    const QString path = hooks_.chooseOpenFile(this, QString(), Filters(text::kFsmFilter), text::kFsmFilter);
    if (path.isEmpty()) return;
    // Read into a fresh document first: a file that cannot be read must not
    // cost the designer the machine on screen.
    auto fresh = std::make_unique<FsmDocument>();
    const char* reason = nullptr;
    if (!LoadFsmFile(QDir::toNativeSeparators(path).toLocal8Bit().toStdString(), *fresh, &reason)) {
        message(text::kWarningCaption, QString(text::kOpenFailed).arg(path, reason), QMessageBox::Warning);
        return;
    }
    if (!settleUnsavedChanges()) return;
    replaceDocument(std::move(fresh));
}

bool MainWindow::saveDocument() {
    const QString chosen = hooks_.chooseSaveFile(this, QString(), Filters(text::kFsmFilter), text::kFsmFilter);
    if (chosen.isEmpty()) return false;
    const std::string path = WithFsmExtension(chosen.toLocal8Bit().toStdString());
    const char* reason = nullptr;
    if (!SaveFsmFile(path, *document_, &reason)) {
        message(text::kWarningCaption, QString(text::kSaveFailed).arg(QString::fromLocal8Bit(path.c_str()), reason),
                QMessageBox::Warning);
        return false;
    }
    return true;
}

void MainWindow::copyState() { copiedState_ = document_->selectedState; }

void MainWindow::pasteState() {
    if (!document_->validState(copiedState_)) return;
    const QPoint p = canvas_->mapFromGlobal(QCursor::pos());
    const std::int32_t s = document_->addState(p.x(), p.y());
    if (s == kNone) return;
    // The copy takes the attributes the original has now, not at Copy time.
    FsmDocument::copyAttributes(document_->states[s], document_->states[copiedState_]);
    document_->selectedState = s;
    draggedState_ = s;
    redraw();
}

void MainWindow::deleteState() {
    FsmDocument& doc = *document_;
    const std::int32_t s = doc.selectedState;
    if (!doc.validState(s)) return;
    doc.deleteState(s);
    // Release every reference the deletion freed.
    if (copiedState_ == s) copiedState_ = kNone;
    if (draggedState_ == s) draggedState_ = kNone;
    if (!doc.validShortcut(draggedShortcut_)) draggedShortcut_ = kNone;
    if (!doc.validTransition(draggedTransition_)) draggedTransition_ = kNone;
    doc.selectedState = kNone;
    redraw();
}

void MainWindow::createState() {
    const QPoint c = canvasCentre();
    document_->selectedState = document_->addState(c.x(), c.y());
    redraw();
    showStatus(text::kStatusStateCreated);
}

void MainWindow::createTransition() {
    const QPoint c = canvasCentre();
    document_->selectedTransition = document_->addTransition(c.x(), c.y());
    redraw();
    showStatus(text::kStatusTransitionCreated);
}

void MainWindow::createShortcut() {
    FsmDocument& doc = *document_;
    if (!doc.validState(doc.selectedState)) {
        showStatus(text::kStatusNoStateSelected);
        return;
    }
    const QPoint c = canvasCentre();
    doc.selectedShortcut = doc.addShortcut(c.x(), c.y(), doc.selectedState);
    doc.selectedState = kNone;
    redraw();
    showStatus(text::kStatusStateCreated);
}

void MainWindow::lockIntoGrids() {
    document_->snapToGrid();
    redraw();
}

void MainWindow::importJoints() {
    const QString path = hooks_.chooseOpenFile(this, QDir::currentPath(), Filters(text::kZvmFilter), text::kZvmFilter);
    if (path.isEmpty()) return;
    if (!ImportJoints(*document_, QDir::toNativeSeparators(path).toLocal8Bit().constData())) {
        // Reported rather than wiping the joint names the states refer to.
        message(text::kWarningCaption, QString(text::kImportFailed).arg(path), QMessageBox::Warning);
        return;
    }
    showStatus(text::kStatusJointsImported);
}

// ---------------------------------------------------------------- scrolling

void MainWindow::scrolled(QScrollBar* bar, int action) {
    std::int32_t& position = bar == horizontal_ ? horizontalPosition_ : verticalPosition_;
    std::int32_t d = 0;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: d = kLineStep; break;
    case QAbstractSlider::SliderSingleStepAdd: d = -kLineStep; break;
    case QAbstractSlider::SliderPageStepSub: d = kPageStep; break;
    case QAbstractSlider::SliderPageStepAdd: d = -kPageStep; break;
    case QAbstractSlider::SliderMove: d = bar->sliderPosition() - position; break;
    default: break;
    }
    // The records themselves move; the bar shows the running sum of moves.
    position += d;
    bar->setSliderPosition(position);
    if (bar == horizontal_) {
        document_->shiftAll(d, 0);
    } else {
        document_->shiftAll(0, d);
    }
    redraw();
}

// ---------------------------------------------------------------- mouse

void MainWindow::mousePress(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        leftPress(p);
    } else if (event->button() == Qt::RightButton) {
        rightPress(p, event->modifiers() & Qt::ControlModifier);
    }
}

void MainWindow::mouseRelease(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) leftRelease(event->position().toPoint());
}

QString MainWindow::transitionStatus(const char* format, std::int32_t transition) const {
    const FsmTransition& t = document_->transitions[transition];
    return QString(format).arg(Name(document_->stateName(t.fromName)), Name(document_->stateName(t.toName)));
}

void MainWindow::leftPress(QPoint p) {
    FsmDocument& doc = *document_;
    QString status;
    FsmPointRef hit = doc.findTransitionPointAt(p.x(), p.y());
    if (!hit.found()) hit = doc.findTransitionSegmentAt(p.x(), p.y());
    if (hit.found()) {
        draggedTransition_ = hit.transition;
        draggedPoint_ = hit.index;
        doc.selectedTransition = hit.transition;
        status = transitionStatus(text::kStatusSelectedTransition, hit.transition);
    } else if (const std::int32_t s = doc.findStateAt(p.x(), p.y()); s != kNone) {
        draggedState_ = s;
        doc.selectedState = s;
        status = QString(text::kStatusSelectedState).arg(Name(doc.states[s].name));
    } else if (const std::int32_t c = doc.findShortcutAt(p.x(), p.y()); c != kNone) {
        draggedShortcut_ = c;
        doc.selectedShortcut = c;
        status = QString(text::kStatusSelectedShortcut).arg(Name(doc.shortcutTargetName(c)));
    }
    showStatus(status);
    redraw();
}

void MainWindow::mouseMove(QMouseEvent* event) {
    FsmDocument& doc = *document_;
    const QPoint p = event->position().toPoint();
    const std::int64_t height = canvas_->height();
    if (doc.validTransition(draggedTransition_) && p.y() < height) {
        const FsmPoint& point = doc.transitions[draggedTransition_].points[draggedPoint_];
        showStatus(QString(text::kStatusPointDrag).arg(point.x).arg(point.y));
        doc.movePoint(draggedTransition_, draggedPoint_, p.x(), p.y());
    }
    // A box stops following the mouse once it would reach the status line
    // (or leave the top of the canvas).
    const std::int64_t boxBound = height - doc.stateBoxSize + 5;
    const bool boxMayMove = p.y() >= 0 && p.y() < boxBound;
    if (doc.validState(draggedState_) && boxMayMove) {
        const FsmState& s = doc.states[draggedState_];
        showStatus(QString(text::kStatusStateDrag).arg(Name(s.name)).arg(s.x).arg(s.y));
        doc.moveState(draggedState_, p.x(), p.y());
    }
    if (doc.validShortcut(draggedShortcut_) && boxMayMove) {
        const FsmShortcut& c = doc.shortcuts[draggedShortcut_];
        showStatus(QString(text::kStatusStateDrag).arg(Name(doc.shortcutTargetName(draggedShortcut_))).arg(c.x).arg(c.y));
        doc.moveShortcut(draggedShortcut_, p.x(), p.y());
    }
}

void MainWindow::leftRelease(QPoint p) {
    FsmDocument& doc = *document_;
    draggedState_ = kNone;
    draggedShortcut_ = kNone;
    if (!doc.validTransition(draggedTransition_)) {
        draggedTransition_ = kNone;
        return;
    }
    const std::int32_t index = draggedTransition_;
    FsmTransition& t = doc.transitions[index];
    const FsmTransition before = t;
    const int i = draggedPoint_;
    const int last = doc.countPoints(index) - 1;
    const bool isEnd = i == 0 || i == last;
    if (const std::int32_t x = doc.findStateAt(p.x(), p.y()); x != kNone) {
        if (i == 0) {
            t.fromState = x;
            t.fromShortcut = kNone;
            t.fromName = x;
        } else if (i == last) {
            t.toState = x;
            t.toShortcut = kNone;
            t.toName = x;
        }
    } else if (const std::int32_t c = doc.findShortcutAt(p.x(), p.y()); c != kNone) {
        if (i == 0) {
            t.fromShortcut = c;
            t.fromState = kNone;
            t.fromName = doc.shortcuts[c].target;
        } else if (i == last) {
            t.toShortcut = c;
            t.toState = kNone;
            t.toName = doc.shortcuts[c].target;
        }
    } else if (i == 0) {
        t.fromState = t.fromShortcut = t.fromName = kNone;
    } else if (i == last) {
        t.toState = t.toShortcut = t.toName = kNone;
    }
    const bool attachedHere = isEnd && (i == 0 ? t.fromName : t.toName) != kNone;
    if (attachedHere) showStatus(transitionStatus(text::kStatusConnected, index));
    // Green only when both ends lead somewhere, whatever they are attached to.
    const bool fromAttached = t.fromState != kNone || t.fromShortcut != kNone;
    const bool toAttached = t.toState != kNone || t.toShortcut != kNone;
    t.connected = fromAttached && toAttached;
    // A click that changed nothing is not an edit worth asking about.
    const bool changed = t.fromState != before.fromState || t.toState != before.toState ||
                         t.fromShortcut != before.fromShortcut || t.toShortcut != before.toShortcut ||
                         t.connected != before.connected;
    if (changed) doc.setModified(true);
    redraw();
    draggedTransition_ = kNone;
}

void MainWindow::rightPress(QPoint p, bool control) {
    FsmDocument& doc = *document_;
    if (control) {
        const FsmPointRef hit = doc.findTransitionSegmentAt(p.x(), p.y());
        if (hit.found()) {
            doc.insertPoint(hit.transition, p.x(), p.y(), hit.index);
            showStatus(text::kStatusPointInserted);
        }
        draggedTransition_ = kNone;
        return;
    }
    const FsmPointRef point = doc.findTransitionPointAt(p.x(), p.y());
    if (point.found()) {
        openTransitionProperties(point.transition);
    } else if (const std::int32_t s = doc.findStateAt(p.x(), p.y()); s != kNone) {
        openStateProperties(s);
    }
}

void MainWindow::openTransitionProperties(std::int32_t transition) {
    FsmDocument& doc = *document_;
    showStatus(text::kStatusTransitionProperties);
    TransitionDialog dialog(this, doc.transitions[transition], doc);
    if (hooks_.runDialog(dialog) == QDialog::Accepted) {
        if (dialog.choseStartingState() && !doc.validState(doc.startingState)) {
            message(text::kWarningCaption, text::kNoStartingState, QMessageBox::Warning);
        } else {
            FsmTransition& t = doc.transitions[transition];
            t = dialog.edited();
            if (dialog.choseStartingState()) {
                // The end stays where it is; only its attachment changes.
                t.toName = doc.startingState;
                t.toState = doc.startingState;
                t.toShortcut = kNone;
                t.connected = 1;
            }
            doc.setModified(true);
        }
    }
    draggedTransition_ = kNone;
    redraw();
}

void MainWindow::openStateProperties(std::int32_t state) {
    FsmDocument& doc = *document_;
    showStatus(text::kStatusStateProperties);
    StateDialog dialog(this, doc.states[state], doc, hooks_);
    if (hooks_.runDialog(dialog) == QDialog::Accepted) {
        FsmState& s = doc.states[state];
        s = dialog.edited();
        doc.setModified(true);
        if (s.flags & kStartingStateFlag) {
            if (doc.validState(doc.startingState) && doc.startingState != state) {
                message(text::kWarningCaption, text::kAlreadyStartingState, QMessageBox::Warning);
                // Keep one marked state, so the file agrees with the window.
                s.flags &= ~kStartingStateFlag;
            } else {
                doc.startingState = state;
            }
        } else if (doc.startingState == state) {
            doc.startingState = kNone;
        }
    }
    draggedState_ = kNone;
    redraw();
}

}  // namespace movegraph
