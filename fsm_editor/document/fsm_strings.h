// Every text the editor shows to its user, in one place, so wording stays
// consistent between the window, the dialogs and the messages.
#pragma once

// The reader's reasons are shown in the editor's messages too.
#include "formats/fsm/fsm_reasons.h"

namespace movegraph::text {

using namespace zelvans::fsm::text;

// Main window and menus.
constexpr const char* kMainCaption = "Movegraph Editor";
// Menu and action labels: none carries a placeholder, so each is shown as it stands.
constexpr const char* kMenuFile = "File";
constexpr const char* kMenuNew = "New";
constexpr const char* kMenuOpen = "Open";
constexpr const char* kMenuSave = "Save";
constexpr const char* kMenuExit = "Exit";
constexpr const char* kMenuSaveAs = "Save As...";
constexpr const char* kMenuRecent = "Recent Files";
constexpr const char* kMenuUndo = "Undo";
constexpr const char* kMenuRedo = "Redo";
constexpr const char* kMenuView = "View";
constexpr const char* kMenuZoomIn = "Zoom In";
constexpr const char* kMenuZoomOut = "Zoom Out";
constexpr const char* kMenuActualSize = "Actual Size";
constexpr const char* kMenuFitToView = "Fit to View";
constexpr const char* kMenuProblems = "Problems";
constexpr const char* kMenuSelectAll = "Select All";
constexpr const char* kUntitled = "Untitled";
// Window title: file name with Qt's unsaved-changes mark, then the program.
constexpr const char* kTitleFormat = "%1[*] - Movegraph Editor";
// Placeholder text shown in the empty find field.
constexpr const char* kFindPlaceholder = "Find state by name";
// %1 takes the text searched for, printed between double quotes that are escaped in the source.
constexpr const char* kFindNothing = "No state is named like \"%1\"";
constexpr const char* kNoProblems = "No problems";
constexpr const char* kMenuEdit = "Edit";
constexpr const char* kMenuCopy = "Copy";
constexpr const char* kMenuPaste = "Paste";
constexpr const char* kMenuDelete = "Delete";
constexpr const char* kMenuItems = "Items";
constexpr const char* kMenuState = "State";
constexpr const char* kMenuTransition = "Transition";
constexpr const char* kMenuShortcut = "Shortcut";
constexpr const char* kMenuTools = "Tools";
constexpr const char* kMenuLockIntoGrids = "Lock into grids";
constexpr const char* kMenuImportJoints = "Import Joints";
constexpr const char* kMenuPlay = "Play";

// Status bar (printf-style formats where marked with %).
constexpr const char* kStatusStart = "Zelvan FSM Display";
// Each %1, %2 and %3 in these strings is a numbered placeholder, replaced by number the way
// QString::arg does, not a printf conversion. Here %1 and %2 take the line's two end names.
constexpr const char* kStatusSelectedTransition = "Selected Transition: From [%1] to [%2]";
constexpr const char* kStatusSelectedState = "Selected State: %1";
constexpr const char* kStatusSelectedShortcut = "Selected Shortcut for State: %1";
// Two bare numbers, shown while a point is dragged.
constexpr const char* kStatusPointDrag = "%1, %2";
// Three values: %1 before the words, then two numbers after the colon.
constexpr const char* kStatusStateDrag = "%1 State Location: %2, %3";
constexpr const char* kStatusConnected = "Connected Transition: From [%1] to [%2]";
constexpr const char* kStatusPointInserted = "A transition line has been selcted";
constexpr const char* kStatusTransitionProperties = "Transition Properties";
constexpr const char* kStatusStateProperties = "State Properties";
constexpr const char* kStatusStateCreated = "A new state has been created";
constexpr const char* kStatusTransitionCreated = "A new transition has been created";
constexpr const char* kStatusNoStateSelected = "No state selected";
constexpr const char* kFrameDataCaption = "Frame data";
constexpr const char* kInspectorCaption = "Inspector";
constexpr const char* kPreviewCaption = "Preview";
// A Qt filter: a description, then space-separated patterns in parentheses. This one offers three
// model extensions in one entry.
constexpr const char* kModelFilter = "Models (*.ms3d *.zvm *.3ds)";
constexpr const char* kUndoPhases = "Phases";
// %1 names where the line starts; the rest tells the user how to finish drawing it.
constexpr const char* kStatusDrawingLine = "Drawing a line from %1: let go over the state it goes to";
constexpr const char* kStatusLineNotDrawn = "No line drawn: it was let go over no state";
constexpr const char* kUndoNudge = "Nudge";
// The limits are written into the wording as numbers rather than filled in, so a change to the
// graph's capacity means editing these texts by hand as well.
constexpr const char* kStatusStateLimit = "No state added: a graph holds at most 256 states";
constexpr const char* kStatusTransitionLimit = "No transition added: a graph holds at most 512 transitions";
constexpr const char* kStatusShortcutLimit = "No shortcut added: a graph holds at most 256 shortcuts";
// %1 is how many states were pasted and %2 how many were asked for.
constexpr const char* kStatusPasteLimit = "Pasted %1 of %2 state(s): a graph holds at most 256 states";
constexpr const char* kStatusJointsImported = "Successfully imported the joints";
// %1 names where the graph is played.
constexpr const char* kStatusPlaying = "Playing the graph in %1";

// Play: the graph in the sample host.
constexpr const char* kPlayNoHost = "The fight host zelvans-view was not found. The editor looked for:\n%1";
constexpr const char* kPlayNotStarted = "%1 could not be started.";
// Three values: the program, its exit status, and, after a line break, further text.
constexpr const char* kPlayFailed = "%1 stopped with exit status %2:\n%3";
// %n is a different placeholder from %1. It takes the count passed to the translation call and
// lets the wording choose its plural. Here %1 takes the problem list, and the two \n sequences
// leave a blank line before the question.
constexpr const char* kPlayProblems = "The graph has %n problem(s):\n%1\n\nPlay it anyway?";
constexpr const char* kPlayWriteFailed = "The graph could not be written to %1: %2";
constexpr const char* kPlayChooseFolder = "Folder of the graph's animations";

// Undo entries: what each action did.
constexpr const char* kUndoMove = "Move";
constexpr const char* kUndoMovePoint = "Move Line Point";
constexpr const char* kUndoBend = "Bend Line";
constexpr const char* kUndoConnect = "Connect Line";
constexpr const char* kUndoNewState = "New State";
constexpr const char* kUndoNewTransition = "New Transition";
constexpr const char* kUndoNewShortcut = "New Shortcut";
constexpr const char* kUndoInsertPoint = "Insert Line Point";
// %1 takes the state's name, so the undo entry says which state changed.
constexpr const char* kUndoStateProperties = "State Properties of %1";
constexpr const char* kUndoTransitionProperties = "Transition Properties";
// %n carries the number of pasted states.
constexpr const char* kUndoPaste = "Paste %n State(s)";
constexpr const char* kUndoDelete = "Delete %1";
// Uses both kinds of placeholder: %1 names the deleted item, %n counts the lines it takes with it,
// and %2 lists them.
constexpr const char* kUndoDeleteLines = "Delete %1 (takes %n line(s): %2)";
constexpr const char* kUndoDeletePoint = "Delete Line Point";
constexpr const char* kUndoLockIntoGrids = "Lock into grids";
constexpr const char* kUndoImportJoints = "Import Joints";
constexpr const char* kUndoRenameDuplicates = "Give States Unique Names";
// %n counts the renamed states.
constexpr const char* kStatusRenamed = "%n state(s) renamed so that every line end finds its state by name";
constexpr const char* kStatusDeleted = "Deleted %1";
constexpr const char* kStatusNothingSelected = "Nothing selected";
constexpr const char* kStatusOpened = "Opened %1";
constexpr const char* kStatusSaved = "Saved %1";

// Message boxes.
constexpr const char* kWarningCaption = "Warning";
// The \n splits the message into two lines.
constexpr const char* kAlreadyStartingState = "There is already a starting point.\nCheck again.";
constexpr const char* kNoStartingState = "No starting state";
constexpr const char* kSaveChangesCaption = "Movegraph Editor";
constexpr const char* kSaveChanges = "Save changes?";
constexpr const char* kOpenFailed = "Cannot open %1:\n%2";
constexpr const char* kSaveFailed = "Cannot save %1:\n%2";
constexpr const char* kImportFailed =
    "Cannot import the joints of %1:\nthe file could not be read as a model.";
// Move names must be 1 to 63 characters, while the animation file name message further down allows
// up to 63 with no lower bound.
constexpr const char* kBadMoveName = "The move name must be one word of 1 to 63 characters without blanks.";
constexpr const char* kDuplicateMoveName =
    "Another state is already named \"%1\". Names must differ (letter case aside).";
// In these messages %1 comes before the colon and %2 is the rejected text, shown in quotes.
constexpr const char* kBadNumber = "%1: \"%2\" is not a number.";
// 3.4e38 is about the largest finite single-precision float, and it is the bound quoted to the
// user for a number field.
constexpr const char* kNumberTooLarge = "%1: \"%2\" is too large; a number must lie within ±3.4e38.";
constexpr const char* kNumberNegative = "%1: \"%2\" is negative; it must be 0 or more.";
// The three phase percentages must total exactly 100, or all be 0.
constexpr const char* kTimingSum =
    "Startup, attack and recovery add up to %1 percent; they must add up to 100 (or all be 0).";
constexpr const char* kAnimationUnreadable = "The animation %1 cannot be read; its length is left as it was.";
// Built from adjacent string literals that the compiler joins into one. %1 takes the list of
// affected states.
constexpr const char* kJointsLost =
    "These attacking states use a joint that the new model does not have:\n%1\n\nImport anyway? "
    "Their attacking joint will be left unset.";
constexpr const char* kReplaceFile = "%1 already exists.\nDo you want to replace it?";
constexpr const char* kBadAnimationName =
    "The animation file name must be at most 63 characters without blanks.";

// File dialogs: Qt filter strings built from the listed pairs.
constexpr const char* kFsmFilter = "Zelvan FSM File (*.FSM *.fsm)";
// Like the FSM filter above it, each extension is listed in both letter cases, so either spelling
// of a file name matches.
constexpr const char* kZvaFilter = "Zelvan Animation File (*.ZVA *.zva)";
constexpr const char* kZvmFilter = "Zelvan Model File (*.ZVM *.zvm)";
constexpr const char* kAllFilter = "All (*.*)";

// State dialog.
constexpr const char* kStateDialogCaption = "State Box";
constexpr const char* kStartingState = "Starting State";
constexpr const char* kMoveName = "Move name";
constexpr const char* kAnimationFilename = "Animation Filename";
constexpr const char* kAnimationButtonInitial = "< None >";
constexpr const char* kAnimationLength = "Animation Length";
constexpr const char* kTranslationForward = "Translation Forward";
constexpr const char* kTranslationForwardType = "Translation F. Type";
constexpr const char* kTranslationSideway = "Translation Sideway";
constexpr const char* kTranslationUpward = "Translation Upward";
constexpr const char* kRotation = "Rotation";
constexpr const char* kMoveStance = "Move Stance";
constexpr const char* kBlockingCapability = "Blocking Capability";
constexpr const char* kMoveType = "Move Type";
constexpr const char* kStartupLength = "Startup length %";
constexpr const char* kAttackLength = "Attack length %";
constexpr const char* kRecoveryLength = "Recovery length %";
constexpr const char* kStartingTransition = "Starting Transition %";
constexpr const char* kEndingTransition = "Ending Transition %";
constexpr const char* kAttackingJoint = "Attacking Joint";
constexpr const char* kAttackArea = "Attack Area";
constexpr const char* kAttackDamage = "Attack Damage";
constexpr const char* kMinAttackDistance = "Min Attack Distance";
constexpr const char* kPushbackSide = "Pushback Side";
constexpr const char* kStunsCapability = "Stuns Capability";
// The state's fight rules (the file's Rules section); a blank field keeps the default.
constexpr const char* kFightRules = "Fight rules (blank: default)";
constexpr const char* kHitstun = "Hitstun (frames)";
constexpr const char* kBlockstun = "Blockstun (frames)";
constexpr const char* kHitstop = "Hitstop (frames)";
constexpr const char* kPushbackHit = "Pushback on hit";
constexpr const char* kPushbackBlock = "Pushback on block";
constexpr const char* kHitJoints = "Also hits with joints";
constexpr const char* kReleaseEnds = "Ends when its direction is released";
// Frame fields are described to the user as whole numbers from 0 to 600.
constexpr const char* kBadFrames = "%1: \"%2\" is not a whole number of frames from 0 to 600.";
constexpr const char* kCharacterDialogCaption = "Character Rules";
constexpr const char* kMenuCharacterRules = "Character Rules...";
constexpr const char* kUndoCharacterRules = "Character Rules";
constexpr const char* kPushWidth = "Push box width (blank: default)";
constexpr const char* kDamageScaling = "Damage scaling % per combo hit";
constexpr const char* kScalingFloor = "Scaling floor %";
constexpr const char* kStunDecay = "Stun decay (frames per hit)";
// The charge range, 1 to 250 frames held, is stated in the label itself.
constexpr const char* kChargeFrames = "Charge (frames held, 1 to 250)";
constexpr const char* kBadCharacterRule = "%1: \"%2\" is out of its range.";
// The escape window is given its own range, 0 to 60 frames, in its label.
constexpr const char* kThrowEscapeFrames = "Throw escape window (frames, 0 to 60)";
constexpr const char* kThrowReach = "Throw reach (blank: not a throw)";
constexpr const char* kThrowVictim = "Victim's move (its own graph's name)";
constexpr const char* kThrowDamageFrame = "Throw damage frame";
// Names three conditions in one message: a reach above 0, a victim's move without blanks, and a
// damage frame only together with a reach.
constexpr const char* kBadThrow =
    "%1: \"%2\" does not make a throw: a reach more than 0, a victim's move without blanks, and a damage "
    "frame need the reach.";
constexpr const char* kHitBoxes = "Hit boxes (live when active)";
constexpr const char* kHurtBoxes = "Hurt boxes";
// The syntax for the box fields: entries are split by semicolons, and each is a joint name, then
// width, height and depth, then an x, y and z offset.
constexpr const char* kBoxesHelp =
    "joint width height depth x y z; ... (one box per joint, height up from the base, offset in the joint's "
    "space)";
// Adds the rules that each joint appears once and that all three sizes are above 0.
constexpr const char* kBadBoxes =
    "%1: \"%2\" is not a box: a joint of the graph (once), three sizes more than 0 and an offset.";
// At most 4 joint names, each of them belonging to the graph.
constexpr const char* kBadHitJoints = "%1: \"%2\" is not a list of at most 4 joint names of the graph.";
// The air's rule data.
constexpr const char* kJump = "Jump: height distance frames";
constexpr const char* kLaunch = "Launch: height frames";
constexpr const char* kJuggle = "Played while falling in a juggle";
// A jump takes the three numbers that kJump lists: a height above 0, a distance that is negative
// for a backward jump, and 1 to 600 frames. A launch takes only a height and frames.
constexpr const char* kBadJump =
    "%1: \"%2\" is not an arc: a height more than 0, a distance (negative: back) and 1 to 600 frames.";
constexpr const char* kBadLaunch = "%1: \"%2\" is not a launch: a height more than 0 and 1 to 600 frames.";
constexpr const char* kJuggleLimit = "Juggle limit (hits, 1 to 99)";
constexpr const char* kLandingFrames = "Landing recovery (frames; blank: a command line)";
constexpr const char* kMoveClass = "Class (for cancel routes)";
constexpr const char* kCancels = "Cancels into";
// The tabs of a state's fight rules, and the knockdown's rule data.
constexpr const char* kRulesHitTab = "Stun and push";
constexpr const char* kRulesBoxTab = "Hit boxes";
constexpr const char* kRulesDownTab = "Knockdown and air";
constexpr const char* kRulesThrowTab = "Throw";
constexpr const char* kRulesCancelTab = "Cancels";
constexpr const char* kKnocksDown = "Its hit knocks down";
constexpr const char* kKnockdown = "The character's knockdown (a Hit move)";
constexpr const char* kInvincible = "Invincible frames: first last";
// A frame span runs within 0 to 36000, with the first frame not after the last.
constexpr const char* kBadInvincible =
    "%1: \"%2\" is not a frame span: two whole frames of the move from 0, the first not after the last, at "
    "most 36000.";
// Each cancel names a state, a trigger of Hit, Block or Whiff joined by +, and a frame span that
// includes both ends; a move has at most 4.
constexpr const char* kCancelsHelp =
    "state when first last; ... (when: Hit, Block, Whiff joined by +; frames of this move from 0, both "
    "included; at most 4)";
constexpr const char* kBadCancels =
    "%1: \"%2\" is not a cancel: a state of the graph (once), Hit, Block or Whiff joined by +, and frames "
    "0 <= first <= last <= 36000.";
constexpr const char* kCancelRoutes = "Cancel routes";
// A route pairs two of the classes Normal, Special and Super with a trigger, one route per pair of
// classes and at most 8 in all.
constexpr const char* kBadCancelRoutes =
    "%1: \"%2\" is not a route: two classes (Normal, Special, Super), then Hit, Block or Whiff joined by +; "
    "one route per pair of classes, at most 8.";
// The example shows a single route: Normal into Special on a hit or a block.
constexpr const char* kCancelRoutesHelp =
    "from to when; ... (classes Normal, Special, Super; when: Hit, Block, Whiff joined by +; e.g. Normal "
    "Special Hit+Block)";
constexpr const char* kOk = "OK";
constexpr const char* kCancel = "Cancel";

// Transition dialog.
constexpr const char* kTransitionDialogCaption = "Transition";
constexpr const char* kConnectionFrom = "Connection From";
constexpr const char* kConnectionTo = "Connection To";
constexpr const char* kCommand = "Command";
// Sample command texts: digits for directions, a direction joined by + to a button, a button
// alone, and N.
constexpr const char* kCommandHint = "e.g. 236+LP, F+LP, LP, 66 or N";
constexpr const char* kJoystickCommand = "Joystick Command";
constexpr const char* kButtonCommand = "Button Command";
constexpr const char* kActiveTime = "Active Time %";
constexpr const char* kBlendingLength = "Blending Length";
// Written as one word, unlike the dialog label kStartingState.
constexpr const char* kStartingStateEntry = "StartingState";

}  // namespace movegraph::text
