/*
 * A dialog that edits one FsmState. The constructor builds three group boxes of basic fields and a
 * tabbed box of fight rules, filling each widget from the state and giving it an object name. The
 * timing fields get labels beside them, kept up to date, that show the frames and milliseconds the
 * runtime derives. accept() reads and checks every field into a copy of the state. At the first
 * bad field it warns through the hooks' message box and focuses that field. Only when every check
 * passes does it store the copy in state_ and close. browseAnimation picks the animation file and
 * reads its length into the length field.
 */
#include "ui/state_dialog.h"

#include "ui/number_field.h"

#include <zelvans/moves.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "document/fsm_box_text.h"
#include "document/fsm_cancel_text.h"
#include "document/fsm_document.h"
#include "document/fsm_strings.h"
#include "formats/fsm/fsm_air_rules.h"
#include "formats/fsm/fsm_cancel.h"
#include "import/joint_import.h"

namespace movegraph {

namespace {

// A name the file can carry as one word: 1..63 bytes, no white space.
bool IsStorableName(const QByteArray& name, bool mayBeEmpty) {
    // Empty is allowed only when mayBeEmpty. The limit counts UTF-8 bytes and leaves one byte of
    // kNameSize for the terminator, so non-ASCII names reach it sooner.
    if (name.isEmpty()) return mayBeEmpty;
    if (name.size() > kNameSize - 1) return false;
    for (char c : name) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') return false;
    }
    return true;
}

std::uint8_t CodeOf(const QComboBox* box) {
    const int index = box->currentIndex();
    // No selection (-1) and any index above 254 both become kNoChoice; only 0..254 are stored as
    // codes.
    return index < 0 || index > 254 ? kNoChoice : static_cast<std::uint8_t>(index);
}

}  // namespace

