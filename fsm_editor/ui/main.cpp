// Movegraph: edits the move state machine of one fighting-game character.
// An optional argument names the folder to work in.
#include <QApplication>

#include "ui/main_window.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    movegraph::EnterFolderArgument(QApplication::arguments());
    movegraph::MainWindow window;
    window.showMaximized();
    return app.exec();
}
