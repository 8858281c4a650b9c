/*
 * Hosts the move-graph editor: a canvas with its own scroll bars, docks for problems, inspector,
 * frame data and preview, a find box, menus, and the file, play and view commands. The window owns
 * one FsmDocument, and replaceDocument is the only place it is swapped; that call also clears
 * undo, resets drag state and hands the new pointer to the canvas and preview. Edits call redraw,
 * which repaints at once and restarts a single-shot timer. That timer runs refreshProblems, which
 * restarts a second timer for the frame data, so validation and compiling wait until edits pause.
 * The undo stack's clean state drives the document's modified flag and the window title.
 */
#include "ui/main_window.h"

#include <algorithm>
#include <cmath>

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QGridLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QUndoStack>
#include <QVBoxLayout>

#include "document/fsm_document.h"
#include "document/fsm_namesakes.h"
#include "document/fsm_strings.h"
#include "ui/canvas.h"
#include "ui/frame_data_panel.h"
#include "ui/preview_panel.h"
#include "ui/window_parts.h"

namespace movegraph {

namespace {

// The undo stack keeps at most this many commands; older ones are dropped as new ones are pushed.
constexpr int kUndoLimit = 200;
// The recent-files list and menu hold at most eight paths, newest first.
constexpr int kRecentCount = 8;
// syncScrollBars uses the larger of this margin and one screenful of the view.
constexpr int kScrollMargin = 400;  // document units beyond the drawing
// Measured in screen pixels; syncScrollBars divides it by the zoom, so at zoom 2 one step moves 10
// document units.
constexpr int kScrollStep = 20;
// A QSettings key, stored under the organization and application names that main sets.
constexpr const char* kRecentKey = "recentFiles";

}  // namespace

// Returns true when there is no usable argument, or when the argument is an existing file; in that
// case the file's absolute path goes to file if it is non-null. Any other argument is made the
// current directory, and the result of that attempt is returned, so a path that does not exist
// gives false. arguments.at(0) is the program itself.
bool EnterFolderArgument(const QStringList& arguments, QString* file) {
    if (arguments.size() < 2 || arguments.at(1).isEmpty()) return true;
    const QFileInfo info(arguments.at(1));
    if (info.isFile()) {
        if (file) *file = info.absoluteFilePath();
        return true;
    }
    return QDir::setCurrent(arguments.at(1));
}

// The order of construction matters. replaceDocument, at the end, needs the canvas, preview,
// problem list and both timers to exist, and buildMenus looks up docks by object name. The
// document made here only keeps document_ non-null until then.
MainWindow::MainWindow(EditorHooks hooks, QWidget* parent)
    : QMainWindow(parent), hooks_(std::move(hooks)), document_(std::make_unique<FsmDocument>()) {
    setObjectName("mainWindow");
    undo_ = new QUndoStack(this);
    undo_->setUndoLimit(kUndoLimit);
    // Undoing back to the last saved point makes the stack clean again, which clears the modified
    // flag.
    connect(undo_, &QUndoStack::cleanChanged, this, [this](bool clean) {
        document_->setModified(!clean);
        updateTitle();
    });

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
        bar->setSingleStep(kScrollStep);
        // syncScrollBars also sets these values; scrolled ignores those changes through
        // syncingBars_, so there is no loop with viewChanged.
        connect(bar, &QScrollBar::valueChanged, this, [this] { scrolled(); });
    }
    connect(canvas_, &Canvas::viewChanged, this, [this] { syncScrollBars(); });
    grid->addWidget(canvas_, 0, 0);
    grid->addWidget(vertical_, 0, 1);
    grid->addWidget(horizontal_, 1, 0);
    setCentralWidget(central);

    // The canvas only forwards raw events. A double click is turned into document coordinates
    // before it reaches doubleClick.
    canvas_->onMousePress = [this](QMouseEvent* e) { mousePress(e); };
    canvas_->onMouseMove = [this](QMouseEvent* e) { mouseMove(e); };
    canvas_->onMouseRelease = [this](QMouseEvent* e) { mouseRelease(e); };
    canvas_->onDoubleClick = [this](QMouseEvent* e) { doubleClick(canvas_->toDocument(e->position())); };

