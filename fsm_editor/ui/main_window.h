// "Movegraph Editor": menus, the canvas with its two scroll bars, the
// problems panel, the find box, the status line, and the mouse interaction
// that edits the current document. Every change goes through the undo stack
// as one entry per user action. The window's own work (menus, files, Play,
// view, problems) is in main_window.cpp, the edit session (undo entries and
// edit commands) in edit_session.cpp, the mouse in canvas_gestures.cpp.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QMainWindow>
#include <QStringList>

#include "document/fsm_clipboard.h"
#include "document/fsm_document.h"
#include "ui/editor_hooks.h"

class QAction;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QKeyEvent;
class QMouseEvent;
class QScrollBar;
class QTimer;
class QUndoStack;

namespace movegraph {

class Canvas;
class FrameDataPanel;
class PreviewPanel;
class StateDialog;
class TransitionDialog;

// Program start: a first argument naming a folder makes it the current
// folder; one naming a file (a .fsm) leaves the folder and is returned in
// *file. Returns false when the argument names neither.
bool EnterFolderArgument(const QStringList& arguments, QString* file = nullptr);

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(EditorHooks hooks = EditorHooks::Defaults(), QWidget* parent = nullptr);
    ~MainWindow() override;

    FsmDocument& document() { return *document_; }
    Canvas* canvas() const { return canvas_; }
    QScrollBar* horizontalBar() const { return horizontal_; }
    QScrollBar* verticalBar() const { return vertical_; }
    QUndoStack* undoStack() const { return undo_; }
    QListWidget* problemList() const { return problems_; }
    QLineEdit* findBox() const { return find_; }
    FrameDataPanel* frameData() const { return frameData_; }
    // The dock that plays the selected state's move, with its timeline.
    PreviewPanel* preview() const { return preview_; }
    // The dock that edits the selection in place: the property dialog's own
    // fields and checks, embedded; Enter applies them as one undo entry.
    QWidget* inspector() const { return inspector_; }
    EditorHooks& hooks() { return hooks_; }
    QString statusText() const;
    QString currentFile() const { return currentFile_; }
    QStringList recentFiles() const;

    // Menu commands.
    void newDocument();
    // Asks for a file and reads it; a file that cannot be read keeps the
    // current document and is reported with its reason.
    void openDocument();
    // Reads the file at `path`; false when it cannot be read (reported).
    bool openFile(const QString& path);
    // Writes the current file, asking for a name when there is none; false
    // when cancelled or failed.
    bool saveDocument();
    bool saveDocumentAs();
    void copyState();
    void pasteState();
    void deleteState();
    void selectAll();
    void createState();
    void createTransition();
    void createShortcut();
    void lockIntoGrids();
    void importJoints();
    void editCharacterRules();
    // Writes the graph to a temporary file and starts the fight host with it
    // as player 1 against the demo opponent; says where it looked when the
    // host is not found.
    void play();
    // Where Play looks for the host, in order.
    QStringList hostPlaces() const;
    void fitToView();
    void findState();
    // Re-reads the document's problems into the panel.
    void refreshProblems();
    // Recompiles the document into the frame-data panel and the preview.
    void refreshFrameData();
    // A drag step on the timeline: the selected state's phase boundary to
    // `frame` (the drag's undo entry is made when it ends).
    void movePhaseBoundary(int boundary, int frame);

    // Runs `change` on the document as one undoable action named `name`;
    // nothing is recorded when the saved text did not change.
    void edit(const QString& name, const std::function<void()>& change);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    QAction* addCommand(QMenu* menu, const char* label, const char* object, void (MainWindow::*command)(),
                        const QKeySequence& keys = QKeySequence());
    void replaceDocument(std::unique_ptr<FsmDocument> document, const QString& path);
    // "Save changes?" when the document changed; false when the user cancels
    // (or the save they asked for did not happen).
    bool settleUnsavedChanges();
    bool writeTo(const QString& path);
    void showStatus(const QString& text);
    int message(const QString& caption, const QString& text, int icon, int buttons = 0x00000400);
    void redraw();
    void documentChanged();
    void updateTitle();
    void rememberRecent(const QString& path);
    void rebuildRecentMenu();
    void scrolled();
    void syncScrollBars();
    QRect documentBounds() const;
    // Where a new box's corner (inset from the spot) or a new line's start
    // goes: the last click on empty canvas, else the visible centre, stepped
    // aside until nothing of the same kind sits there.
    QPoint placeForNew(std::int32_t inset, bool line) const;
    // `p`, stepped aside until no box (and, for a line, no line start) sits there.
    QPoint freeCorner(QPoint p, bool line = false) const;
    void problemChosen(QListWidgetItem* item);
    void showItem(QPointF documentPoint);
    // Selects the state and scrolls to it.
    void showState(std::int32_t state);
    // The folder the document's animations are read from.
    QString animationFolder() const;