StateDialog::StateDialog(QWidget* parent, const FsmState& state, const FsmDocument& document,
                         std::int32_t slot, const EditorHooks& hooks, const QString& folder)
    : QDialog(parent), state_(state), document_(document), slot_(slot), hooks_(hooks), folder_(folder) {
    setObjectName("stateDialog");
    setWindowTitle(text::kStateDialogCaption);

    auto* left = new QGroupBox(this);
    auto* leftForm = new QFormLayout(left);
    startingState_ = new QCheckBox(text::kStartingState, left);
    startingState_->setObjectName("startingState");
    startingState_->setChecked(state.flags & kStartingStateFlag);
    leftForm->addRow(startingState_);
    moveName_ = new QLineEdit(QString::fromUtf8(state.name), left);
    moveName_->setObjectName("moveName");
    leftForm->addRow(text::kMoveName, moveName_);
    animationFile_ = new QPushButton(text::kAnimationButtonInitial, left);
    animationFile_->setObjectName("animationFile");
    animationFile_->setAutoDefault(false);
    // A state without an animation file shows kNoneName on the button, which is the text accept
    // stores for it.
    animationFile_->setText(state.animationFileName[0] ? QString::fromUtf8(state.animationFileName)
                                                       : QString(kNoneName));
    connect(animationFile_, &QPushButton::clicked, this, &StateDialog::browseAnimation);
    leftForm->addRow(text::kAnimationFilename, animationFile_);
    animationLength_ = addNumber(leftForm, text::kAnimationLength, "animationLength", state.animationLength);
    translationForward_ =
        addNumber(leftForm, text::kTranslationForward, "translationForward", state.translation[0]);
    const FsmValueList forwardTypes = TranslationForwardTypeList();
    translationForwardType_ = addList(leftForm, text::kTranslationForwardType, "translationForwardType",
                                      forwardTypes.texts, forwardTypes.count, state.translationForwardType);
    translationSideway_ =
        addNumber(leftForm, text::kTranslationSideway, "translationSideway", state.translation[1]);
    translationUpward_ =
        addNumber(leftForm, text::kTranslationUpward, "translationUpward", state.translation[2]);
    rotation_ = addNumber(leftForm, text::kRotation, "rotation", state.rotation);
    const FsmValueList stances = StanceList();
    stance_ = addList(leftForm, text::kMoveStance, "moveStance", stances.texts, stances.count, state.stance);
    const FsmValueList blocking = BlockingCapabilityList();
    blocking_ = addList(leftForm, text::kBlockingCapability, "blockingCapability", blocking.texts,
                        blocking.count, state.blockingCapability);

    auto* upperRight = new QGroupBox(this);
    auto* upperForm = new QFormLayout(upperRight);
    const FsmValueList moveTypes = MoveTypeList();
    moveType_ =
        addList(upperForm, text::kMoveType, "moveType", moveTypes.texts, moveTypes.count, state.moveType);
    startup_ = addNumber(upperForm, text::kStartupLength, "startupLength", state.startupPercentage);
    attack_ = addNumber(upperForm, text::kAttackLength, "attackLength", state.attackPercentage);
    recovery_ = addNumber(upperForm, text::kRecoveryLength, "recoveryLength", state.recoveryPercentage);
    startingTransition_ = addNumber(upperForm, text::kStartingTransition, "startingTransition",
                                    state.startingTransitionPercentage);
    endingTransition_ =
        addNumber(upperForm, text::kEndingTransition, "endingTransition", state.endingTransitionPercentage);
    // Must run after animationLength_ and the five timing fields exist, because it moves those
    // fields into new rows and reads them.
    addFrameLabels();

    auto* lowerRight = new QGroupBox(this);
    auto* lowerForm = new QFormLayout(lowerRight);
    attackingJoint_ = new QComboBox(lowerRight);
    attackingJoint_->setObjectName("attackingJoint");
    // At most kMaxJoints names are listed. A stored joint at or past the count leaves no
    // selection, which accept turns into kNoChoice.
    for (int j = 0; j < document.numJoints && j < kMaxJoints; ++j) {
        attackingJoint_->addItem(QString::fromUtf8(document.jointNames[j]));
    }
    const auto joints = static_cast<std::uint32_t>(attackingJoint_->count());
    attackingJoint_->setCurrentIndex(state.attackingJoint < joints ? static_cast<int>(state.attackingJoint)
                                                                   : -1);
    lowerForm->addRow(text::kAttackingJoint, attackingJoint_);
    const FsmValueList areas = AttackAreaList();
    attackArea_ =
        addList(lowerForm, text::kAttackArea, "attackArea", areas.texts, areas.count, state.attackArea);
    attackDamage_ = addNumber(lowerForm, text::kAttackDamage, "attackDamage", state.attackDamage);
    minAttackDistance_ =
        addNumber(lowerForm, text::kMinAttackDistance, "minAttackDistance", state.minAttackDistance);
    pushbackSide_ = addNumber(lowerForm, text::kPushbackSide, "pushbackSide", state.pushbackSide);
    const FsmValueList stuns = StunCapabilityList();
    stuns_ = addList(lowerForm, text::kStunsCapability, "stunsCapability", stuns.texts, stuns.count,
                     state.stunCapability);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(text::kOk, QDialogButtonBox::AcceptRole);
    ok->setObjectName("ok");
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(text::kCancel, QDialogButtonBox::RejectRole);
    cancel->setObjectName("cancel");
    connect(buttons, &QDialogButtonBox::accepted, this, &StateDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &StateDialog::reject);

    // Column 0 holds the left box across rows 0 and 1, column 1 stacks the other two boxes,
    // addRules puts the rules in row 2 across both columns, and the buttons go in row 3.
    auto* grid = new QGridLayout(this);
    grid->addWidget(left, 0, 0, 2, 1);
    grid->addWidget(upperRight, 0, 1);
    grid->addWidget(lowerRight, 1, 1);
    addRules(grid, state);
    grid->addWidget(buttons, 3, 0, 1, 2);
}

