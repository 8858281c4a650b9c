#include "ui/main_window.h"

#include <algorithm>
#include <cmath>

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QGridLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QUndoCommand>
#include <QUndoStack>

#include "document/fsm_clipboard.h"
#include "document/fsm_lines.h"
#include "document/fsm_namesakes.h"
#include "document/fsm_strings.h"
#include "formats/fsm/fsm_file.h"
#include "formats/fsm/fsm_validate.h"
#include "import/joint_import.h"
#include "ui/canvas.h"
#include "ui/state_dialog.h"
#include "ui/transition_dialog.h"

namespace movegraph {

namespace {

constexpr int kUndoLimit = 200;
constexpr int kRecentCount = 8;
constexpr int kScrollMargin = 400;  // document units beyond the drawing
constexpr int kScrollStep = 20;
constexpr const char* kRecentKey = "recentFiles";

QString Name(const char* utf8) {
    return QString::fromUtf8(utf8);
}

QString Filters(const char* specific) {
    return QString("%1;;%2").arg(text::kAllFilter, specific);
}

std::string Native(const QString& path) {
    return QDir::toNativeSeparators(path).toLocal8Bit().toStdString();
}

// One user action: the document before and after it. Whole-document
// snapshots keep undo exact whatever the action touched.
class SnapshotCommand : public QUndoCommand {
public:
    SnapshotCommand(FsmDocument& doc, const QString& text, std::unique_ptr<FsmDocumentData> before,
                    std::function<void()> changed)
        : QUndoCommand(text),
          doc_(doc),
          before_(std::move(before)),
          after_(std::make_unique<FsmDocumentData>(doc.data())),
          changed_(std::move(changed)) {}

    void undo() override { apply(*before_); }
    void redo() override {
        // The action itself already happened when the command is pushed.
        if (first_) {
            first_ = false;
            return;
        }
        apply(*after_);
    }

private:
    void apply(const FsmDocumentData& data) {
        doc_.restore(data);
        changed_();
    }

    FsmDocument& doc_;
    std::unique_ptr<FsmDocumentData> before_;
    std::unique_ptr<FsmDocumentData> after_;
    std::function<void()> changed_;
    bool first_ = true;
};

bool SameText(const FsmDocumentData& a, const FsmDocument& b) {
    auto copy = std::make_unique<FsmDocument>();
    copy->restore(a);
    return WriteFsm(*copy) == WriteFsm(b);
}

}  // namespace

bool EnterFolderArgument(const QStringList& arguments, QString* file) {
    if (arguments.size() < 2 || arguments.at(1).isEmpty()) return true;
    const QFileInfo info(arguments.at(1));
    if (info.isFile()) {
        if (file) *file = info.absoluteFilePath();
        return true;
    }
    return QDir::setCurrent(arguments.at(1));
}

MainWindow::MainWindow(EditorHooks hooks, QWidget* parent)
    : QMainWindow(parent), hooks_(std::move(hooks)), document_(std::make_unique<FsmDocument>()) {
    setObjectName("mainWindow");
    undo_ = new QUndoStack(this);
    undo_->setUndoLimit(kUndoLimit);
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
        connect(bar, &QScrollBar::valueChanged, this, [this] { scrolled(); });
    }
    connect(canvas_, &Canvas::viewChanged, this, [this] { syncScrollBars(); });
    grid->addWidget(canvas_, 0, 0);
    grid->addWidget(vertical_, 0, 1);
    grid->addWidget(horizontal_, 1, 0);
    setCentralWidget(central);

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
    connect(problems_, &QListWidget::itemClicked, this, &MainWindow::problemChosen);
    connect(problems_, &QListWidget::itemActivated, this, &MainWindow::problemChosen);
    dock->setWidget(problems_);
    addDockWidget(Qt::RightDockWidgetArea, dock);
    resizeDocks({dock}, {240}, Qt::Horizontal);
    // Edits made during a drag show up in the panel once the mouse rests.
    problemTimer_ = new QTimer(this);
    problemTimer_->setSingleShot(true);
    problemTimer_->setInterval(150);
    connect(problemTimer_, &QTimer::timeout, this, &MainWindow::refreshProblems);

    auto* bar = addToolBar(text::kMenuView);
    bar->setObjectName("findBar");
    find_ = new QLineEdit(bar);
    find_->setObjectName("findBox");
    find_->setPlaceholderText(text::kFindPlaceholder);
    find_->setClearButtonEnabled(true);
    find_->setMaximumWidth(240);
    connect(find_, &QLineEdit::returnPressed, this, &MainWindow::findState);
    bar->addWidget(find_);

