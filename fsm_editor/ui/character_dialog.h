// "Character Rules": the rule data of the whole character (push box width,
// damage scaling over a combo and its floor, stun decay, hurt boxes). It edits a copy; the
// window takes edited() back when the dialog was accepted.
#pragma once

#include <QDialog>

#include "document/fsm_document.h"
#include "ui/editor_hooks.h"

class QLineEdit;

namespace movegraph {

class CharacterDialog : public QDialog {
    Q_OBJECT
public:
    CharacterDialog(QWidget* parent, const FsmDocument& document, const EditorHooks& hooks);

    const FsmCharacterRules& edited() const { return rules_; }

public slots:
    // Stores the fields, unless one holds a value out of its range; then it
    // says which and the dialog stays open. A blank field keeps the default.
    void accept() override;

private:
    // Says which field holds a value out of its range (`fault`: the part at fault, else the whole text).
    void refuse(QLineEdit* field, const char* label, const QString& fault = QString(),
                const char* reason = nullptr);

    FsmCharacterRules rules_;
    const FsmDocument& document_;
    const EditorHooks& hooks_;
    QLineEdit* pushWidth_ = nullptr;
    QLineEdit* scaling_ = nullptr;
    QLineEdit* floor_ = nullptr;
    QLineEdit* stunDecay_ = nullptr;
    QLineEdit* chargeFrames_ = nullptr;
    QLineEdit* throwEscapeFrames_ = nullptr;
    QLineEdit* cancelRoutes_ = nullptr;
    QLineEdit* hurtBoxes_ = nullptr;
    QLineEdit* juggleLimit_ = nullptr;
};

}  // namespace movegraph
