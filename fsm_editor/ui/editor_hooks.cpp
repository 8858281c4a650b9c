#include "ui/editor_hooks.h"

#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QProcess>

namespace movegraph {

EditorHooks EditorHooks::Defaults() {
    EditorHooks hooks;
    hooks.runDialog = [](QDialog& dialog) { return dialog.exec(); };
    hooks.runMessageBox = [](QMessageBox& box) { return box.exec(); };
    hooks.chooseOpenFile = [](QWidget* parent, const QString& folder, const QString& filters,
                              const QString& selectedFilter) {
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
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
                   ? dialog.selectedFiles().first()
                   : QString();
    };
    hooks.chooseFolder = [](QWidget* parent, const QString& caption, const QString& folder) {
        return QFileDialog::getExistingDirectory(parent, caption, folder);
    };
    hooks.startProgram = [](const QString& program, const QStringList& arguments) {
        return QProcess::startDetached(program, arguments);
    };
    return hooks;
}

}  // namespace movegraph
