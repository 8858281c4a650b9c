/*
 * A dialog that edits a copy of one transition: its target, its command, its active time and its
 * blending length. The command is shown in two forms kept in step: a text field read by
 * ParseCommand, and two lists of joystick and button codes, with the motion kept in transition_.
 * Typing a complete command sets the lists, and choosing from a list rewrites the text through
 * FormatCommand. accept checks the command and both numbers and warns through hooks_, staying open
 * at the first refusal; otherwise it stores everything into the copy and records whether the
 * starting-state entry was chosen as the target.
 */
#include "ui/transition_dialog.h"

#include "ui/number_field.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <tuple>

#include "document/fsm_document.h"
#include "document/fsm_strings.h"

namespace movegraph {

namespace {

QComboBox* CommandBox(QWidget* parent, const char* object, const FsmCommandList& list, std::uint32_t code) {
    auto* box = new QComboBox(parent);
    box->setObjectName(object);
    // Each entry's code is stored as its item data, which CommandOf reads back.
    for (std::size_t i = 0; i < list.count; ++i) box->addItem(list.entries[i].text, list.entries[i].code);
    // A stored code that equals no entry leaves the list without a selection.
    box->setCurrentIndex(FindCommand(list, code));
    return box;
}

std::uint32_t CommandOf(const QComboBox* box) {
    // A box with no selection reads as kNoCommand.
    return box->currentIndex() < 0 ? kNoCommand : box->currentData().toUInt();
}

QLineEdit* NumberEdit(QWidget* parent, const char* object, float value) {
    // The value is shown through FormatFixed4.
    auto* edit = new QLineEdit(QString::fromStdString(FormatFixed4(value)), parent);
    edit->setObjectName(object);
    return edit;
}

}  // namespace

TransitionDialog::TransitionDialog(QWidget* parent, const FsmTransition& transition,
                                   const FsmDocument& document, const EditorHooks& hooks)
    : QDialog(parent), transition_(transition), hooks_(hooks) {
    setObjectName("transitionDialog");
    setWindowTitle(text::kTransitionDialogCaption);
    auto* form = new QFormLayout;

    // The source is shown for reference only: it is disabled and never read back.
    auto* from = new QLineEdit(QString::fromUtf8(document.stateName(transition.fromName)), this);
    from->setObjectName("connectionFrom");
    from->setEnabled(false);
    form->addRow(text::kConnectionFrom, from);

    connectionTo_ = new QComboBox(this);
    connectionTo_->setObjectName("connectionTo");
    // Entry 0 is the current target and is selected; entry 1 is the text accept compares against.
    connectionTo_->addItem(QString::fromUtf8(document.stateName(transition.toName)));
    connectionTo_->addItem(text::kStartingStateEntry);
    connectionTo_->setCurrentIndex(0);
    form->addRow(text::kConnectionTo, connectionTo_);

    command_ = new QLineEdit(this);
    command_->setObjectName("command");
    command_->setPlaceholderText(text::kCommandHint);
    form->addRow(text::kCommand, command_);
    commandHint_ = new QLabel(this);
    commandHint_->setObjectName("commandHint");
    commandHint_->setWordWrap(true);
    form->addRow(commandHint_);  // the whole width: a reason can be long
    joystick_ = CommandBox(this, "joystickCommand", JoystickCommandList(), transition.joystickCommand);
    form->addRow(text::kJoystickCommand, joystick_);
    buttons_ = CommandBox(this, "buttonCommand", ButtonCommandList(), transition.buttonCommand);
    form->addRow(text::kButtonCommand, buttons_);
    // The command text is filled from the lists and the stored motion before any handler is
    // connected, so neither this nor the lists' first selection runs a handler.
    showCommand();
    // The command is what a designer comes to type: it has the focus, selected.
    command_->setFocus();
    command_->selectAll();
    // textEdited fires only for typing, not for setText, so showCommand never loops back into
    // commandEdited.
    connect(command_, &QLineEdit::textEdited, this, &TransitionDialog::commandEdited);
    connect(joystick_, &QComboBox::currentIndexChanged, this, &TransitionDialog::listChosen);
    connect(buttons_, &QComboBox::currentIndexChanged, this, &TransitionDialog::listChosen);
    activeTime_ = NumberEdit(this, "activeTime", transition.activeTimePercentage);
    form->addRow(text::kActiveTime, activeTime_);
    blending_ = NumberEdit(this, "blendingLength", transition.blendingLength);
    form->addRow(text::kBlendingLength, blending_);

    auto* box = new QDialogButtonBox(this);
    QPushButton* ok = box->addButton(text::kOk, QDialogButtonBox::AcceptRole);
    ok->setObjectName("ok");
    ok->setDefault(true);
    box->addButton(text::kCancel, QDialogButtonBox::RejectRole)->setObjectName("cancel");
    connect(box, &QDialogButtonBox::accepted, this, &TransitionDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &TransitionDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(box);
}

// The lists follow a command typed in full; one being typed leaves them be.
void TransitionDialog::commandEdited() {
    FsmCommand command;
    std::string reason;
    // On failure the reason is shown under the field, and the lists and motion keep their earlier
    // values.
    if (!ParseCommand(command_->text().toStdString(), command, reason)) {
        commandHint_->setText(QString::fromStdString(reason));
        return;
    }
    commandHint_->clear();
    takeCommand(command);
}

void TransitionDialog::takeCommand(const FsmCommand& command) {
    transition_.motion = command.motion;
    // Blocking stops listChosen from running, which would rewrite the text being typed and could
    // clear the motion just taken.
    const QSignalBlocker quietJoystick(joystick_), quietButtons(buttons_);
    joystick_->setCurrentIndex(FindCommand(JoystickCommandList(), command.joystick));
    buttons_->setCurrentIndex(FindCommand(ButtonCommandList(), command.buttons));
}

// A direction picked from the list replaces the motion, whose last direction
// the joystick code is; buttons keep it.
void TransitionDialog::listChosen() {
    // The motion is kept only while the joystick code still equals its last direction as
    // MotionJoystick gives it.
    if (transition_.motion != kMotionNone && CommandOf(joystick_) != MotionJoystick(transition_.motion))
        transition_.motion = kMotionNone;
    showCommand();
}

void TransitionDialog::showCommand() {
    command_->setText(QString::fromStdString(
        FormatCommand({CommandOf(joystick_), CommandOf(buttons_), transition_.motion})));
    // The text now matches the lists, so any earlier parse reason no longer applies.
    commandHint_->clear();
}

void TransitionDialog::accept() {
    // A command typed but not read (a "?" of a code outside the lists is kept as it is).
    const std::string typed = command_->text().toStdString();
    FsmCommand command;
    std::string reason;
    // Text identical to what the lists would format needs no parsing, which is how a text
    // ParseCommand cannot read is kept.
    const bool asShown =
        typed == FormatCommand({CommandOf(joystick_), CommandOf(buttons_), transition_.motion});
    if (!asShown && !ParseCommand(typed, command, reason)) {
        QMessageBox box(QMessageBox::Warning, text::kTransitionDialogCaption,
                        QString("%1: \"%2\" is not a command: %3")
                            .arg(text::kCommand, command_->text(), QString::fromStdString(reason)),
                        QMessageBox::Ok, this);
        hooks_.runMessageBox(box);
        command_->setFocus();
        return;
    }
    // A parsed command moves into the lists before they are read below.
    if (!asShown) takeCommand(command);
    float activeTime = 0, blending = 0;
    for (const auto& [edit, label, value] : {std::tuple{activeTime_, text::kActiveTime, &activeTime},
                                             std::tuple{blending_, text::kBlendingLength, &blending}}) {
        // Active time is checked before blending; an empty string means the field was read, and
        // the first refusal is shown, its field focused and nothing stored.
        const QString refused = ReadNumberField(label, edit->text(), true, *value);
        if (!refused.isEmpty()) {
            QMessageBox box(QMessageBox::Warning, text::kTransitionDialogCaption, refused, QMessageBox::Ok,
                            this);
            hooks_.runMessageBox(box);
            edit->setFocus();
            return;
        }
    }
    // Codes and numbers are written only after every check has passed.
    transition_.joystickCommand = CommandOf(joystick_);
    transition_.buttonCommand = CommandOf(buttons_);
    // Only the end towards the starting state can be chosen here; the window
    // attaches it (the selected text decides, as the file would).
    choseStartingState_ = connectionTo_->currentText() == text::kStartingStateEntry;
    transition_.activeTimePercentage = activeTime;
    transition_.blendingLength = blending;
    // Closes the dialog as accepted, so the caller can take the edited copy.
    QDialog::accept();
}

}  // namespace movegraph