    void mousePress(QMouseEvent* event);
    void mouseMove(QMouseEvent* event);
    void mouseRelease(QMouseEvent* event);
    void leftPress(QPoint p, bool control);
    void leftRelease(QPoint p);
    void rightPress(QPoint p, bool control);
    void hoverAt(QPoint p);
    // Shift+drag from a state draws a new line to the state it is let go over.
    bool startLineDrag(QPoint p);
    void doubleClick(QPoint p);
    // The properties of the line or state at the point, if any.
    void openPropertiesAt(QPoint p);
    // What a press at the point takes: a drawn point of a line, else a box,
    // else a drawn line.
    struct Hit {
        FsmPointRef point;
        FsmPointRef segment;
        std::int32_t state = kNone;
        std::int32_t shortcut = kNone;
    };
    Hit hitAt(QPoint p) const;
    void beginGesture();
    void endGesture(const QString& name);
    void openTransitionProperties(std::int32_t transition);
    void openStateProperties(std::int32_t state);
    // Stores what an accepted property dialog (or the inspector) holds.
    void applyTransitionDialog(std::int32_t transition, const TransitionDialog& dialog);
    void applyStateDialog(std::int32_t state, const StateDialog& dialog);
    // Shows the selected state or line in the inspector, when that changed.
    void refreshInspector(bool force = false);
    // Arrow keys: the selection by one grid step; F2: the name in the inspector.
    bool canvasKey(QKeyEvent* event);
    QString transitionStatus(const char* format, std::int32_t transition) const;
    QString deletionText(const FsmDeletion& deletion) const;
    // Document reach of a few canvas pixels at the current zoom.
    double reach(double pixels) const;

    enum class Drag { None, Point, Segment, Boxes, Band };

    EditorHooks hooks_;
    std::unique_ptr<FsmDocument> document_;
    QUndoStack* undo_ = nullptr;
    Canvas* canvas_ = nullptr;
    QScrollBar* horizontal_ = nullptr;
    QScrollBar* vertical_ = nullptr;
    QListWidget* problems_ = nullptr;
    QLineEdit* find_ = nullptr;
    QMenu* recentMenu_ = nullptr;
    QTimer* problemTimer_ = nullptr;
    FrameDataPanel* frameData_ = nullptr;
    PreviewPanel* preview_ = nullptr;
    QTimer* frameTimer_ = nullptr;  // recompiles once edits pause
    QWidget* inspector_ = nullptr;
    QWidget* inspected_ = nullptr;  // the embedded dialog, if any
    FsmItemKind inspectedKind_ = FsmItemKind::None;
    std::int32_t inspectedIndex_ = kNone;
    QString currentFile_;
    bool syncingBars_ = false;

    // The gesture of the left button from press to release.
    Drag drag_ = Drag::None;
    std::unique_ptr<FsmDocumentData> gestureStart_;
    QPoint pressAt_;     // document coordinates
    QPoint lastAt_;      // document coordinates
    QPoint grabOffset_;  // from the grabbed box's corner to the cursor
    bool moved_ = false;
    bool bending_ = false;      // a straight line got a bend from this drag
    bool drawingLine_ = false;  // the dragged point ends a line drawn from a state
    std::int32_t draggedTransition_ = kNone;
    int draggedPoint_ = 0;
    std::int32_t draggedState_ = kNone;
    std::int32_t draggedShortcut_ = kNone;
    QPoint lastClick_;
    bool hasLastClick_ = false;

    FsmClipboard clipboard_;  // kept when another document is opened
    int documentNumber_ = 0;  // counts the documents shown, for the clipboard
    int pasteCount_ = 0;
};

}  // namespace movegraph