    buildMenus();
    statusBar()->setSizeGripEnabled(true);
    showStatus(text::kStatusStart);
    replaceDocument(std::make_unique<FsmDocument>(), QString());
    resize(720, 480);
}

MainWindow::~MainWindow() {
    // The commands refer to the document; let them go first.
    undo_->clear();
}

QAction* MainWindow::addCommand(QMenu* menu, const char* label, const char* object,
                                void (MainWindow::*command)(), const QKeySequence& keys) {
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
    rebuildRecentMenu();

    QMenu* edit = menuBar()->addMenu(text::kMenuEdit);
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
    connect(actual, &QAction::triggered, this, [this] {
        canvas_->zoomAbout(QPointF(canvas_->width(), canvas_->height()) / 2, 1.0 / canvas_->zoom());
    });
    addCommand(view, text::kMenuFitToView, "actionFitToView", &MainWindow::fitToView,
               QKeySequence(Qt::CTRL | Qt::Key_1));
    QAction* findAction = view->addAction(text::kFindPlaceholder);
    findAction->setObjectName("actionFind");
    findAction->setShortcut(QKeySequence::Find);
    connect(findAction, &QAction::triggered, this, [this] {
        find_->setFocus();
        find_->selectAll();
    });
    view->addSeparator();
    view->addAction(findChild<QDockWidget*>("problemsDock")->toggleViewAction());

    QMenu* items = menuBar()->addMenu(text::kMenuItems);
    addCommand(items, text::kMenuState, "actionState", &MainWindow::createState);
    addCommand(items, text::kMenuTransition, "actionTransition", &MainWindow::createTransition);
    items->addSeparator();
    addCommand(items, text::kMenuShortcut, "actionShortcut", &MainWindow::createShortcut);

    QMenu* tools = menuBar()->addMenu(text::kMenuTools);
    addCommand(tools, text::kMenuLockIntoGrids, "actionLockIntoGrids", &MainWindow::lockIntoGrids);
    addCommand(tools, text::kMenuImportJoints, "actionImportJoints", &MainWindow::importJoints);
    tools->addSeparator();
    addCommand(tools, text::kMenuPlay, "actionPlay", &MainWindow::play, QKeySequence(Qt::Key_F5));
}

QString MainWindow::statusText() const {
    return statusBar()->currentMessage();
}

void MainWindow::showStatus(const QString& message) {
    statusBar()->showMessage(message);
}

int MainWindow::message(const QString& caption, const QString& body, int icon, int buttons) {
    QMessageBox box(static_cast<QMessageBox::Icon>(icon), caption, body,
                    static_cast<QMessageBox::StandardButtons>(buttons), this);
    return hooks_.runMessageBox(box);
}

void MainWindow::redraw() {
    canvas_->update();
    if (problemTimer_) problemTimer_->start();
}

// ---------------------------------------------------------------- undo

void MainWindow::edit(const QString& name, const std::function<void()>& change) {
    auto before = std::make_unique<FsmDocumentData>(document_->data());
    change();
    if (SameText(*before, *document_)) {
        documentChanged();
        return;
    }
    undo_->push(new SnapshotCommand(*document_, name, std::move(before), [this] { documentChanged(); }));
    documentChanged();
}

void MainWindow::beginGesture() {
    gestureStart_ = std::make_unique<FsmDocumentData>(document_->data());
}

void MainWindow::endGesture(const QString& name) {
    if (!gestureStart_) return;
    auto before = std::move(gestureStart_);
    if (SameText(*before, *document_)) {
        // A click changes the selection only; that is no entry of its own.
        documentChanged();
        return;
    }
    undo_->push(new SnapshotCommand(*document_, name, std::move(before), [this] { documentChanged(); }));
    documentChanged();
}

void MainWindow::documentChanged() {
    document_->setModified(!undo_->isClean());
    updateTitle();
    syncScrollBars();
    redraw();
    refreshProblems();
}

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
    return [folder](const char* name) -> std::string {
        if (QFileInfo::exists(QDir(folder).filePath(QString::fromUtf8(name)))) return "";
        return std::string(name) + ": file not found in " + QDir::toNativeSeparators(folder).toStdString();
    };
}

}  // namespace

