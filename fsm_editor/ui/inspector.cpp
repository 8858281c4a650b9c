// The inspector: the selected state's or line's property dialog, embedded in
// a dock instead of shown on its own, so it has the dialog's fields and
// checks (and any field added to the dialog) without a copy of them. Its OK
// (or Enter) applies the fields as one undo entry; Cancel puts back the
// document's values. Also the keys of the canvas that edit the selection.
#include <QDockWidget>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QTimer>

#include "document/fsm_strings.h"
#include "ui/main_window.h"
#include "ui/state_dialog.h"
#include "ui/transition_dialog.h"

namespace movegraph {

namespace {

constexpr int kNudgeStep = 1;
constexpr int kNudgeGridStep = 20;  // with Shift, the grid's step

}  // namespace

void MainWindow::refreshInspector(bool force) {
    if (!inspector_) return;
    const FsmDocument& doc = *document_;
    FsmItemKind kind = FsmItemKind::None;
    std::int32_t index = kNone;
    if (doc.validState(doc.selectedState) && doc.stateSelected[doc.selectedState]) {
        kind = FsmItemKind::State;
        index = doc.selectedState;
    } else if (doc.validTransition(doc.selectedTransition) &&
               doc.transitionSelected[doc.selectedTransition]) {
        kind = FsmItemKind::Transition;
        index = doc.selectedTransition;
    }
    if (!force && kind == inspectedKind_ && index == inspectedIndex_) return;
    inspectedKind_ = kind;
    inspectedIndex_ = index;
    if (inspected_) {
        // It may be the one whose OK led here: gone once its signal returns.
        inspected_->hide();
        inspected_->setParent(nullptr);  // out of the dock's children at once
        inspected_->deleteLater();
        inspected_ = nullptr;
    }
    QDialog* dialog = nullptr;
    if (kind == FsmItemKind::State) {
        auto* d = new StateDialog(inspector_, doc.states[index], doc, index, hooks_, animationFolder());
        connect(d, &QDialog::accepted, this, [this, d, index] { applyStateDialog(index, *d); });
        dialog = d;
    } else if (kind == FsmItemKind::Transition) {
        auto* d = new TransitionDialog(inspector_, doc.transitions[index], doc, hooks_);
        connect(d, &QDialog::accepted, this, [this, d, index] { applyTransitionDialog(index, *d); });
        dialog = d;
    }
    if (!dialog) return;
    // Cancel, or OK refused by nothing changing: show the document's values again.
    connect(dialog, &QDialog::finished, this,
            [this] { QTimer::singleShot(0, this, [this] { refreshInspector(true); }); });
    dialog->setWindowFlags(Qt::Widget);
    inspector_->layout()->addWidget(dialog);
    dialog->show();
    inspected_ = dialog;
}

bool MainWindow::canvasKey(QKeyEvent* event) {
    FsmDocument& doc = *document_;
    const int step = (event->modifiers() & Qt::ShiftModifier) ? kNudgeGridStep : kNudgeStep;
    QPoint by;
    switch (event->key()) {
        case Qt::Key_Left:
            by = QPoint(-step, 0);
            break;
        case Qt::Key_Right:
            by = QPoint(step, 0);
            break;
        case Qt::Key_Up:
            by = QPoint(0, -step);
            break;
        case Qt::Key_Down:
            by = QPoint(0, step);
            break;
        case Qt::Key_F2:
        case Qt::Key_Return:
        case Qt::Key_Enter: {
            if (!inspected_) return false;
            if (auto* dock = window()->findChild<QDockWidget*>("inspectorDock")) {
                dock->show();
                dock->raise();
            }
            // F2 renames: the name field; Enter edits: the first field.
            QLineEdit* field = event->key() == Qt::Key_F2 ? inspected_->findChild<QLineEdit*>("moveName")
                                                          : inspected_->findChild<QLineEdit*>();
            if (!field) field = inspected_->findChild<QLineEdit*>();
            if (field) {
                field->setFocus();
                field->selectAll();
            }
            return true;
        }
        default:
            return false;
    }
    if (!doc.hasSelection()) return false;
    edit(text::kUndoNudge, [&] { doc.moveSelection(by.x(), by.y()); });
    return true;
}

}  // namespace movegraph
