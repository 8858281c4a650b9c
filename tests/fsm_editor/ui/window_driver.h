// Drives the real editor window headless: mouse events on the canvas, and
// hooks that answer its dialogs, questions and file choosers.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QtTest>

#include <functional>
#include <memory>

#include "ui/canvas.h"
#include "ui/main_window.h"

namespace movegraph::testing {

// Delivers the event synchronously with sendEvent, so the widget has handled it before the call
// returns; the global position is mapped from the widget's own position.
inline void SendMouse(QWidget* widget, QEvent::Type type, QPoint pos, Qt::MouseButton button,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // A release reports no buttons still held, while a press or move reports the given button as
    // held, so a move between them reads as a drag.
    const Qt::MouseButtons buttons =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(pos), QPointF(widget->mapToGlobal(pos)), button, buttons, modifiers);
    QApplication::sendEvent(widget, &event);
}

// Everything a test needs to answer the window's questions.
struct Answers {
    // When empty, every dialog is answered as rejected.
    std::function<int(QDialog&)> dialog;
    // The text of every message box shown is appended here, in order.
    QList<QString> messages;
    int messageAnswer = QMessageBox::Ok;
    QString openPath;
    QString savePath;
};

class WindowDriver {
public:
    // Read at the moment each hook runs, so a test may change answers after open and before the
    // window asks.
    Answers answers;

    std::unique_ptr<MainWindow> open() {
        // Resets answers so those set for an earlier window do not carry over.
        answers = Answers{};
        EditorHooks hooks;
        // The hooks capture this, so the driver must outlive every window it opens.
        hooks.runDialog = [this](QDialog& d) {
            return answers.dialog ? answers.dialog(d) : int(QDialog::Rejected);
        };
        hooks.runMessageBox = [this](QMessageBox& box) {
            answers.messages << box.text();
            return answers.messageAnswer;
        };
        hooks.chooseOpenFile = [this](QWidget*, const QString&, const QString&, const QString&) {
            return answers.openPath;
        };
        hooks.chooseSaveFile = [this](QWidget*, const QString&, const QString&, const QString&) {
            return answers.savePath;
        };
        auto window = std::make_unique<MainWindow>(hooks);
        window->resize(900, 600);
        window->show();
        // Returns null if the window is not exposed in time, which callers check.
        if (!QTest::qWaitForWindowExposed(window.get())) return nullptr;
        return window;
    }

    // A dialog runner that edits the dialog's controls and presses a button.
    static std::function<int(QDialog&)> Pressing(const char* button,
                                                 std::function<void(QDialog&)> edit = {}) {
        return [button, edit](QDialog& dialog) {
            if (edit) edit(dialog);
            dialog.findChild<QPushButton*>(button)->click();
            // The clicked button sets the result, so Accepted or Rejected follows from which
            // button was pressed.
            return dialog.result();
        };
    }
};

}  // namespace movegraph::testing