    auto* dock = new QDockWidget(text::kMenuProblems, this);
    dock->setObjectName("problemsDock");
    dock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetClosable);
    problems_ = new QListWidget(dock);
    problems_->setObjectName("problemList");
    problems_->setWordWrap(true);
    // A click, or activation by Enter or a double click, both jump to the problem's item.
    connect(problems_, &QListWidget::itemClicked, this, &MainWindow::problemChosen);
    connect(problems_, &QListWidget::itemActivated, this, &MainWindow::problemChosen);
    dock->setWidget(problems_);
    addDockWidget(Qt::RightDockWidgetArea, dock);
    resizeDocks({dock}, {240}, Qt::Horizontal);
    // Edits made during a drag show up in the panel once the mouse rests.
    problemTimer_ = new QTimer(this);
    problemTimer_->setSingleShot(true);
    // Each redraw restarts the timer, so the list refreshes 150 ms after the last edit.
    problemTimer_->setInterval(150);
    connect(problemTimer_, &QTimer::timeout, this, &MainWindow::refreshProblems);

    auto* inspectorDock = new QDockWidget(text::kInspectorCaption, this);
    inspectorDock->setObjectName("inspectorDock");
    inspectorDock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetClosable);
    // Scrolled: the dialog's width must not take the canvas's room.
    auto* inspectorScroll = new QScrollArea(inspectorDock);
    inspectorScroll->setWidgetResizable(true);
    inspector_ = new QWidget(inspectorScroll);
    inspector_->setObjectName("inspector");
    new QVBoxLayout(inspector_);
    inspectorScroll->setWidget(inspector_);
    inspectorDock->setWidget(inspectorScroll);
    addDockWidget(Qt::RightDockWidgetArea, inspectorDock);
    // A tab beside the problems: the canvas keeps its room; Enter or F2 on
    // the canvas brings it forward.
    canvas_->onKeyPress = [this](QKeyEvent* e) { return canvasKey(e); };

    auto* frameDock = new QDockWidget(text::kFrameDataCaption, this);
    frameDock->setObjectName("frameDataDock");
    frameDock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetClosable);
    frameData_ = new FrameDataPanel(frameDock);
    // showState ignores an invalid index, so a name the document does not hold does nothing.
    frameData_->onStateChosen = [this](const QString& name) {
        showState(document_->findStateByName(name.toUtf8().constData()));
    };
    frameDock->setWidget(frameData_);
    // A tab beside the problems: the canvas keeps its room.
    addDockWidget(Qt::RightDockWidgetArea, frameDock);
    // The three right-hand docks share one tabbed area, and the problems tab starts in front.
    tabifyDockWidget(dock, inspectorDock);
    tabifyDockWidget(dock, frameDock);
    dock->raise();
    // Compiling loads every animation: once the edits pause, not per step of a drag.
    frameTimer_ = new QTimer(this);
    frameTimer_->setSingleShot(true);
    // Runs 200 ms after refreshProblems starts it, so it always follows validation.
    frameTimer_->setInterval(200);
    connect(frameTimer_, &QTimer::timeout, this, &MainWindow::refreshFrameData);

    auto* previewDock = new QDockWidget(text::kPreviewCaption, this);
    previewDock->setObjectName("previewDock");
    previewDock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetClosable |
                             QDockWidget::DockWidgetFloatable);
    preview_ = new PreviewPanel(previewDock);
    // The file chooser goes through hooks_, like every dialog this window opens.
    preview_->chooseModelFile = [this](const QString& folder) {
        return hooks_.chooseOpenFile(this, folder, Filters(text::kModelFilter), text::kModelFilter);
    };
    // A whole drag of a phase boundary sits between beginGesture and endGesture. Each step passes
    // boundary 0 for the active start and 1 for any other boundary.
    preview_->onPhaseDragStarted = [this] { beginGesture(); };
    preview_->onPhaseDragged = [this](PhaseBoundary b, int frame) {
        movePhaseBoundary(b == PhaseBoundary::ActiveStart ? 0 : 1, frame);
    };
    preview_->onPhaseDragFinished = [this] { endGesture(text::kUndoPhases); };
    previewDock->setWidget(preview_);
    addDockWidget(Qt::LeftDockWidgetArea, previewDock);
    resizeDocks({previewDock}, {340}, Qt::Horizontal);

    // Return in the find box runs findState.
    auto* bar = addToolBar(text::kMenuView);
    bar->setObjectName("findBar");
    find_ = new QLineEdit(bar);
    find_->setObjectName("findBox");
    find_->setPlaceholderText(text::kFindPlaceholder);
    find_->setClearButtonEnabled(true);
    find_->setMaximumWidth(240);
    connect(find_, &QLineEdit::returnPressed, this, &MainWindow::findState);
    bar->addWidget(find_);

    // This must come after the docks are made, because buildMenus finds them by object name.
    buildMenus();
    statusBar()->setSizeGripEnabled(true);
    showStatus(text::kStatusStart);
    // Connects the first real document to the canvas, the preview and the redraw callback.
    replaceDocument(std::make_unique<FsmDocument>(), QString());
    resize(1200, 760);
}