namespace {

// -1 means none and shows blank; readRules reads blank back as -1.
QString FramesText(std::int32_t frames) {
    return frames >= 0 ? QString::number(frames) : QString();
}

QString AmountText(bool authored, float value) {
    return authored ? QString::fromStdString(FormatFixed4(value)) : QString();
}

// "90 130 40": an arc's amounts, then its frames.
QString ArcText(std::initializer_list<float> amounts, std::int32_t frames) {
    QStringList parts;
    for (float v : amounts) parts << QString::fromStdString(FormatFixed4(v));
    parts << QString::number(frames);
    return parts.join(' ');
}

// An arc typed as `amounts` numbers then whole frames, in the reader's ranges
// (a launch has no distance); blank: none (frames 0).
bool ReadArc(const QString& typed, int amounts, float& height, float& distance, std::int32_t& frames) {
    // With amounts 2, "90 130 40" gives height 90, distance 130 and 40 frames; with amounts 1, "90
    // 40" gives height 90, and the distance stays 0. The outputs are zeroed first, so blank or
    // refused input leaves them at 0.
    const QStringList parts = typed.split(' ', Qt::SkipEmptyParts);
    height = distance = 0.0f;
    frames = 0;
    if (parts.isEmpty()) return true;
    if (parts.size() != amounts + 1) return false;
    float values[2] = {0, 0};
    for (int i = 0; i < amounts; ++i)
        if (!ParseFiniteNumber(parts[i].toStdString(), values[i])) return false;
    bool whole = false;
    // Frames must be a whole number: "40.5" fails here. The range check is left to ArcFits.
    const long long n = parts.back().toLongLong(&whole);
    if (!whole || !ArcFits(values[0], values[1], n)) return false;
    height = values[0];
    distance = values[1];
    frames = static_cast<std::int32_t>(n);
    return true;
}

}  // namespace

void StateDialog::addRules(QGridLayout* grid, const FsmState& state) {
    // One tab per kind of rule, so the dialog fits a small screen as rules grow.
    auto* box = new QGroupBox(text::kFightRules, this);
    auto* tabs = new QTabWidget(box);
    tabs->setObjectName("ruleTabs");
    (new QVBoxLayout(box))->addWidget(tabs);
    QFormLayout* form = nullptr;
    // Each call points form at a fresh page, so field and check add their rows to the most recent
    // tab; their order decides what lands on which tab.
    auto tab = [&](const char* title) {
        auto* page = new QWidget(tabs);
        form = new QFormLayout(page);
        tabs->addTab(page, title);
    };
    auto field = [&](const char* label, const char* object, const QString& value) {
        auto* edit = new QLineEdit(value, form->parentWidget());
        edit->setObjectName(object);
        form->addRow(label, edit);
        return edit;
    };
    auto check = [&](const char* label, const char* object, bool checked) {
        auto* mark = new QCheckBox(label, form->parentWidget());
        mark->setObjectName(object);
        mark->setChecked(checked);
        form->addRow(mark);
        return mark;
    };
    const FsmMoveRules& r = state.rules;
    tab(text::kRulesHitTab);
    hitstun_ = field(text::kHitstun, "hitstun", FramesText(r.hitstunFrames));
    blockstun_ = field(text::kBlockstun, "blockstun", FramesText(r.blockstunFrames));
    hitstop_ = field(text::kHitstop, "hitstop", FramesText(r.hitstopFrames));
    pushbackHit_ = field(text::kPushbackHit, "pushbackHit", AmountText(r.hasPushbackHit, r.pushbackHit));
    pushbackBlock_ =
        field(text::kPushbackBlock, "pushbackBlock", AmountText(r.hasPushbackBlock, r.pushbackBlock));
    releaseEnds_ = check(text::kReleaseEnds, "releaseEnds", r.releaseEnds != 0);

    tab(text::kRulesBoxTab);
    QStringList joints;
    // Hit joints whose index is not below numJoints get no name in the text, so accepting drops
    // them.
    for (int i = 0; i < r.numHitJoints && i < kMaxHitJoints; ++i)
        if (r.hitJoints[i] < document_.numJoints)
            joints << QString::fromUtf8(document_.jointNames[r.hitJoints[i]]);
    hitJoints_ = field(text::kHitJoints, "hitJoints", joints.join(' '));
    hitBoxes_ = field(text::kHitBoxes, "hitBoxes",
                      QString::fromStdString(BoxesText(document_, r.hitBoxes, r.numHitBoxes)));
    hitBoxes_->setToolTip(text::kBoxesHelp);

    tab(text::kRulesDownTab);
    knocksDown_ = check(text::kKnocksDown, "knocksDown", r.knocksDown != 0);
    knockdown_ = check(text::kKnockdown, "knockdown", r.knockdown != 0);
    invincible_ = field(
        text::kInvincible, "invincible",
        r.invincibleFirst >= 0 ? QString("%1 %2").arg(r.invincibleFirst).arg(r.invincibleLast) : QString());
    jump_ = field(text::kJump, "jump",
                  r.jumpFrames > 0 ? ArcText({r.jumpHeight, r.jumpDistance}, r.jumpFrames) : QString());
    launch_ = field(text::kLaunch, "launch",
                    r.launchFrames > 0 ? ArcText({r.launchHeight}, r.launchFrames) : QString());
    juggle_ = check(text::kJuggle, "juggle", r.juggle != 0);

    tab(text::kRulesThrowTab);
    // A reach of 0 or less shows blank, which readThrow reads as no throw.
    throwReach_ = field(text::kThrowReach, "throwReach", AmountText(r.throwReach > 0.0f, r.throwReach));
    throwVictim_ = field(text::kThrowVictim, "throwVictim", QString::fromUtf8(r.throwVictim));
    throwDamageFrame_ = field(text::kThrowDamageFrame, "throwDamageFrame", FramesText(r.throwDamageFrame));

    tab(text::kRulesCancelTab);
    moveClass_ = new QComboBox(form->parentWidget());
    moveClass_->setObjectName("moveClass");
    moveClass_->setToolTip(text::kMoveClass);
    // The stored class is used directly as the list index here, and at 951 the index becomes the
    // class; a class beyond kMoveClassSuper selects the first entry.
    for (std::uint8_t c = kMoveClassNone; c <= kMoveClassSuper; ++c) moveClass_->addItem(MoveClassName(c));
    moveClass_->setCurrentIndex(r.moveClass <= kMoveClassSuper ? r.moveClass : 0);
    form->addRow(text::kMoveClass, moveClass_);
    cancels_ = field(text::kCancels, "cancels",
                     QString::fromStdString(CancelsText(document_, r.cancels, r.numCancels)));
    cancels_->setToolTip(text::kCancelsHelp);
    grid->addWidget(box, 2, 0, 1, 2);
}

