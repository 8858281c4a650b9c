// "State Box": every attribute of one state. It edits a copy; the window
// takes edited() back when the dialog was accepted.
#pragma once

#include <vector>

#include <QDialog>

#include "document/fsm_document.h"
#include "ui/editor_hooks.h"

class QCheckBox;
class QFormLayout;
class QGridLayout;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace movegraph {

class StateDialog : public QDialog {
    Q_OBJECT
public:
    // `slot` is the state's own slot (its name is not a clash with itself);
    // `folder` is where a chosen animation's length is read from when the
    // chooser gives a name only.
    StateDialog(QWidget* parent, const FsmState& state, const FsmDocument& document, std::int32_t slot,
                const EditorHooks& hooks, const QString& folder = QString());

    const FsmState& edited() const { return state_; }

public slots:
    // Stores the controls into the copy, unless a name cannot be stored or is
    // taken, a number field holds no number, or the phases do not add up to
    // 100; then it says why and the dialog stays open.
    void accept() override;

private:
    void browseAnimation();
    QLineEdit* addNumber(QFormLayout* form, const char* label, const char* object, float value);
    // The number in `edit`, or a warning naming the field (false).
    bool readNumber(const QLineEdit* edit, const char* label, bool nonNegative, float& value);
    QComboBox* addList(QFormLayout* form, const char* label, const char* object, const char* const* texts,
                       std::size_t count, std::uint32_t code);
    void warn(const QString& message);

    FsmState state_;
    const FsmDocument& document_;
    std::int32_t slot_;
    const EditorHooks& hooks_;
    QString folder_;

    QCheckBox* startingState_ = nullptr;
    QLineEdit* moveName_ = nullptr;
    QPushButton* animationFile_ = nullptr;
    QLineEdit* animationLength_ = nullptr;
    QLineEdit* translationForward_ = nullptr;
    QComboBox* translationForwardType_ = nullptr;
    QLineEdit* translationSideway_ = nullptr;
    QLineEdit* translationUpward_ = nullptr;
    QLineEdit* rotation_ = nullptr;
    QComboBox* stance_ = nullptr;
    QComboBox* blocking_ = nullptr;
    QComboBox* moveType_ = nullptr;
    QLineEdit* startup_ = nullptr;
    QLineEdit* attack_ = nullptr;
    QLineEdit* recovery_ = nullptr;
    QLineEdit* startingTransition_ = nullptr;
    QLineEdit* endingTransition_ = nullptr;
    QComboBox* attackingJoint_ = nullptr;
    QComboBox* attackArea_ = nullptr;
    QLineEdit* attackDamage_ = nullptr;
    QLineEdit* minAttackDistance_ = nullptr;
    QLineEdit* pushbackSide_ = nullptr;
    QComboBox* stuns_ = nullptr;
    QLineEdit* hitstun_ = nullptr;
    QLineEdit* blockstun_ = nullptr;
    QLineEdit* hitstop_ = nullptr;
    QLineEdit* pushbackHit_ = nullptr;
    QLineEdit* pushbackBlock_ = nullptr;
    QLineEdit* hitJoints_ = nullptr;
    QLineEdit* hitBoxes_ = nullptr;
    QCheckBox* releaseEnds_ = nullptr;
    QLineEdit* jump_ = nullptr;
    QLineEdit* launch_ = nullptr;
    QCheckBox* juggle_ = nullptr;
    QCheckBox* knocksDown_ = nullptr;
    QCheckBox* knockdown_ = nullptr;
    QLineEdit* invincible_ = nullptr;
    QLineEdit* throwReach_ = nullptr;
    QLineEdit* throwVictim_ = nullptr;
    QLineEdit* throwDamageFrame_ = nullptr;
    QComboBox* moveClass_ = nullptr;
    QLineEdit* cancels_ = nullptr;

    // Frames at 60 Hz and milliseconds beside each timing percentage, as the
    // runtime counts them from the length typed.
    void addFrameLabels();
    void updateFrameLabels();
    std::vector<QLabel*> frameLabels_;

    void addRules(QGridLayout* grid, const FsmState& state);
    // The rule fields into `rules`, or a warning naming the field (false).
    bool readRules(FsmMoveRules& rules);
    bool readThrow(FsmMoveRules& rules);
    bool readInvincible(FsmMoveRules& rules);
};

}  // namespace movegraph
