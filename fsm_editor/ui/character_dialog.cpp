/*
 * Edits a copy of the document's character rules. The constructor fills one line field per rule
 * and shows a blank for a rule that is unset. accept parses every field back into a fresh copy and
 * stops at the first bad field with a warning, putting focus on that field. Only when all fields
 * pass does it store the copy in rules_ and close.
 */
#include "ui/character_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "document/fsm_box_text.h"
#include "document/fsm_cancel_text.h"
#include "document/fsm_document.h"
#include "document/fsm_strings.h"
#include "formats/fsm/fsm_air_rules.h"

namespace movegraph {

namespace {

QString Number(float v) {
    return QString::fromStdString(FormatFixed4(v));
}

// A blank field, or one finite number in [low, high].
bool ReadOptional(const QLineEdit* field, float low, float high, bool& given, float& value) {
    // A blank field sets given false, leaves value as it was and succeeds. Typed text must be one
    // finite number within [low, high]; for example, "0" fails for push width, whose low bound is
    // 0.0001.
    const QString typed = field->text().trimmed();
    given = !typed.isEmpty();
    if (!given) return true;
    float v = 0;
    if (!ParseFiniteNumber(typed.toStdString(), v) || v < low || v > high) return false;
    value = v;
    return true;
}

}  // namespace

CharacterDialog::CharacterDialog(QWidget* parent, const FsmDocument& document, const EditorHooks& hooks)
    : QDialog(parent), rules_(document.character), document_(document), hooks_(hooks) {
    const FsmCharacterRules& rules = rules_;
    setObjectName("characterDialog");
    setWindowTitle(text::kCharacterDialogCaption);
    auto* form = new QFormLayout(this);
    auto field = [&](const char* label, const char* object, const QString& value) {
        auto* edit = new QLineEdit(value, this);
        edit->setObjectName(object);
        form->addRow(label, edit);
        return edit;
    };
    QStringList steps;
    // Only the first scalingSteps entries are shown, capped at kMaxScalingSteps and joined by
    // spaces.
    for (int i = 0; i < rules.scalingSteps && i < kMaxScalingSteps; ++i)
        steps << Number(rules.damageScaling[i]);
    // A rule shows blank when unset: push width, charge frames and juggle limit when not above
    // zero; floor, stun decay and throw escape when negative.
    pushWidth_ =
        field(text::kPushWidth, "pushWidth", rules.pushWidth > 0 ? Number(rules.pushWidth) : QString());
    scaling_ = field(text::kDamageScaling, "damageScaling", steps.join(' '));
    floor_ = field(text::kScalingFloor, "scalingFloor",
                   rules.scalingFloor >= 0 ? Number(rules.scalingFloor) : QString());
    stunDecay_ = field(text::kStunDecay, "stunDecay",
                       rules.stunDecay >= 0 ? QString::number(rules.stunDecay) : QString());
    chargeFrames_ = field(text::kChargeFrames, "chargeFrames",
                          rules.chargeFrames > 0 ? QString::number(rules.chargeFrames) : QString());
    throwEscapeFrames_ =
        field(text::kThrowEscapeFrames, "throwEscapeFrames",
              rules.throwEscapeFrames >= 0 ? QString::number(rules.throwEscapeFrames) : QString());
    hurtBoxes_ = field(text::kHurtBoxes, "hurtBoxes",
                       QString::fromStdString(BoxesText(document, rules.hurtBoxes, rules.numHurtBoxes)));
    hurtBoxes_->setToolTip(text::kBoxesHelp);
    juggleLimit_ = field(text::kJuggleLimit, "juggleLimit",
                         rules.juggleLimit > 0 ? QString::number(rules.juggleLimit) : QString());
    cancelRoutes_ = field(text::kCancelRoutes, "cancelRoutes",
                          QString::fromStdString(RoutesText(rules.cancelRoutes, rules.numCancelRoutes)));
    cancelRoutes_->setToolTip(text::kCancelRoutesHelp);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(text::kOk, QDialogButtonBox::AcceptRole);
    ok->setObjectName("ok");
    // Enter triggers OK, which still goes through accept's checks.
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(text::kCancel, QDialogButtonBox::RejectRole);
    cancel->setObjectName("cancel");
    connect(buttons, &QDialogButtonBox::accepted, this, &CharacterDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CharacterDialog::reject);
    form->addRow(buttons);
}

// With no reason, the generic kBadCharacterRule message is used; with a null fault, the field's
// own text is quoted. refuse returns void, so "return refuse(...)" leaves accept without closing.
void CharacterDialog::refuse(QLineEdit* field, const char* label, const QString& fault, const char* reason) {
    QMessageBox box(QMessageBox::Warning, text::kCharacterDialogCaption,
                    QString(reason != nullptr ? reason : text::kBadCharacterRule)
                        .arg(label, fault.isNull() ? field->text() : fault),
                    QMessageBox::Ok, this);
    hooks_.runMessageBox(box);
    field->setFocus();
}

void CharacterDialog::accept() {
    // Work is done on a copy, so a refusal leaves rules_ as it was.
    FsmCharacterRules r = rules_;
    bool given = false;
    float value = 0;
    if (!ReadOptional(pushWidth_, 0.0001f, 1.0e6f, given, value)) return refuse(pushWidth_, text::kPushWidth);
    // A blank push width is stored as 0, which displays as blank again.
    r.pushWidth = given ? value : 0.0f;
    const QStringList steps = scaling_->text().split(' ', Qt::SkipEmptyParts);
    // Each step must lie in [0, 1000], with at most kMaxScalingSteps steps; a blank field stores
    // zero steps.
    if (steps.size() > kMaxScalingSteps) return refuse(scaling_, text::kDamageScaling);
    for (int i = 0; i < steps.size(); ++i) {
        float v = 0;
        if (!ParseFiniteNumber(steps[i].toStdString(), v) || v < 0 || v > 1000)
            return refuse(scaling_, text::kDamageScaling);
        r.damageScaling[i] = v;
    }
    // Entries past the new count keep their old values in the copy.
    r.scalingSteps = static_cast<std::uint8_t>(steps.size());
    if (!ReadOptional(floor_, 0.0f, 1000.0f, given, value)) return refuse(floor_, text::kScalingFloor);
    r.scalingFloor = given ? value : -1.0f;
    // Whole numbers only; for example, 12.5 is refused. A blank field stores -1.
    if (!ReadOptional(stunDecay_, 0.0f, 600.0f, given, value) ||
        value != static_cast<float>(static_cast<int>(value)))
        return refuse(stunDecay_, text::kStunDecay);
    r.stunDecay = given ? static_cast<std::int32_t>(value) : -1;
    if (!ReadOptional(chargeFrames_, 1.0f, 250.0f, given, value) ||
        value != static_cast<float>(static_cast<int>(value)))
        return refuse(chargeFrames_, text::kChargeFrames);
    r.chargeFrames = given ? static_cast<std::int32_t>(value) : -1;
    if (!ReadOptional(juggleLimit_, 1.0f, 99.0f, given, value) ||
        value != static_cast<float>(static_cast<int>(value)) ||
        (given && !JuggleLimitFits(static_cast<int>(value))))
        return refuse(juggleLimit_, text::kJuggleLimit);
    r.juggleLimit = given ? static_cast<std::int32_t>(value) : -1;
    if (!ReadOptional(throwEscapeFrames_, 0.0f, 60.0f, given, value) ||
        value != static_cast<float>(static_cast<int>(value)))
        return refuse(throwEscapeFrames_, text::kThrowEscapeFrames);
    r.throwEscapeFrames = given ? static_cast<std::int32_t>(value) : -1;
    std::string fault;
    // The parser's fault text is shown in place of the field's text.
    if (!ParseBoxes(document_, hurtBoxes_->text().toStdString(), r.hurtBoxes, r.numHurtBoxes, kMaxHurtBoxes,
                    fault))
        return refuse(hurtBoxes_, text::kHurtBoxes, QString::fromStdString(fault));
    // A bad cancel route uses its own message, kBadCancelRoutes.
    if (!ParseRoutes(cancelRoutes_->text().toStdString(), r.cancelRoutes, r.numCancelRoutes, fault))
        return refuse(cancelRoutes_, text::kCancelRoutes, QString::fromStdString(fault),
                      text::kBadCancelRoutes);
    // rules_ changes only here, after every field has passed.
    rules_ = r;
    QDialog::accept();
}

}  // namespace movegraph