// "FIRST LAST" frames of the move from 0, as the file's reader takes them;
// blank: none.
bool StateDialog::readInvincible(FsmMoveRules& rules) {
    // simplified() collapses runs of white space. "3 12" gives 3 and 12, while "12 3", "3" and "-1
    // 4" are refused. Blank stores -1 and -1.
    const QStringList words = invincible_->text().simplified().split(' ', Qt::SkipEmptyParts);
    bool ok = words.isEmpty() || words.size() == 2;
    int first = -1, last = -1;
    if (ok && words.size() == 2) {
        bool firstOk = false, lastOk = false;
        first = words[0].toInt(&firstOk);
        last = words[1].toInt(&lastOk);
        ok = firstOk && lastOk && first >= 0 && last >= first && last <= kMaxMoveFrames;
    }
    if (!ok) {
        warn(QString(text::kBadInvincible).arg(text::kInvincible, invincible_->text()));
        invincible_->setFocus();
        return false;
    }
    rules.invincibleFirst = first;
    rules.invincibleLast = last;
    return true;
}

// As the file's reader takes them: a reach more than 0 (blank: no throw); the
// victim's move one word that fits a name; the damage frame whole, 0 to 600,
// and both only with a reach.
bool StateDialog::readThrow(FsmMoveRules& rules) {
    const QString reach = throwReach_->text().trimmed();
    const QString victim = throwVictim_->text().trimmed();
    const QString damage = throwDamageFrame_->text().trimmed();
    float reachValue = 0;
    // A blank reach means no throw and stores 0; a typed reach must be a finite number above 0 and
    // at most 1e6.
    bool ok = reach.isEmpty() || (ParseFiniteNumber(reach.toStdString(), reachValue) && reachValue > 0.0f &&
                                  reachValue <= 1.0e6f);
    const QByteArray victimName = victim.toUtf8();
    // The victim must be one word and shorter than kNameSize in bytes, so the copy below keeps a
    // terminator.
    ok = ok && !victim.contains(' ') && !victim.contains('\t') && victimName.size() < kNameSize;
    int damageValue = -1;
    // The damage frame is parsed only when everything so far is valid and something is typed;
    // blank stays -1.
    if (ok && !damage.isEmpty()) damageValue = damage.toInt(&ok);
    ok = ok && damageValue >= -1 && damageValue <= 600 && (damage.isEmpty() || damageValue >= 0);
    // A victim or a damage frame without a reach is refused; for example, a blank reach with
    // victim "grabbed" fails.
    ok = ok && (!reach.isEmpty() || (victim.isEmpty() && damage.isEmpty()));
    if (!ok) {
        warn(QString(text::kBadThrow).arg(text::kThrowReach, reach + " / " + victim + " / " + damage));
        throwReach_->setFocus();
        return false;
    }
    rules.throwReach = reachValue;
    // Zeroing first clears the old name's tail and leaves the terminator after the shorter copy.
    std::memset(rules.throwVictim, 0, sizeof rules.throwVictim);
    std::memcpy(rules.throwVictim, victimName.constData(), static_cast<std::size_t>(victimName.size()));
    rules.throwDamageFrame = damageValue;
    return true;
}

