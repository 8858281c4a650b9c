// Movegraph: edits the move state machine of one fighting-game character.
// An optional argument names the folder to work in.
#include <QApplication>
#include <QDir>

#include "ui/main_window.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() > 1 && !arguments.at(1).isEmpty()) QDir::setCurrent(arguments.at(1));
    movegraph::MainWindow window;
    window.showMaximized();
    return app.exec();
}
