// "Movegraph Editor": menus, the canvas with its two scroll bars, the status
// line, and the mouse interaction that edits the current document.
#pragma once

#include <memory>

#include <QMainWindow>
#include <QStringList>

#include "fsm/fsm_document.h"
#include "ui/editor_hooks.h"

class QAction;
class QMenu;
class QMouseEvent;
class QScrollBar;

namespace movegraph {

class Canvas;

// Program start: a first argument names the folder to work in; it becomes the
// current folder. Returns false when it names no folder (the current one
// stays).
bool EnterFolderArgument(const QStringList& arguments);

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(EditorHooks hooks = EditorHooks::Defaults(), QWidget* parent = nullptr);
    ~MainWindow() override;

    FsmDocument& document() { return *document_; }
    Canvas* canvas() const { return canvas_; }
    QScrollBar* horizontalBar() const { return horizontal_; }
    QScrollBar* verticalBar() const { return vertical_; }
    EditorHooks& hooks() { return hooks_; }
    QString statusText() const;
    std::int32_t horizontalPosition() const { return horizontalPosition_; }
    std::int32_t verticalPosition() const { return verticalPosition_; }

    // Menu commands.
    void newDocument();
    // Asks for a file and reads it; a file that cannot be read keeps the
    // current document and is reported with its reason.
    void openDocument();
    // Asks for a file name and saves; false when cancelled or failed.
    bool saveDocument();
    void copyState();
    void pasteState();
    void deleteState();
    void createState();
    void createTransition();
    void createShortcut();
    void lockIntoGrids();
    void importJoints();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    QAction* addCommand(QMenu* menu, const char* label, const char* object, void (MainWindow::*command)(),
                        const QKeySequence& keys = QKeySequence());
    void replaceDocument(std::unique_ptr<FsmDocument> document);
    // "Save changes?" when the document changed; false when the user cancels
    // (or the save they asked for did not happen).
    bool settleUnsavedChanges();
    void showStatus(const QString& text);
    void message(const QString& caption, const QString& text, int icon);
    void redraw();
    void scrolled(QScrollBar* bar, int action);
    QPoint canvasCentre() const;

    void mousePress(QMouseEvent* event);
    void mouseMove(QMouseEvent* event);
    void mouseRelease(QMouseEvent* event);
    void leftPress(QPoint p);
    void leftRelease(QPoint p);
    void rightPress(QPoint p, bool control);
    void openTransitionProperties(std::int32_t transition);
    void openStateProperties(std::int32_t state);
    QString transitionStatus(const char* format, std::int32_t transition) const;

    EditorHooks hooks_;
    std::unique_ptr<FsmDocument> document_;
    Canvas* canvas_ = nullptr;
    QScrollBar* horizontal_ = nullptr;
    QScrollBar* vertical_ = nullptr;
    std::int32_t horizontalPosition_ = 5000;
    std::int32_t verticalPosition_ = 5000;
    std::int32_t draggedTransition_ = kNone;
    int draggedPoint_ = 0;
    std::int32_t draggedState_ = kNone;
    std::int32_t draggedShortcut_ = kNone;
    std::int32_t copiedState_ = kNone;
};

}  // namespace movegraph