// Fields are read in tab order, and the first bad one warns, takes focus and returns false.
// Earlier fields may already be written by then, but accept discards that copy.
bool StateDialog::readRules(FsmMoveRules& rules) {
    const struct {
        QLineEdit* edit;
        const char* label;
        std::int32_t* frames;
    } frameFields[] = {{hitstun_, text::kHitstun, &rules.hitstunFrames},
                       {blockstun_, text::kBlockstun, &rules.blockstunFrames},
                       {hitstop_, text::kHitstop, &rules.hitstopFrames}};
    for (const auto& f : frameFields) {
        const QString typed = f.edit->text().trimmed();
        bool ok = true;
        // Blank means none (-1); typed text must be a whole number from 0 to 600, so "-1" typed in
        // is refused.
        const int value = typed.isEmpty() ? -1 : typed.toInt(&ok);
        if (!ok || value < -1 || value > 600 || (!typed.isEmpty() && value < 0)) {
            warn(QString(text::kBadFrames).arg(f.label, typed));
            f.edit->setFocus();
            return false;
        }
        *f.frames = value;
    }
    const struct {
        QLineEdit* edit;
        const char* label;
        std::uint8_t* authored;
        float* value;
    } amounts[] = {{pushbackHit_, text::kPushbackHit, &rules.hasPushbackHit, &rules.pushbackHit},
                   {pushbackBlock_, text::kPushbackBlock, &rules.hasPushbackBlock, &rules.pushbackBlock}};
    for (const auto& a : amounts) {
        *a.authored = !a.edit->text().trimmed().isEmpty();
        if (*a.authored && !readNumber(a.edit, a.label, false, *a.value)) {
            a.edit->setFocus();
            return false;
        }
    }
    const QStringList names = hitJoints_->text().split(' ', Qt::SkipEmptyParts);
    std::uint8_t indices[kMaxHitJoints] = {};
    // More names than kMaxHitJoints are refused before any lookup. Each name must match a document
    // joint by findJointByName, and kNone means unknown.
    bool known = names.size() <= kMaxHitJoints;
    for (int i = 0; known && i < names.size(); ++i) {
        const std::int32_t found = document_.findJointByName(names[i].toUtf8().constData());
        known = found != kNone;
        indices[i] = static_cast<std::uint8_t>(found);
    }
    if (!known) {
        warn(QString(text::kBadHitJoints).arg(text::kHitJoints, hitJoints_->text()));
        hitJoints_->setFocus();
        return false;
    }
    rules.numHitJoints = static_cast<std::uint8_t>(names.size());
    // Unused slots are zeroed, so slots left from the old rules do not linger.
    for (int i = 0; i < kMaxHitJoints; ++i) rules.hitJoints[i] = i < names.size() ? indices[i] : 0;
    std::string fault;
    if (!ParseBoxes(document_, hitBoxes_->text().toStdString(), rules.hitBoxes, rules.numHitBoxes,
                    kMaxHitBoxes, fault)) {
        warn(QString(text::kBadBoxes).arg(text::kHitBoxes, QString::fromStdString(fault)));
        hitBoxes_->setFocus();
        return false;
    }
    rules.releaseEnds = releaseEnds_->isChecked() ? 1 : 0;
    // Receives the launch's distance, which the launch reader requires to be absent.
    float unused = 0;
    if (!ReadArc(jump_->text(), 2, rules.jumpHeight, rules.jumpDistance, rules.jumpFrames)) {
        warn(QString(text::kBadJump).arg(text::kJump, jump_->text()));
        jump_->setFocus();
        return false;
    }
    if (!ReadArc(launch_->text(), 1, rules.launchHeight, unused, rules.launchFrames)) {
        warn(QString(text::kBadLaunch).arg(text::kLaunch, launch_->text()));
        launch_->setFocus();
        return false;
    }
    rules.juggle = juggle_->isChecked() ? 1 : 0;
    rules.knocksDown = knocksDown_->isChecked() ? 1 : 0;
    rules.knockdown = knockdown_->isChecked() ? 1 : 0;
    if (!readInvincible(rules)) return false;
    rules.moveClass = static_cast<std::uint8_t>(moveClass_->currentIndex());
    if (!ParseCancels(document_, cancels_->text().toStdString(), rules.cancels, rules.numCancels, fault)) {
        warn(QString(text::kBadCancels).arg(text::kCancels, QString::fromStdString(fault)));
        cancels_->setFocus();
        return false;
    }
    // The throw is read last; its result is the result of the whole rules read.
    return readThrow(rules);
}

