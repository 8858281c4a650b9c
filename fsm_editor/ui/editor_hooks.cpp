#include "ui/editor_hooks.h"

#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>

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
        QString chosen = selectedFilter;
        return QFileDialog::getSaveFileName(parent, QString(), folder, filters, &chosen);
    };
    return hooks;
}

}  // namespace movegraph