void MainWindow::refreshProblems() {
    const QString folder =
        currentFile_.isEmpty() ? QDir::currentPath() : QFileInfo(currentFile_).absolutePath();
    problems_->clear();
    for (const FsmProblem& p : ValidateFsm(*document_, AnimationsIn(folder))) {
        auto* item = new QListWidgetItem(QString::fromStdString(p.text), problems_);
        item->setToolTip(item->text());
        item->setData(Qt::UserRole, static_cast<int>(p.kind));
        item->setData(Qt::UserRole + 1, p.index);
    }
    if (problems_->count() == 0) {
        auto* item = new QListWidgetItem(text::kNoProblems, problems_);
        item->setData(Qt::UserRole, static_cast<int>(FsmItemKind::None));
    }
}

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

void MainWindow::showItem(QPointF documentPoint) {
    const QPointF screen = canvas_->toScreen(documentPoint);
    if (!QRectF(canvas_->rect()).adjusted(40, 40, -40, -40).contains(screen))
        canvas_->centreOn(documentPoint);
}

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
    doc.selectState(found);
    const double half = doc.stateBoxSize / 2.0;
    canvas_->centreOn(QPointF(doc.states[found].x + half, doc.states[found].y + half));
    showStatus(QString(text::kStatusSelectedState).arg(Name(doc.states[found].name)));
    redraw();
}

// ---------------------------------------------------------------- files

void MainWindow::replaceDocument(std::unique_ptr<FsmDocument> document, const QString& path) {
    undo_->clear();
    document_ = std::move(document);
    ++documentNumber_;
    document_->redraw = [this] { redraw(); };
    canvas_->setDocument(document_.get());
    canvas_->setHover(FsmHover{});
    currentFile_ = path;
    drag_ = Drag::None;
    gestureStart_.reset();
    draggedTransition_ = draggedState_ = draggedShortcut_ = kNone;
    hasLastClick_ = false;
    undo_->setClean();
    documentChanged();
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

void MainWindow::newDocument() {
    if (!settleUnsavedChanges()) return;
    replaceDocument(std::make_unique<FsmDocument>(), QString());
}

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
    auto asRead = std::make_unique<FsmDocumentData>(fresh->data());
    const int renamed = fresh->makeNamesUnique();
    replaceDocument(std::move(fresh), QFileInfo(path).absoluteFilePath());
    if (renamed > 0) {
        undo_->push(new SnapshotCommand(*document_, text::kUndoRenameDuplicates, std::move(asRead),
                                        [this] { documentChanged(); }));
        documentChanged();
    }
    rememberRecent(currentFile_);
    fitToView();
    if (renamed > 0) {
        showStatus(QString(text::kStatusRenamed).replace("%n", QString::number(renamed)));
    } else {
        showStatus(QString(text::kStatusOpened).arg(QFileInfo(path).fileName()));
    }
    return true;
}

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
    undo_->setClean();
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

QStringList MainWindow::recentFiles() const {
    return QSettings().value(kRecentKey).toStringList();
}

void MainWindow::rememberRecent(const QString& path) {
    QStringList list = recentFiles();
    list.removeAll(path);
    list.prepend(path);
    while (list.size() > kRecentCount) list.removeLast();
    QSettings().setValue(kRecentKey, list);
    rebuildRecentMenu();
}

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

// ---------------------------------------------------------------- commands

QPoint MainWindow::placeForNew(std::int32_t inset, bool line) const {
    return freeCorner((hasLastClick_ ? lastClick_ : canvas_->visibleCentre()) - QPoint(inset, inset), line);
}

QPoint MainWindow::freeCorner(QPoint p, bool line) const {
    // Never on top of something already there.
    const FsmDocument& doc = *document_;
    for (int tries = 0; tries < kMaxStates + kMaxShortcuts; ++tries) {
        bool taken = false;
        for (std::int32_t s = 0; s < kMaxStates && !taken; ++s) {
            taken = doc.validState(s) && std::abs(doc.states[s].x - p.x()) < 10 &&
                    std::abs(doc.states[s].y - p.y()) < 10;
        }
        for (std::int32_t c = 0; c < kMaxShortcuts && !taken; ++c) {
            taken = doc.validShortcut(c) && std::abs(doc.shortcuts[c].x - p.x()) < 10 &&
                    std::abs(doc.shortcuts[c].y - p.y()) < 10;
        }
        for (std::int32_t t = 0; t < kMaxTransitions && !taken && line; ++t) {
            taken = doc.validTransition(t) && std::abs(doc.transitions[t].points[0].x - p.x()) < 10 &&
                    std::abs(doc.transitions[t].points[0].y - p.y()) < 10;
        }
        if (!taken) break;
        p += QPoint(20, 20);
    }
    return p;
}