namespace {

// "5 f, 83.3 ms": frames as the runtime counts them at 60 Hz beside the time.
QString FramesText(std::int32_t frames, double ms) {
    return QString("%1 f, %2 ms").arg(frames).arg(ms, 0, 'f', 1);
}

}  // namespace

void StateDialog::addFrameLabels() {
    // Each timing field gets its frames and milliseconds beside it.
    for (QLineEdit* edit : {startup_, attack_, recovery_, startingTransition_, endingTransition_}) {
        // The cast relies on each timing field's parent being a group box whose layout is the
        // QFormLayout it was added to.
        auto* form = static_cast<QFormLayout*>(edit->parentWidget()->layout());
        int row = 0;
        QFormLayout::ItemRole role{};
        form->getWidgetPosition(edit, &row, &role);
        // takeRow removes the row without deleting its widgets. The old label widget is deleted
        // here, and the edit moves into the new row.
        const QFormLayout::TakeRowResult taken = form->takeRow(row);
        if (taken.labelItem) delete taken.labelItem->widget();
        delete taken.labelItem;
        delete taken.fieldItem;  // not the edit it held
        auto* field = new QWidget(edit->parentWidget());
        auto* line = new QHBoxLayout(field);
        line->setContentsMargins(0, 0, 0, 0);
        auto* frames = new QLabel(field);
        frames->setObjectName(edit->objectName() + "Frames");
        // Sized for the widest expected text, so the label's width does not jump while the user
        // types.
        frames->setMinimumWidth(frames->fontMetrics().horizontalAdvance("999 f, 9999.9 ms"));
        line->addWidget(edit, 1);
        line->addWidget(frames);
        // The labels are pushed in loop order (startup, attack, recovery, starting, ending), and
        // updateFrameLabels indexes them 0..4 in that order.
        frameLabels_.push_back(frames);
        connect(edit, &QLineEdit::textChanged, this, &StateDialog::updateFrameLabels);
        // The row's label is made again from the same text constants as the one deleted.
        form->insertRow(row,
                        edit == startup_              ? text::kStartupLength
                        : edit == attack_             ? text::kAttackLength
                        : edit == recovery_           ? text::kRecoveryLength
                        : edit == startingTransition_ ? text::kStartingTransition
                                                      : text::kEndingTransition,
                        field);
    }
    // The length changes every label, so it triggers a refresh too.
    connect(animationLength_, &QLineEdit::textChanged, this, &StateDialog::updateFrameLabels);
    updateFrameLabels();
}

