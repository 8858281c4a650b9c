// "Transition": where a line starts and ends and the command that triggers
// it. It edits a copy; after acceptance the window takes edited() back and
// applies choseStartingState(). The command is typed in players' notation
// (236+LP) or picked from the joystick and button lists; each follows the other.
#pragma once

#include <QDialog>

#include "document/fsm_document.h"
#include "ui/editor_hooks.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace movegraph {

class TransitionDialog : public QDialog {
    Q_OBJECT
public:
    TransitionDialog(QWidget* parent, const FsmTransition& transition, const FsmDocument& document,
                     const EditorHooks& hooks);

    const FsmTransition& edited() const { return transition_; }
    // Whether "StartingState" was the chosen end when the dialog was accepted.
    bool choseStartingState() const { return choseStartingState_; }

public slots:
    // Refuses (with a warning naming the field) a number field without a
    // finite number, or a command that is not one; the dialog then stays open.
    void accept() override;

private:
    void commandEdited();
    void listChosen();
    void showCommand();
    void takeCommand(const FsmCommand& command);

    FsmTransition transition_;
    const EditorHooks& hooks_;
    bool choseStartingState_ = false;
    QComboBox* connectionTo_ = nullptr;
    QLineEdit* command_ = nullptr;
    QLabel* commandHint_ = nullptr;
    QComboBox* joystick_ = nullptr;
    QComboBox* buttons_ = nullptr;
    QLineEdit* activeTime_ = nullptr;
    QLineEdit* blending_ = nullptr;
};

}  // namespace movegraph