void MainWindow::copyState() {
    // A snapshot, so the copies paste into this document or into the next one opened.
    clipboard_ = CopySelectedStates(*document_);
    clipboard_.document = documentNumber_;
    pasteCount_ = 0;
}

void MainWindow::pasteState() {
    FsmDocument& doc = *document_;
    // Within its own document a copy pastes the states as they are now (edited
    // or deleted since Copy); in another document, as they were.
    if (!clipboard_.empty() && clipboard_.document == documentNumber_)
        clipboard_.source = std::make_shared<FsmDocumentData>(doc.data());
    std::vector<std::int32_t> live;
    for (std::int32_t s : clipboard_.states) {
        if (!clipboard_.empty() && clipboard_.source->states[s].inUse) live.push_back(s);
    }
    if (live.empty()) return;
    clipboard_.states = live;
    const FsmState& first = clipboard_.source->states[clipboard_.states.front()];
    // The copies keep their layout; they land under the cursor when it is on
    // the canvas, else beside the originals, further with each paste; never
    // on a box already there.
    ++pasteCount_;
    QPoint at(first.x + 30 * pasteCount_, first.y + 30 * pasteCount_);
    const QPoint cursor = canvas_->mapFromGlobal(QCursor::pos());
    if (canvas_->rect().contains(cursor)) at = canvas_->toDocument(cursor);
    at = freeCorner(at);
    std::vector<std::int32_t> copies;
    const int wanted = int(clipboard_.states.size());
    edit(QString(text::kUndoPaste).replace("%n", QString::number(wanted)),
         [&] { copies = PasteStates(doc, clipboard_, at.x() - first.x, at.y() - first.y); });
    if (int(copies.size()) < wanted) {
        showStatus(QString(text::kStatusPasteLimit).arg(copies.size()).arg(wanted));
    } else {
        showStatus(QString(text::kStatusSelectedState).arg(Name(doc.states[copies.front()].name)));
    }
}

QString MainWindow::deletionText(const FsmDeletion& d) const {
    const FsmDocument& doc = *document_;
    if (d.point.found()) return text::kUndoDeletePoint;
    QStringList items;
    for (std::int32_t s : d.states) items << Name(doc.states[s].name);
    for (std::int32_t c : d.shortcuts) items << QString("[%1]").arg(Name(doc.shortcutTargetName(c)));
    QStringList lines;
    for (std::int32_t t : d.transitions) {
        const FsmTransition& tr = doc.transitions[t];
        const char* from = doc.validShortcut(tr.fromShortcut) ? doc.shortcutTargetName(tr.fromShortcut)
                                                              : doc.stateName(tr.fromState);
        const char* to = doc.validShortcut(tr.toShortcut) ? doc.shortcutTargetName(tr.toShortcut)
                                                          : doc.stateName(tr.toState);
        lines << QString("%1 -> %2").arg(*from ? Name(from) : "?", *to ? Name(to) : "?");
    }
    if (items.isEmpty()) return QString(text::kUndoDelete).arg(lines.join(", "));
    if (lines.isEmpty()) return QString(text::kUndoDelete).arg(items.join(", "));
    return QString(text::kUndoDeleteLines)
        .arg(items.join(", "), lines.join(", "))
        .replace("%n", QString::number(lines.size()));
}

void MainWindow::deleteState() {
    FsmDocument& doc = *document_;
    const FsmDeletion d = doc.selectionDeletion();
    if (d.empty()) {
        showStatus(text::kStatusNothingSelected);
        return;
    }
    const QString name = deletionText(d);
    edit(name, [&] { doc.deleteSelection(); });
    drag_ = Drag::None;
    draggedTransition_ = draggedState_ = draggedShortcut_ = kNone;
    showStatus(QString(text::kStatusDeleted).arg(name));
}