void StateDialog::updateFrameLabels() {
    // Unparsable, zero or negative text counts as 0.
    const auto number = [](const QLineEdit* e) {
        bool ok = false;
        const double v = e->text().trimmed().toDouble(&ok);
        return ok && v > 0 ? v : 0.0;
    };
    const double L = number(animationLength_);
    const double s = number(startup_), a = number(attack_), r = number(recovery_);
    const double sum = s + a + r;
    // Without a length no frame can be placed, so every label shows "-".
    if (!(L > 0)) {
        for (QLabel* label : frameLabels_) label->setText("-");
        return;
    }
    // The runtime's numbering: phases share the length in proportion, each
    // boundary at the first frame at or after its time.
    const std::int32_t total = std::max(1, ZelvansMoveFrameAt(L));
    // With length 500 ms and timing 20/30/50, startMs is 100 and recoverMs is 250. When all three
    // are 0, both boundaries fall at the end of the length.
    const double startMs = sum > 0 ? s / sum * L : L, recoverMs = sum > 0 ? (s + a) / sum * L : L;
    // Boundaries are clamped so recovery starts no earlier than the active phase and neither
    // passes total, keeping the three counts non-negative.
    const std::int32_t activeStart = std::min(total, ZelvansMoveFrameAt(startMs));
    const std::int32_t recoveryStart = std::min(total, std::max(activeStart, ZelvansMoveFrameAt(recoverMs)));
    // The starting transition is capped at 100% of the length.
    const double blendMs = std::min(100.0, number(startingTransition_)) / 100.0 * L;
    const double e = number(endingTransition_);
    // The ending transition counts only when strictly between 0 and 100; otherwise the move ends
    // at the full length.
    const double endMs = e > 0 && e < 100 ? e / 100.0 * L : L;
    frameLabels_[0]->setText(FramesText(activeStart, startMs));
    frameLabels_[1]->setText(FramesText(recoveryStart - activeStart, recoverMs - startMs));
    frameLabels_[2]->setText(FramesText(total - recoveryStart, L - recoverMs));
    frameLabels_[3]->setText(FramesText(ZelvansMoveFrameAt(blendMs), blendMs));
    // The ending transition is shown as a frame number of at least 1, not as a count.
    frameLabels_[4]->setText(
        QString("frame %1, %2 ms").arg(std::max(1, ZelvansMoveFrameAt(endMs))).arg(endMs, 0, 'f', 1));
}

QLineEdit* StateDialog::addNumber(QFormLayout* form, const char* label, const char* object, float value) {
    auto* edit = new QLineEdit(QString::fromStdString(FormatFixed4(value)), form->parentWidget());
    edit->setObjectName(object);
    form->addRow(label, edit);
    return edit;
}

bool StateDialog::readNumber(const QLineEdit* edit, const char* label, bool nonNegative, float& value) {
    // ReadNumberField returns an empty string when the text is accepted and the warning text when
    // it is refused; the caller moves the focus.
    const QString refused = ReadNumberField(label, edit->text(), nonNegative, value);
    if (refused.isEmpty()) return true;
    warn(refused);
    return false;
}

QComboBox* StateDialog::addList(QFormLayout* form, const char* label, const char* object,
                                const char* const* texts, std::size_t count, std::uint32_t code) {
    auto* box = new QComboBox(form->parentWidget());
    box->setObjectName(object);
    for (std::size_t i = 0; i < count; ++i) box->addItem(texts[i]);
    // A code with no entry leaves the list without a selection.
    box->setCurrentIndex(code < count ? static_cast<int>(code) : -1);
    form->addRow(label, box);
    return box;
}

void StateDialog::browseAnimation() {
    const QString filters = QString("%1;;%2").arg(text::kAllFilter, text::kZvaFilter);
    // Both filters are offered, and the animation filter is selected first.
    const QString path = hooks_.chooseOpenFile(this, QString(), filters, text::kZvaFilter);
    if (path.isEmpty()) return;
    // The button and the state keep only the file's name, without its folder.
    animationFile_->setText(QString::fromStdString(FileNamePart(path.toStdString())));
    // The animation knows its own length; a file that cannot be read keeps
    // the length typed in.
    float length = 0;
    // A relative path is resolved against folder_; an absolute path, or one with no folder given,
    // is used as it is.
    const QString full =
        QFileInfo(path).isAbsolute() || folder_.isEmpty() ? path : QDir(folder_).filePath(path);
    if (ReadAnimationLength(QDir::toNativeSeparators(full).toLocal8Bit().constData(), length)) {
        animationLength_->setText(QString::fromStdString(FormatFixed4(length)));
    } else {
        warn(QString(text::kAnimationUnreadable).arg(path));
    }
}

