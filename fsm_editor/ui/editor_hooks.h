// The points where the editor waits for its user: modal dialogs, message
// boxes and file choosers. The program uses the defaults; tests replace them
// to drive the dialogs and answer the questions without a running loop.
#pragma once

#include <functional>

#include <QString>
#include <QStringList>

class QDialog;
class QMessageBox;
class QWidget;

namespace movegraph {

struct EditorHooks {
    // Runs a modal dialog; returns QDialog::Accepted or QDialog::Rejected.
    std::function<int(QDialog&)> runDialog;
    // Runs a message box; returns the QMessageBox::StandardButton chosen.
    std::function<int(QMessageBox&)> runMessageBox;
    // Ask for an existing file or for a file to write; "" when cancelled.
    // `filters` is a Qt filter list, `selectedFilter` the one chosen first.
    std::function<QString(QWidget* parent, const QString& folder, const QString& filters,
                          const QString& selectedFilter)>
        chooseOpenFile;
    std::function<QString(QWidget* parent, const QString& folder, const QString& filters,
                          const QString& selectedFilter)>
        chooseSaveFile;

    // Asks for a folder; "" when cancelled.
    std::function<QString(QWidget* parent, const QString& caption, const QString& folder)> chooseFolder;
    // Starts a program without waiting for it; false when it could not start.
    // `failed` is called later if it stops with a status other than 0 (-1
    // for a crash), with the end of what it wrote to its error output.
    using ProgramFailed = std::function<void(int status, const QString& errors)>;
    std::function<bool(const QString& program, const QStringList& arguments, ProgramFailed failed)>
        startProgram;
    // The fight host Play starts; empty: looked for beside the editor, in the
    // build that made it, then on PATH.
    QString hostPath;

    // Qt's own dialogs and file choosers.
    static EditorHooks Defaults();
};

}  // namespace movegraph