void MainWindow::selectAll() {
    document_->selectInside(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
    redraw();
}

void MainWindow::createState() {
    // The box is centred where the designer clicked (or on the view).
    const QPoint c = placeForNew(document_->stateBoxSize / 2, false);
    std::int32_t created = kNone;
    edit(text::kUndoNewState, [&] {
        created = document_->createState(c.x(), c.y());
        if (created != kNone) document_->selectState(created);
    });
    showStatus(created != kNone ? text::kStatusStateCreated : text::kStatusStateLimit);
}

void MainWindow::createTransition() {
    const QPoint c = placeForNew(0, true);
    std::int32_t created = kNone;
    edit(text::kUndoNewTransition, [&] {
        created = document_->addTransition(c.x(), c.y());
        if (created == kNone) return;
        // A commanded line fires anywhere in the move until told otherwise.
        document_->transitions[created].activeTimePercentage = 100;
        document_->selectTransition(created);
    });
    showStatus(created != kNone ? text::kStatusTransitionCreated : text::kStatusTransitionLimit);
}

void MainWindow::createShortcut() {
    FsmDocument& doc = *document_;
    if (!doc.validState(doc.selectedState)) {
        showStatus(text::kStatusNoStateSelected);
        return;
    }
    const QPoint c = placeForNew(doc.stateBoxSize / 2, false);
    std::int32_t created = kNone;
    edit(text::kUndoNewShortcut, [&] {
        created = doc.addShortcut(c.x(), c.y(), doc.selectedState);
        if (created != kNone) doc.selectShortcut(created);
    });
    showStatus(created != kNone ? text::kStatusStateCreated : text::kStatusShortcutLimit);
}

void MainWindow::lockIntoGrids() {
    edit(text::kUndoLockIntoGrids, [&] { document_->snapToGrid(); });
}

void MainWindow::importJoints() {
    const QString path =
        hooks_.chooseOpenFile(this, QDir::currentPath(), Filters(text::kZvmFilter), text::kZvmFilter);
    if (path.isEmpty()) return;
    std::vector<std::string> names;
    if (!ReadJointNames(Native(path).c_str(), names)) {
        // Reported rather than wiping the joint names the states refer to.
        message(text::kWarningCaption, QString(text::kImportFailed).arg(path), QMessageBox::Warning);
        return;
    }
    std::vector<const char*> pointers;
    for (const std::string& n : names) pointers.push_back(n.c_str());
    FsmDocument& doc = *document_;
    const std::vector<std::int32_t> lost = doc.statesLosingJoint(pointers.data(), int(pointers.size()));
    if (!lost.empty()) {
        QStringList list;
        for (std::int32_t s : lost) {
            list << QString("%1 (%2)").arg(Name(doc.states[s].name),
                                           Name(doc.jointNames[doc.states[s].attackingJoint]));
        }
        if (message(text::kWarningCaption, QString(text::kJointsLost).arg(list.join("\n")),
                    QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
            return;
        }
    }
    edit(text::kUndoImportJoints, [&] { doc.replaceJointNames(pointers.data(), int(pointers.size())); });
    showStatus(text::kStatusJointsImported);
}

// ---------------------------------------------------------------- play

namespace {

const char* const kPlayFolderKey = "playAnimationFolder";
constexpr std::size_t kPlayProblemLines = 10;

}  // namespace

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
    const auto failed = [window = QPointer<MainWindow>(this), hostName](int status, const QString& errors) {
        if (!window) return;
        window->showStatus(QString());
        window->message(text::kWarningCaption,
                        QString(text::kPlayFailed).arg(hostName).arg(status).arg(errors),
                        QMessageBox::Warning);
    };
    if (!hooks_.startProgram(host, arguments, failed)) {
        message(text::kWarningCaption, QString(text::kPlayNotStarted).arg(host), QMessageBox::Warning);
        return;
    }
    showStatus(QString(text::kStatusPlaying).arg(QFileInfo(host).fileName()));
}

// ---------------------------------------------------------------- view

QRect MainWindow::documentBounds() const {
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
    if (!bounds.isEmpty()) canvas_->fitTo(bounds);
}

void MainWindow::syncScrollBars() {
    // The bars span the drawing and the visible area with a margin; their
    // value is the document coordinate at the canvas's top-left corner.
    const QPointF origin = canvas_->viewOrigin();
    const double zoom = canvas_->zoom();
    const int visibleW = int(canvas_->width() / zoom), visibleH = int(canvas_->height() / zoom);
    // A screenful of room beyond the drawing on every side.
    const int marginX = std::max(kScrollMargin, visibleW), marginY = std::max(kScrollMargin, visibleH);
    QRect area = documentBounds().adjusted(-marginX, -marginY, marginX, marginY);
    area |= QRect(int(origin.x()), int(origin.y()), visibleW, visibleH);
    syncingBars_ = true;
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

void MainWindow::scrolled() {
    if (syncingBars_) return;
    canvas_->setView(QPointF(horizontal_->value(), vertical_->value()), canvas_->zoom());
}

// ---------------------------------------------------------------- mouse

double MainWindow::reach(double pixels) const {
    return pixels / canvas_->zoom();
}

void MainWindow::mousePress(QMouseEvent* event) {
    const QPoint p = canvas_->toDocument(event->position());
    const bool control = event->modifiers() & Qt::ControlModifier;
    if (event->button() == Qt::LeftButton) {
        leftPress(p, control);
    } else if (event->button() == Qt::RightButton) {
        rightPress(p, control);
    }
}

void MainWindow::mouseRelease(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) leftRelease(canvas_->toDocument(event->position()));
}

QString MainWindow::transitionStatus(const char* format, std::int32_t transition) const {
    const FsmTransition& t = document_->transitions[transition];
    return QString(format).arg(Name(document_->stateName(t.fromName)), Name(document_->stateName(t.toName)));
}

MainWindow::Hit MainWindow::hitAt(QPoint p) const {
    const FsmDocument& doc = *document_;
    Hit hit;
    // Lines are found where they are drawn. A box beats a line merely passing
    // through it (zoomed out, a box is a few pixels and lines cross it); a
    // point drawn on it (a line's end marker) still beats the box.
    const std::vector<FsmLineShape> shapes = LineShapes(doc);
    const std::int32_t pointReach = std::max<std::int32_t>(3, std::int32_t(std::lround(reach(5))));
    hit.point = FindDrawnPointAt(shapes, p.x(), p.y(), pointReach);
    hit.state = doc.findStateAt(p.x(), p.y());
    hit.shortcut = hit.state == kNone ? doc.findShortcutAt(p.x(), p.y()) : kNone;
    if (!hit.point.found() && hit.state == kNone && hit.shortcut == kNone)
        hit.segment = FindDrawnSegmentAt(shapes, p.x(), p.y(), reach(4));
    return hit;
}

void MainWindow::leftPress(QPoint p, bool control) {
    FsmDocument& doc = *document_;
    QString status;
    drag_ = Drag::None;
    moved_ = false;
    bending_ = false;
    pressAt_ = lastAt_ = p;
    const Hit hit = hitAt(p);
    const FsmPointRef point = hit.point, segment = hit.segment;
    const std::int32_t state = hit.state, shortcut = hit.shortcut;
    if (control) {
        // Ctrl+click adds to the selection or takes away from it.
        if (point.found() || segment.found()) {
            doc.toggleTransition(point.found() ? point.transition : segment.transition);
        } else if (state != kNone) {
            doc.toggleState(state);
        } else if (shortcut != kNone) {
            doc.toggleShortcut(shortcut);
        }
        redraw();
        return;
    }
    beginGesture();
    if (point.found()) {
        doc.selectPoint(point.transition, point.index);
        drag_ = Drag::Point;
        draggedTransition_ = point.transition;
        draggedPoint_ = point.index;
        status = transitionStatus(text::kStatusSelectedTransition, point.transition);
    } else if (segment.found()) {
        doc.selectTransition(segment.transition);
        drag_ = Drag::Segment;
        draggedTransition_ = segment.transition;
        draggedPoint_ = segment.index;
        status = transitionStatus(text::kStatusSelectedTransition, segment.transition);
    } else if (state != kNone) {
        // A box of a larger selection drags the whole selection.
        if (!doc.stateSelected[state]) doc.selectState(state);
        doc.selectedState = state;
        drag_ = Drag::Boxes;
        draggedState_ = state;
        draggedShortcut_ = kNone;
        grabOffset_ = p - QPoint(doc.states[state].x, doc.states[state].y);
        status = QString(text::kStatusSelectedState).arg(Name(doc.states[state].name));
    } else if (shortcut != kNone) {
        if (!doc.shortcutSelected[shortcut]) doc.selectShortcut(shortcut);
        doc.selectedShortcut = shortcut;
        drag_ = Drag::Boxes;
        draggedShortcut_ = shortcut;
        draggedState_ = kNone;
        grabOffset_ = p - QPoint(doc.shortcuts[shortcut].x, doc.shortcuts[shortcut].y);
        status = QString(text::kStatusSelectedShortcut).arg(Name(doc.shortcutTargetName(shortcut)));
    } else {
        // A click on nothing selects nothing; a drag from there draws a band.
        doc.clearSelection();
        drag_ = Drag::Band;
        lastClick_ = p;
        hasLastClick_ = true;
    }
    showStatus(status);
    redraw();
}

void MainWindow::hoverAt(QPoint p) {
    FsmHover hover;
    const Hit hit = hitAt(p);
    if (hit.point.found() || hit.segment.found()) {
        hover = FsmHover{FsmItemKind::Transition,
                         hit.point.found() ? hit.point.transition : hit.segment.transition};
    } else if (hit.state != kNone) {
        hover = FsmHover{FsmItemKind::State, hit.state};
    } else if (hit.shortcut != kNone) {
        hover = FsmHover{FsmItemKind::Shortcut, hit.shortcut};
    }
    canvas_->setHover(hover);
}

void MainWindow::mouseMove(QMouseEvent* event) {
    FsmDocument& doc = *document_;
    const QPoint p = canvas_->toDocument(event->position());
    if (drag_ == Drag::None) {
        hoverAt(p);
        return;
    }
    if (p == lastAt_ && !moved_) return;
    moved_ = moved_ || p != pressAt_;
    const QPoint delta = p - lastAt_;
    lastAt_ = p;
    switch (drag_) {
        case Drag::Point:
            if (!doc.validTransition(draggedTransition_)) break;
            doc.movePoint(draggedTransition_, draggedPoint_, p.x(), p.y());
            showStatus(QString(text::kStatusPointDrag).arg(p.x()).arg(p.y()));
            break;
        case Drag::Segment:
            if (!doc.validTransition(draggedTransition_)) break;
            if (doc.countPoints(draggedTransition_) == 2) {
                // A straight line bends where it was grabbed; then the bend follows.
                if (doc.insertPoint(draggedTransition_, pressAt_.x(), pressAt_.y(), 0)) {
                    drag_ = Drag::Point;
                    bending_ = true;
                    draggedPoint_ = 1;
                    doc.selectPoint(draggedTransition_, 1);
                    doc.movePoint(draggedTransition_, 1, p.x(), p.y());
                }
            } else {
                doc.moveSegment(draggedTransition_, draggedPoint_, delta.x(), delta.y());
            }
            break;
        case Drag::Boxes: {
            // The grabbed box keeps the cursor where it took it.
            QPoint corner;
            if (doc.validState(draggedState_)) {
                corner = QPoint(doc.states[draggedState_].x, doc.states[draggedState_].y);
            } else if (doc.validShortcut(draggedShortcut_)) {
                corner = QPoint(doc.shortcuts[draggedShortcut_].x, doc.shortcuts[draggedShortcut_].y);
            } else {
                break;
            }
            const QPoint step = p - grabOffset_ - corner;
            doc.moveSelection(step.x(), step.y());
            if (doc.validState(draggedState_)) {
                const FsmState& s = doc.states[draggedState_];
                showStatus(QString(text::kStatusStateDrag).arg(Name(s.name)).arg(s.x).arg(s.y));
            } else {
                const FsmShortcut& c = doc.shortcuts[draggedShortcut_];
                showStatus(QString(text::kStatusStateDrag)
                               .arg(Name(doc.shortcutTargetName(draggedShortcut_)))
                               .arg(c.x)
                               .arg(c.y));
            }
            break;
        }
        case Drag::Band:
            canvas_->setRubberBand(
                QRect(canvas_->toScreen(pressAt_).toPoint(), canvas_->toScreen(p).toPoint()).normalized());
            break;
        case Drag::None:
            break;
    }
}

void MainWindow::leftRelease(QPoint p) {
    FsmDocument& doc = *document_;
    const Drag drag = drag_;
    drag_ = Drag::None;
    QString name = text::kUndoMove;
    if (drag == Drag::Band) {
        canvas_->setRubberBand(QRect());
        if (moved_) {
            const QRect band = QRect(pressAt_, p).normalized();
            doc.selectInside(band.left(), band.top(), band.right(), band.bottom());
        }
    } else if (drag == Drag::Segment || bending_) {
        name = text::kUndoBend;
    } else if (drag == Drag::Point && moved_ && doc.validTransition(draggedTransition_)) {
        // Only an end that was dragged (not merely clicked) is attached anew.
        name = text::kUndoMovePoint;
        FsmTransition& t = doc.transitions[draggedTransition_];
        const int i = draggedPoint_;
        const int last = doc.countPoints(draggedTransition_) - 1;
        if (i == 0 || i == last) {
            name = text::kUndoConnect;
            std::int32_t& state = i == 0 ? t.fromState : t.toState;
            std::int32_t& shortcut = i == 0 ? t.fromShortcut : t.toShortcut;
            std::int32_t& named = i == 0 ? t.fromName : t.toName;
            if (const std::int32_t x = doc.findStateAt(p.x(), p.y()); x != kNone) {
                state = named = x;
                shortcut = kNone;
            } else if (const std::int32_t c = doc.findShortcutAt(p.x(), p.y()); c != kNone) {
                shortcut = c;
                state = kNone;
                named = doc.shortcuts[c].target;
            } else {
                state = shortcut = named = kNone;
            }
            if (named != kNone) showStatus(transitionStatus(text::kStatusConnected, draggedTransition_));
            t.connected = doc.fromAttached(draggedTransition_) && doc.toAttached(draggedTransition_);
        }
    }
    draggedTransition_ = draggedState_ = draggedShortcut_ = kNone;
    endGesture(name);
}

void MainWindow::rightPress(QPoint p, bool control) {
    FsmDocument& doc = *document_;
    if (control) {
        const FsmPointRef hit = FindDrawnSegmentAt(LineShapes(doc), p.x(), p.y(), reach(4));
        if (hit.found()) {
            edit(text::kUndoInsertPoint, [&] { doc.insertPoint(hit.transition, p.x(), p.y(), hit.index); });
            showStatus(text::kStatusPointInserted);
        }
        return;
    }
    openPropertiesAt(p);
}

void MainWindow::doubleClick(QPoint p) {
    // The press before it selected the item; nothing was dragged.
    drag_ = Drag::None;
    gestureStart_.reset();
    openPropertiesAt(p);
}

void MainWindow::openPropertiesAt(QPoint p) {
    const Hit hit = hitAt(p);
    if (hit.point.found() || hit.segment.found()) {
        openTransitionProperties(hit.point.found() ? hit.point.transition : hit.segment.transition);
    } else if (hit.state != kNone) {
        openStateProperties(hit.state);
    }
}

void MainWindow::openTransitionProperties(std::int32_t transition) {
    FsmDocument& doc = *document_;
    showStatus(text::kStatusTransitionProperties);
    TransitionDialog dialog(this, doc.transitions[transition], doc, hooks_);
    if (hooks_.runDialog(dialog) != QDialog::Accepted) return;
    if (dialog.choseStartingState() && !doc.validState(doc.startingState)) {
        message(text::kWarningCaption, text::kNoStartingState, QMessageBox::Warning);
        return;
    }
    edit(text::kUndoTransitionProperties, [&] {
        FsmTransition& t = doc.transitions[transition];
        t = dialog.edited();
        if (dialog.choseStartingState()) {
            // The end stays where it is; only its attachment changes.
            t.toName = doc.startingState;
            t.toState = doc.startingState;
            t.toShortcut = kNone;
        }
        t.connected = doc.fromAttached(transition) && doc.toAttached(transition);
    });
}

void MainWindow::openStateProperties(std::int32_t state) {
    FsmDocument& doc = *document_;
    showStatus(text::kStatusStateProperties);
    const QString folder = currentFile_.isEmpty() ? QString() : QFileInfo(currentFile_).absolutePath();
    StateDialog dialog(this, doc.states[state], doc, state, hooks_, folder);
    if (hooks_.runDialog(dialog) != QDialog::Accepted) return;
    FsmState edited = dialog.edited();
    if ((edited.flags & kStartingStateFlag) && doc.validState(doc.startingState) &&
        doc.startingState != state) {
        message(text::kWarningCaption, text::kAlreadyStartingState, QMessageBox::Warning);
        // Keep one marked state, so the file agrees with the window.
        edited.flags &= ~kStartingStateFlag;
    }
    edit(QString(text::kUndoStateProperties).arg(Name(edited.name)), [&] {
        doc.states[state] = edited;
        if (edited.flags & kStartingStateFlag) {
            doc.startingState = state;
        } else if (doc.startingState == state) {
            doc.startingState = kNone;
        }
    });
}

}  // namespace movegraph
