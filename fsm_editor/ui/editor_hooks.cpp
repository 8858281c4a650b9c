/*
 * Builds the hooks the running editor uses. Each runs Qt's own modal dialog, message box or file
 * chooser and returns its answer, while startProgram launches a process that reports a failing
 * exit later through a callback. Each started process keeps its recent error output in a buffer
 * shared by its two handlers, and deletes itself once it has finished.
 */
#include "ui/editor_hooks.h"

#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QProcess>

#include <memory>

namespace movegraph {

namespace {

// At most this many bytes of a program's error output are kept; older bytes are dropped from the
// front.
constexpr qsizetype kErrorTail = 4096;
// How long startProgram waits for the process to be running before it counts as not started.
constexpr int kStartWaitMs = 5000;

}  // namespace

EditorHooks EditorHooks::Defaults() {
    EditorHooks hooks;
    hooks.runDialog = [](QDialog& dialog) { return dialog.exec(); };
    hooks.runMessageBox = [](QMessageBox& box) { return box.exec(); };
    hooks.chooseOpenFile = [](QWidget* parent, const QString& folder, const QString& filters,
                              const QString& selectedFilter) {
        // getOpenFileName takes the chosen filter through a pointer, so a modifiable copy of the
        // argument is passed.
        QString chosen = selectedFilter;
        return QFileDialog::getOpenFileName(parent, QString(), folder, filters, &chosen);
    };
    hooks.chooseSaveFile = [](QWidget* parent, const QString& folder, const QString& filters,
                              const QString& selectedFilter) {
        // The dialog appends .fsm itself, so it asks about the file that
        // will really be written before replacing it.
        QFileDialog dialog(parent, QString(), folder, filters);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix("fsm");
        dialog.selectNameFilter(selectedFilter);
        // Cancelling, or accepting with no file, gives an empty string.
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
                   ? dialog.selectedFiles().first()
                   : QString();
    };
    hooks.chooseFolder = [](QWidget* parent, const QString& caption, const QString& folder) {
        return QFileDialog::getExistingDirectory(parent, caption, folder);
    };
    hooks.startProgram = [](const QString& program, const QStringList& arguments, ProgramFailed failed) {
        // Not parented: the program outlives a closed window.
        auto* process = new QProcess;
        process->setProgram(program);
        process->setArguments(arguments);
        // Standard output is sent to the null device, so none of it is buffered in the editor.
        process->setStandardOutputFile(QProcess::nullDevice());
        // Shared by the read handler and the finished handler, so the error text outlives either
        // lambda.
        auto errors = std::make_shared<QByteArray>();
        QObject::connect(process, &QProcess::readyReadStandardError, process, [process, errors] {
            // Only the end matters: the reason a program gives is its last words.
            errors->append(process->readAllStandardError());
            // Example: when 5000 bytes are held, the first 904 are removed, leaving the last 4096.
            if (errors->size() > kErrorTail) errors->remove(0, errors->size() - kErrorTail);
        });
        QObject::connect(process, &QProcess::finished, process,
                         [process, errors, failed](int code, QProcess::ExitStatus status) {
                             // Reads whatever error output arrived after the last readyRead, so
                             // the final words are not lost.
                             errors->append(process->readAllStandardError());
                             // A crash becomes -1, so it is reported even when its exit code reads
                             // 0.
                             const int result = status == QProcess::NormalExit ? code : -1;
                             if (result != 0 && failed)
                                 failed(result, QString::fromLocal8Bit(*errors).trimmed());
                             // deleteLater, because the process is still emitting the signal that
                             // runs this handler.
                             process->deleteLater();
                         });
        process->start();
        if (process->waitForStarted(kStartWaitMs)) return true;
        // A process that did not start within the wait is deleted here, and the caller receives
        // false.
        delete process;
        return false;
    };
    return hooks;
}

}  // namespace movegraph