MainWindow::~MainWindow() {
    // The commands refer to the document; let them go first.
    undo_->clear();
}

// Binds a parameterless member function to the action. An empty key sequence leaves the action
// without a shortcut.
QAction* MainWindow::addCommand(QMenu* menu, const char* label, const char* object,
                                void (MainWindow::*command)(), const QKeySequence& keys) {
    QAction* action = menu->addAction(label);
    action->setObjectName(object);
    if (!keys.isEmpty()) action->setShortcut(keys);
    connect(action, &QAction::triggered, this, [this, command] { (this->*command)(); });
    return action;
}

// Save and Save As are connected by lambdas, not addCommand, because they return bool and
// addCommand takes only void members.
void MainWindow::buildMenus() {
    QMenu* file = menuBar()->addMenu(text::kMenuFile);
    addCommand(file, text::kMenuNew, "actionNew", &MainWindow::newDocument, QKeySequence::New);
    addCommand(file, text::kMenuOpen, "actionOpen", &MainWindow::openDocument, QKeySequence::Open);
    recentMenu_ = file->addMenu(text::kMenuRecent);
    recentMenu_->setObjectName("menuRecent");
    file->addSeparator();
    QAction* save = file->addAction(text::kMenuSave);
    save->setObjectName("actionSave");
    save->setShortcut(QKeySequence::Save);
    connect(save, &QAction::triggered, this, [this] { saveDocument(); });
    QAction* saveAs = file->addAction(text::kMenuSaveAs);
    saveAs->setObjectName("actionSaveAs");
    saveAs->setShortcut(QKeySequence::SaveAs);
    connect(saveAs, &QAction::triggered, this, [this] { saveDocumentAs(); });
    file->addSeparator();
    QAction* exit = file->addAction(text::kMenuExit);
    exit->setObjectName("actionExit");
    connect(exit, &QAction::triggered, this, &QWidget::close);
    // Fills the submenu from the settings straight away.
    rebuildRecentMenu();

    QMenu* edit = menuBar()->addMenu(text::kMenuEdit);
    // The stack's own actions enable themselves and name the command to be undone or redone.
    QAction* undo = undo_->createUndoAction(this, text::kMenuUndo);
    undo->setObjectName("actionUndo");
    undo->setShortcuts(QKeySequence::Undo);
    QAction* redo = undo_->createRedoAction(this, text::kMenuRedo);
    redo->setObjectName("actionRedo");
    redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    edit->addAction(undo);
    edit->addAction(redo);
    edit->addSeparator();
    addCommand(edit, text::kMenuCopy, "actionCopy", &MainWindow::copyState, QKeySequence::Copy);
    addCommand(edit, text::kMenuPaste, "actionPaste", &MainWindow::pasteState, QKeySequence::Paste);
    addCommand(edit, text::kMenuDelete, "actionDelete", &MainWindow::deleteState,
               QKeySequence(Qt::Key_Delete));
    addCommand(edit, text::kMenuSelectAll, "actionSelectAll", &MainWindow::selectAll,
               QKeySequence::SelectAll);

    QMenu* view = menuBar()->addMenu(text::kMenuView);
    QAction* zoomIn = view->addAction(text::kMenuZoomIn);
    zoomIn->setObjectName("actionZoomIn");
    zoomIn->setShortcuts({QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    // Zooms about the canvas centre. Zoom out uses 0.8, the inverse of 1.25, so one step in and
    // one step out return to the same zoom.
    connect(zoomIn, &QAction::triggered, this,
            [this] { canvas_->zoomAbout(QPointF(canvas_->width(), canvas_->height()) / 2, 1.25); });
    QAction* zoomOut = view->addAction(text::kMenuZoomOut);
    zoomOut->setObjectName("actionZoomOut");
    zoomOut->setShortcut(QKeySequence::ZoomOut);
    connect(zoomOut, &QAction::triggered, this,
            [this] { canvas_->zoomAbout(QPointF(canvas_->width(), canvas_->height()) / 2, 0.8); });
    QAction* actual = view->addAction(text::kMenuActualSize);
    actual->setObjectName("actionActualSize");
    actual->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    // The factor brings the zoom back to 1; at zoom 2.5 the factor is 0.4.
    connect(actual, &QAction::triggered, this, [this] {
        canvas_->zoomAbout(QPointF(canvas_->width(), canvas_->height()) / 2, 1.0 / canvas_->zoom());
    });
    addCommand(view, text::kMenuFitToView, "actionFitToView", &MainWindow::fitToView,
               QKeySequence(Qt::CTRL | Qt::Key_1));
    QAction* findAction = view->addAction(text::kFindPlaceholder);
    findAction->setObjectName("actionFind");
    findAction->setShortcut(QKeySequence::Find);
    // Selecting the old text means the next typed search replaces it.
    connect(findAction, &QAction::triggered, this, [this] {
        find_->setFocus();
        find_->selectAll();
    });
    view->addSeparator();
    // Only the problems and preview docks get toggle actions in this menu.
    view->addAction(findChild<QDockWidget*>("problemsDock")->toggleViewAction());
    view->addAction(findChild<QDockWidget*>("previewDock")->toggleViewAction());

    QMenu* items = menuBar()->addMenu(text::kMenuItems);
    addCommand(items, text::kMenuState, "actionState", &MainWindow::createState);
    addCommand(items, text::kMenuTransition, "actionTransition", &MainWindow::createTransition);
    items->addSeparator();
    addCommand(items, text::kMenuShortcut, "actionShortcut", &MainWindow::createShortcut);

    QMenu* tools = menuBar()->addMenu(text::kMenuTools);
    addCommand(tools, text::kMenuLockIntoGrids, "actionLockIntoGrids", &MainWindow::lockIntoGrids);
    addCommand(tools, text::kMenuImportJoints, "actionImportJoints", &MainWindow::importJoints);
    addCommand(tools, text::kMenuCharacterRules, "actionCharacterRules", &MainWindow::editCharacterRules);
    tools->addSeparator();
    addCommand(tools, text::kMenuPlay, "actionPlay", &MainWindow::play, QKeySequence(Qt::Key_F5));
}

QString MainWindow::statusText() const {
    return statusBar()->currentMessage();
}

void MainWindow::showStatus(const QString& message) {
    statusBar()->showMessage(message);
}

// The icon and buttons are passed as ints and cast to the QMessageBox enums. Callers compare the
// result with QMessageBox standard buttons.
int MainWindow::message(const QString& caption, const QString& body, int icon, int buttons) {
    QMessageBox box(static_cast<QMessageBox::Icon>(icon), caption, body,
                    static_cast<QMessageBox::StandardButtons>(buttons), this);
    return hooks_.runMessageBox(box);
}

// The preview is told only when the selected state's name differs from the one it shows. Redraws
// that keep the selection therefore do not reload it.
void MainWindow::redraw() {
    canvas_->update();
    refreshInspector();
    const FsmDocument& doc = *document_;
    const QString selected =
        doc.validState(doc.selectedState) ? Name(doc.states[doc.selectedState].name) : QString();
    if (selected != preview_->stateShown()) preview_->showState(selected);
    if (problemTimer_) problemTimer_->start();
}

// The title uses the file name without its folder. The modified mark follows the undo stack, not
// the document's flag.
void MainWindow::updateTitle() {
    const QString name =
        currentFile_.isEmpty() ? QString(text::kUntitled) : QFileInfo(currentFile_).fileName();
    setWindowTitle(QString(text::kTitleFormat).arg(name));
    setWindowModified(!undo_->isClean());
}

// ---------------------------------------------------------------- problems

namespace {

// Animation files are looked for in one folder.
FsmAnimationCheck AnimationsIn(const QString& folder) {
    // An empty string means the animation file exists in the folder; any other text is the problem
    // message.
    return [folder](const char* name) -> std::string {
        if (QFileInfo::exists(QDir(folder).filePath(QString::fromUtf8(name)))) return "";
        return std::string(name) + ": file not found in " + QDir::toNativeSeparators(folder).toStdString();
    };
}

}  // namespace

// Uses the saved file's folder, else the current directory, which EnterFolderArgument may have
// changed at start.
QString MainWindow::animationFolder() const {
    return currentFile_.isEmpty() ? QDir::currentPath() : QFileInfo(currentFile_).absolutePath();
}

void MainWindow::refreshFrameData() {
    frameData_->refresh(*document_, animationFolder());
    preview_->refresh();
}

// Rebuilds the list from scratch on every call. Each item carries its kind in UserRole and its
// index in UserRole + 1, which problemChosen reads back. The frame-data timer is restarted here,
// so frame data follows each validation.
void MainWindow::refreshProblems() {
    problems_->clear();
    frameTimer_->start();
    for (const FsmProblem& p : ValidateFsm(*document_, AnimationsIn(animationFolder()))) {
        auto* item = new QListWidgetItem(QString::fromStdString(p.text), problems_);
        item->setToolTip(item->text());
        item->setData(Qt::UserRole, static_cast<int>(p.kind));
        item->setData(Qt::UserRole + 1, p.index);
    }
    // The placeholder has kind None, so choosing it selects nothing and only redraws.
    if (problems_->count() == 0) {
        auto* item = new QListWidgetItem(text::kNoProblems, problems_);
        item->setData(Qt::UserRole, static_cast<int>(FsmItemKind::None));
    }
}

// Selects the problem's item and brings it into view. A state or shortcut is shown by the centre
// of its box: with a box size of 64 and x = 100, the centre x is 132. A transition is shown by the
// midpoint of its first and last points, computed in double. For example, (0,0) and (101,50) give
// (50.5, 25). A stale index matches no branch, and the list still redraws.
void MainWindow::problemChosen(QListWidgetItem* item) {
    FsmDocument& doc = *document_;
    const auto kind = static_cast<FsmItemKind>(item->data(Qt::UserRole).toInt());
    const std::int32_t index = item->data(Qt::UserRole + 1).toInt();
    const double half = doc.stateBoxSize / 2.0;
    if (kind == FsmItemKind::State && doc.validState(index)) {
        doc.selectState(index);
        showItem(QPointF(doc.states[index].x + half, doc.states[index].y + half));
    } else if (kind == FsmItemKind::Shortcut && doc.validShortcut(index)) {
        doc.selectShortcut(index);
        showItem(QPointF(doc.shortcuts[index].x + half, doc.shortcuts[index].y + half));
    } else if (kind == FsmItemKind::Transition && doc.validTransition(index)) {
        doc.selectTransition(index);
        const FsmTransition& t = doc.transitions[index];
        const FsmPoint& a = t.points[0];
        const FsmPoint& b = t.points[doc.countPoints(index) - 1];
        showItem(QPointF((double(a.x) + b.x) / 2, (double(a.y) + b.y) / 2));
    }
    redraw();
}

// Scrolls only when the point falls outside the canvas inset by 40 pixels. For an 800 by 600
// canvas, points with screen x between 40 and 760 and y between 40 and 560 leave the view alone.
void MainWindow::showItem(QPointF documentPoint) {
    const QPointF screen = canvas_->toScreen(documentPoint);
    if (!QRectF(canvas_->rect()).adjusted(40, 40, -40, -40).contains(screen))
        canvas_->centreOn(documentPoint);
}

// Tries an exact name first, then a case-insensitive prefix, then a case-insensitive substring.
// Each pass takes the lowest matching index. For "jab", a state "Jab2" at index 5 is found in the
// prefix pass, ahead of "LightJab" at index 2.
void MainWindow::findState() {
    const QByteArray wanted = find_->text().trimmed().toUtf8();
    if (wanted.isEmpty()) return;
    FsmDocument& doc = *document_;
    std::int32_t found = doc.findStateByName(wanted.constData());
    // Else the first state whose name starts with the text, then contains it.
    for (int pass = 0; pass < 2 && found == kNone; ++pass) {
        for (std::int32_t s = 0; s < kMaxStates && found == kNone; ++s) {
            if (!doc.validState(s)) continue;
            const QString name = QString::fromUtf8(doc.states[s].name);
            const QString key = QString::fromUtf8(wanted);
            if (pass == 0 ? name.startsWith(key, Qt::CaseInsensitive)
                          : name.contains(key, Qt::CaseInsensitive)) {
                found = s;
            }
        }
    }
    if (found == kNone) {
        showStatus(QString(text::kFindNothing).arg(QString::fromUtf8(wanted)));
        return;
    }
    showState(found);
}

// Unlike showItem, this always centres the state, even if it is already visible.
void MainWindow::showState(std::int32_t state) {
    FsmDocument& doc = *document_;
    if (!doc.validState(state)) return;
    doc.selectState(state);
    const double half = doc.stateBoxSize / 2.0;
    canvas_->centreOn(QPointF(doc.states[state].x + half, doc.states[state].y + half));
    showStatus(QString(text::kStatusSelectedState).arg(Name(doc.states[state].name)));
    redraw();
}

// ---------------------------------------------------------------- files

void MainWindow::replaceDocument(std::unique_ptr<FsmDocument> document, const QString& path) {
    // The commands refer to the old document, which the next line destroys, so they must go first.
    undo_->clear();
    document_ = std::move(document);
    ++documentNumber_;
    document_->redraw = [this] { redraw(); };
    canvas_->setDocument(document_.get());
    canvas_->setHover(FsmHover{});
    currentFile_ = path;
    // Clears any drag or gesture begun on the old document, so no later mouse event continues it.
    drag_ = Drag::None;
    gestureStart_.reset();
    draggedTransition_ = draggedState_ = draggedShortcut_ = kNone;
    hasLastClick_ = false;
    // The new document starts clean; cleanChanged then clears its modified flag and updates the
    // title.
    undo_->setClean();
    preview_->setDocument(document_.get(), currentFile_);
    documentChanged();
}

// Returns true when the caller may go on and drop the current document. Save gives the result of
// saving, which is false if the save chooser is cancelled or writing fails. Cancel, or closing the
// box, gives false.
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

void MainWindow::newDocument() {
    if (!settleUnsavedChanges()) return;
    replaceDocument(std::make_unique<FsmDocument>(), QString());
}

// An empty path means the chooser was cancelled.
void MainWindow::openDocument() {
    const QString path = hooks_.chooseOpenFile(this, QString(), Filters(text::kFsmFilter), text::kFsmFilter);
    if (path.isEmpty()) return;
    openFile(path);
}

bool MainWindow::openFile(const QString& path) {
    // Read into a fresh document first: a file that cannot be read must not
    // cost the designer the machine on screen.
    auto fresh = std::make_unique<FsmDocument>();
    const char* reason = nullptr;
    // Nothing has been asked yet, so a failed read leaves the current document and its undo
    // history untouched.
    if (!LoadFsmFile(Native(path), *fresh, &reason)) {
        message(text::kWarningCaption, QString(text::kOpenFailed).arg(path, reason), QMessageBox::Warning);
        return false;
    }
    if (!settleUnsavedChanges()) return false;
    // The file links line ends to states by name: an old file may hold
    // states without a name or with a name taken, which no line can find
    // again. Naming them is an undoable step of its own, left unsaved.
    // A copy that kept its original's name holds the lines drawn out of it.
    AttachEndsToDrawnNamesakes(*fresh);
    // The copy is taken before renaming, so undo restores the names as read. It is pushed only
    // after replaceDocument, because that call clears the stack. Pushing it makes the stack
    // unclean, so the document shows as modified.
    auto asRead = std::make_unique<FsmDocumentData>(fresh->data());
    const int renamed = fresh->makeNamesUnique();
    replaceDocument(std::move(fresh), QFileInfo(path).absoluteFilePath());
    if (renamed > 0) {
        undo_->push(new SnapshotCommand(*document_, text::kUndoRenameDuplicates, std::move(asRead),
                                        [this] { documentChanged(); }));
        documentChanged();
    }
    // Only files that loaded are remembered.
    rememberRecent(currentFile_);
    fitToView();
    if (renamed > 0) {
        // The count is put in by replacing %n, not by arg.
        showStatus(QString(text::kStatusRenamed).replace("%n", QString::number(renamed)));
    } else {
        showStatus(QString(text::kStatusOpened).arg(QFileInfo(path).fileName()));
    }
    return true;
}

// The extension is added before writing, and the path is converted through the local 8-bit
// encoding. On failure currentFile_ and the clean state stay as they were. On success the problems
// are refreshed at once, because the animation folder follows the new file's folder.
bool MainWindow::writeTo(const QString& chosen) {
    const std::string path = WithFsmExtension(chosen.toLocal8Bit().toStdString());
    const char* reason = nullptr;
    if (!SaveFsmFile(path, *document_, &reason)) {
        message(text::kWarningCaption,
                QString(text::kSaveFailed).arg(QString::fromLocal8Bit(path.c_str()), reason),
                QMessageBox::Warning);
        return false;
    }
    currentFile_ = QFileInfo(QString::fromLocal8Bit(path.c_str())).absoluteFilePath();
    preview_->setDocument(document_.get(), currentFile_);
    undo_->setClean();
    // cleanChanged fires only when the clean state changes, so a stack that was already clean
    // would leave the flag as it was.
    document_->setModified(false);
    rememberRecent(currentFile_);
    updateTitle();
    refreshProblems();
    showStatus(QString(text::kStatusSaved).arg(QFileInfo(currentFile_).fileName()));
    return true;
}

bool MainWindow::saveDocument() {
    if (currentFile_.isEmpty()) return saveDocumentAs();
    return writeTo(currentFile_);
}

// The chooser opens in the current file's folder, or in its default place for an unsaved document.
bool MainWindow::saveDocumentAs() {
    const QString chosen = hooks_.chooseSaveFile(
        this, currentFile_.isEmpty() ? QString() : QFileInfo(currentFile_).absolutePath(),
        Filters(text::kFsmFilter), text::kFsmFilter);
    if (chosen.isEmpty()) return false;
    const QString path = QString::fromLocal8Bit(WithFsmExtension(chosen.toLocal8Bit().toStdString()).c_str());
    // The chooser asked about the name as typed; the name written is the
    // one with the extension, so ask about that one when it differs.
    if (path != chosen && QFileInfo::exists(path)) {
        if (message(text::kSaveChangesCaption, QString(text::kReplaceFile).arg(QFileInfo(path).fileName()),
                    QMessageBox::Question, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
            return false;
        }
    }
    return writeTo(path);
}

// Read from QSettings on every call, so the list is shared with every other run of the program.
QStringList MainWindow::recentFiles() const {
    return QSettings().value(kRecentKey).toStringList();
}

// A path already in the list moves to the front instead of appearing twice. With eight paths
// stored, a new one drops the oldest.
void MainWindow::rememberRecent(const QString& path) {
    QStringList list = recentFiles();
    list.removeAll(path);
    list.prepend(path);
    while (list.size() > kRecentCount) list.removeLast();
    QSettings().setValue(kRecentKey, list);
    rebuildRecentMenu();
}

// Entries get mnemonics &1 to &8. Each action keeps its own copy of the path it opens.
void MainWindow::rebuildRecentMenu() {
    recentMenu_->clear();
    const QStringList list = recentFiles();
    for (int i = 0; i < list.size(); ++i) {
        QAction* a =
            recentMenu_->addAction(QString("&%1 %2").arg(i + 1).arg(QDir::toNativeSeparators(list[i])));
        a->setObjectName(QString("actionRecent%1").arg(i + 1));
        const QString path = list[i];
        connect(a, &QAction::triggered, this, [this, path] { openFile(path); });
    }
    recentMenu_->setEnabled(!list.isEmpty());
}
// ---------------------------------------------------------------- play

namespace {

// Remembers the animation folder used to play a graph that has not been saved.
const char* const kPlayFolderKey = "playAnimationFolder";
// The play warning lists at most this many problems.
constexpr std::size_t kPlayProblemLines = 10;

}  // namespace

// A host path set in hooks_ is the only place tried. Otherwise the order is: beside the editor, an
// optional build path, then the PATH search. When the PATH search finds nothing, a text naming it
// still goes into the list for the warning. play skips that text because it is not a file.
QStringList MainWindow::hostPlaces() const {
    if (!hooks_.hostPath.isEmpty()) return {hooks_.hostPath};
    QStringList places = {QCoreApplication::applicationDirPath() + "/zelvans-view"};
#ifdef MOVEGRAPH_HOST_BUILD_PATH
    places << QString(MOVEGRAPH_HOST_BUILD_PATH);
#endif
    const QString onPath = QStandardPaths::findExecutable("zelvans-view");
    places << (onPath.isEmpty() ? QString("zelvans-view on PATH") : onPath);
    return places;
}

// The first place that is an executable file is used.
void MainWindow::play() {
    QString host;
    const QStringList places = hostPlaces();
    for (const QString& place : places) {
        const QFileInfo info(place);
        if (info.isFile() && info.isExecutable()) {
            host = info.absoluteFilePath();
            break;
        }
    }
    if (host.isEmpty()) {
        message(text::kWarningCaption, QString(text::kPlayNoHost).arg(places.join("\n")),
                QMessageBox::Warning);
        return;
    }
    // Animations: beside the saved graph, else a folder chosen once and remembered.
    QString folder = currentFile_.isEmpty() ? QString() : QFileInfo(currentFile_).absolutePath();
    if (folder.isEmpty()) {
        folder = QSettings().value(kPlayFolderKey).toString();
        if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
            folder = hooks_.chooseFolder(this, text::kPlayChooseFolder, QDir::currentPath());
            if (folder.isEmpty()) return;
            QSettings().setValue(kPlayFolderKey, folder);
        }
    }
    // The host refuses a graph it cannot play; say why before it does.
    const std::vector<FsmProblem> problems = ValidateFsm(*document_, AnimationsIn(folder));
    if (!problems.empty()) {
        QStringList lines;
        for (std::size_t i = 0; i < problems.size() && i < kPlayProblemLines; ++i)
            lines << QString::fromStdString(problems[i].text);
        // With 14 problems, the question lists 10 of them, adds "...", and states the count 14.
        if (problems.size() > kPlayProblemLines) lines << QString("...");
        const QString question = QString(text::kPlayProblems)
                                     .replace("%n", QString::number(problems.size()))
                                     .arg(lines.join("\n"));
        if (message(text::kWarningCaption, question, QMessageBox::Warning,
                    QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
            return;
    }
    // The document as drawn, saved or not; the user's own file is left alone.
    const QString graph =
        QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
            .filePath(QString("movegraph_play_%1.fsm").arg(QCoreApplication::applicationPid()));
    const char* reason = nullptr;
    if (!SaveFsmFile(Native(graph), *document_, &reason)) {
        message(text::kWarningCaption, QString(text::kPlayWriteFailed).arg(graph, reason),
                QMessageBox::Warning);
        return;
    }
    const QStringList arguments = {"--p1", graph, "--p1-animations", folder};
    const QString hostName = QFileInfo(host).fileName();
    // The host may fail after this window is gone; the QPointer turns the callback into a no-op
    // then. It also clears the playing status shown below.
    const auto failed = [window = QPointer<MainWindow>(this), hostName](int status, const QString& errors) {
        if (!window) return;
        window->showStatus(QString());
        window->message(text::kWarningCaption,
                        QString(text::kPlayFailed).arg(hostName).arg(status).arg(errors),
                        QMessageBox::Warning);
    };
    // False means the program could not be started at all; later failures come through failed.
    if (!hooks_.startProgram(host, arguments, failed)) {
        message(text::kWarningCaption, QString(text::kPlayNotStarted).arg(host), QMessageBox::Warning);
        return;
    }
    showStatus(QString(text::kStatusPlaying).arg(QFileInfo(host).fileName()));
}

// ---------------------------------------------------------------- view

QRect MainWindow::documentBounds() const {
    // Unites the state and shortcut boxes and a 16 by 16 square around every transition point.
    // Uniting with an empty QRect returns the other rectangle, so an empty document gives an empty
    // rectangle.
    const FsmDocument& doc = *document_;
    QRect bounds;
    const int size = doc.stateBoxSize;
    for (std::int32_t s = 0; s < kMaxStates; ++s) {
        if (doc.validState(s)) bounds |= QRect(doc.states[s].x, doc.states[s].y, size, size);
    }
    for (std::int32_t c = 0; c < kMaxShortcuts; ++c) {
        if (doc.validShortcut(c)) bounds |= QRect(doc.shortcuts[c].x, doc.shortcuts[c].y, size, size);
    }
    for (std::int32_t t = 0; t < kMaxTransitions; ++t) {
        if (!doc.validTransition(t)) continue;
        for (int k = 0; k < doc.countPoints(t); ++k) {
            bounds |= QRect(doc.transitions[t].points[k].x - 8, doc.transitions[t].points[k].y - 8, 16, 16);
        }
    }
    return bounds;
}

void MainWindow::fitToView() {
    const QRect bounds = documentBounds();
    // An empty document leaves the view as it is.
    if (!bounds.isEmpty()) canvas_->fitTo(bounds);
}

void MainWindow::syncScrollBars() {
    // The bars span the drawing and the visible area with a margin; their
    // value is the document coordinate at the canvas's top-left corner.
    const QPointF origin = canvas_->viewOrigin();
    const double zoom = canvas_->zoom();
    // These are the visible sizes in document units; an 800 pixel wide canvas at zoom 2 shows 400
    // units.
    const int visibleW = int(canvas_->width() / zoom), visibleH = int(canvas_->height() / zoom);
    // A screenful of room beyond the drawing on every side.
    const int marginX = std::max(kScrollMargin, visibleW), marginY = std::max(kScrollMargin, visibleH);
    QRect area = documentBounds().adjusted(-marginX, -marginY, marginX, marginY);
    // The current view is always inside the range, so the bars can hold its origin even when it
    // lies far from the drawing.
    area |= QRect(int(origin.x()), int(origin.y()), visibleW, visibleH);
    // Stops setValue from reaching scrolled and calling setView again.
    syncingBars_ = true;
    // The upper limit is the last left edge that keeps a full view inside the area. std::max keeps
    // the minimum no greater than the maximum when the area is narrower than the view.
    horizontal_->setRange(area.left(), std::max(area.left(), area.right() - visibleW));
    horizontal_->setPageStep(std::max(1, visibleW));
    horizontal_->setSingleStep(std::max(1, int(kScrollStep / zoom)));
    horizontal_->setValue(int(std::lround(origin.x())));
    vertical_->setRange(area.top(), std::max(area.top(), area.bottom() - visibleH));
    vertical_->setPageStep(std::max(1, visibleH));
    vertical_->setSingleStep(std::max(1, int(kScrollStep / zoom)));
    vertical_->setValue(int(std::lround(origin.y())));
    syncingBars_ = false;
}

// Both bar values together become the new top-left document coordinate; the zoom is kept.
void MainWindow::scrolled() {
    if (syncingBars_) return;
    canvas_->setView(QPointF(horizontal_->value(), vertical_->value()), canvas_->zoom());
}

}  // namespace movegraph