void StateDialog::warn(const QString& message) {
    QMessageBox box(QMessageBox::Warning, text::kStateDialogCaption, message, QMessageBox::Ok, this);
    // The box is shown through the hooks, not by exec(), so the hooks decide how it runs.
    hooks_.runMessageBox(box);
}

void StateDialog::accept() {
    const QByteArray name = moveName_->text().toUtf8();
    if (!IsStorableName(name, false)) {
        warn(text::kBadMoveName);
        return;
    }
    // Uniqueness is checked against the document along with this state's slot_.
    if (document_.nameTaken(name.constData(), slot_)) {
        warn(QString(text::kDuplicateMoveName).arg(moveName_->text()));
        return;
    }
    const QByteArray animation = animationFile_->text().toUtf8();
    if (!IsStorableName(animation, true)) {
        warn(text::kBadAnimationName);
        return;
    }
    // Every number is checked before anything is stored.
    FsmState s = state_;
    const struct {
        QLineEdit* edit;
        const char* label;
        bool nonNegative;  // lengths and percentages
        float* value;
    } numbers[] = {
        {animationLength_, text::kAnimationLength, true, &s.animationLength},
        {translationForward_, text::kTranslationForward, false, &s.translation[0]},
        {translationSideway_, text::kTranslationSideway, false, &s.translation[1]},
        {translationUpward_, text::kTranslationUpward, false, &s.translation[2]},
        {rotation_, text::kRotation, false, &s.rotation},
        {startup_, text::kStartupLength, true, &s.startupPercentage},
        {attack_, text::kAttackLength, true, &s.attackPercentage},
        {recovery_, text::kRecoveryLength, true, &s.recoveryPercentage},
        {startingTransition_, text::kStartingTransition, true, &s.startingTransitionPercentage},
        {endingTransition_, text::kEndingTransition, true, &s.endingTransitionPercentage},
        {attackDamage_, text::kAttackDamage, false, &s.attackDamage},
        {minAttackDistance_, text::kMinAttackDistance, false, &s.minAttackDistance},
        {pushbackSide_, text::kPushbackSide, false, &s.pushbackSide},
    };
    for (const auto& n : numbers) {
        // Selecting the text makes retyping replace it; nothing is stored yet.
        if (!readNumber(n.edit, n.label, n.nonNegative, *n.value)) {
            n.edit->setFocus();
            n.edit->selectAll();
            return;
        }
    }
    if (!readRules(s.rules)) return;
    // Checked only after the rules read; the message shows the sum, for example 20 + 30 + 40 = 90.
    if (!TimingAddsUp(s.startupPercentage, s.attackPercentage, s.recoveryPercentage)) {
        warn(QString(text::kTimingSum)
                 .arg(double(s.startupPercentage) + s.attackPercentage + s.recoveryPercentage));
        startup_->setFocus();
        return;
    }
    // state_ changes only here, after every check has passed. The lists are read through CodeOf,
    // so no selection stores kNoChoice.
    state_ = s;
    state_.moveType = CodeOf(moveType_);
    state_.attackArea = CodeOf(attackArea_);
    state_.stunCapability = CodeOf(stuns_);
    state_.translationForwardType = CodeOf(translationForwardType_);
    state_.stance = CodeOf(stance_);
    state_.blockingCapability = CodeOf(blocking_);
    state_.attackingJoint = CodeOf(attackingJoint_);
    CopyName(state_.name, name.constData());
    // An empty caption cannot happen; a state without a file stores "<None>".
    CopyName(state_.animationFileName, animation.isEmpty() ? kNoneName : animation.constData());
    // flags is rebuilt from the checkbox alone.
    state_.flags = startingState_->isChecked() ? kStartingStateFlag : 0;
    QDialog::accept();
}

}  // namespace movegraph
