// "Character Rules": the rule data of the whole character (push box width,
// damage scaling over a combo and its floor, stun decay). It edits a copy; the
// window takes edited() back when the dialog was accepted.
#pragma once

#include <QDialog>

#include "formats/fsm/fsm_document.h"
#include "ui/editor_hooks.h"

class QLineEdit;

namespace movegraph {

class CharacterDialog : public QDialog {
    Q_OBJECT
public:
    CharacterDialog(QWidget* parent, const FsmCharacterRules& rules, const EditorHooks& hooks);

    const FsmCharacterRules& edited() const { return rules_; }

public slots:
    // Stores the fields, unless one holds a value out of its range; then it
    // says which and the dialog stays open. A blank field keeps the default.
    void accept() override;

private:
    void refuse(QLineEdit* field, const char* label);

    FsmCharacterRules rules_;
    const EditorHooks& hooks_;
    QLineEdit* pushWidth_ = nullptr;
    QLineEdit* scaling_ = nullptr;
    QLineEdit* floor_ = nullptr;
    QLineEdit* stunDecay_ = nullptr;
    QLineEdit* chargeFrames_ = nullptr;
};

}  // namespace movegraph
