// Movegraph: edits the move state machine of one fighting-game character.
// An optional argument names the folder to work in, or a .fsm file to open.
#include <QApplication>
#include <QTimer>

#include "ui/main_window.h"

int main(int argc, char** argv) {
    // The preview keeps its GL context when its dock floats or docks again.
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // Where the recent files are remembered.
    QApplication::setOrganizationName("Zelvans");
    QApplication::setApplicationName("Movegraph");
    QString file;
    movegraph::EnterFolderArgument(QApplication::arguments(), &file);
    movegraph::MainWindow window;
    window.showMaximized();
    // Once the window has its size, so the graph is fitted to it.
    if (!file.isEmpty()) QTimer::singleShot(0, &window, [&window, file] { window.openFile(file); });
    return app.exec();
}
