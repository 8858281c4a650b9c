// Online play and replays in the sample host: a rollback session over UDP
// steps the fight's match (or a replay does), the screen shows the ping, the
// input delay and the frames simulated again per second. Event lines are
// printed for confirmed frames only, so both sides print the same lines;
// sparks follow the first (predicted) sight of a hit, as players expect.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "viewer.h"

namespace {

// Headless online runs stop once this many frames are confirmed, used only when neither the frames
// option nor an input script sets the count.
constexpr std::uint32_t kDefaultOnlineFrames = 600;
// After the last frame, the side keeps answering this long so the other side
// confirms it too.
constexpr double kLingerMs = 1000.0;

// Names the end states for the start of the message StepOnline shows; any other state gives an
// empty name, so that message would begin with ": ".
const char* EndName(std::uint8_t state) {
    switch (state) {
        case NETPLAY_REFUSED:
            return "refused";
        case NETPLAY_DISCONNECTED:
            return "disconnected";
        case NETPLAY_DESYNC:
            return "desync";
        default:
            return "";
    }
}

}  // namespace

// One online or replay run, owned by net_: `replaying` decides whether `replay` or the transport
// and session are used.
struct Viewer::OnlineRun {
    CZelvansUdpTransport transport;
    CZelvansNetplay session;
    CZelvansReplay replay;
    bool replaying = false;
    std::uint8_t localPlayer = 0;
    std::uint32_t targetFrames = 0;  // headless: stop once this many frames are confirmed
    double doneAtMs = -1;            // when the target was reached
    bool finished = false;           // the run may stop
    bool ended = false;              // the session ended early (its message shows)
    int status = 0;
    std::string message;
    // Starting at CONNECTING lets StepOnline print the match start once, and lets QuitOnline tell
    // whether any frame was played.
    std::uint8_t lastState = NETPLAY_CONNECTING;
    // Rollback frames per second, over the last second.
    double rateStartMs = 0;
    // The count of rolled frames at rateStartMs; the next window's difference over its elapsed
    // time gives rollbackRate.
    std::uint32_t rateStartFrames = 0;
    float rollbackRate = 0;
};

// Defined here because OnlineRun is complete only in this file; the header's unique_ptr cannot
// delete an incomplete type.
void Viewer::OnlineRunDeleter::operator()(OnlineRun* run) const {
    delete run;
}

// Hashes every character file first, then either opens the replay file or opens the UDP transport
// and starts the session on the fight's stepped match; on any failure `error` is set and net_
// stays allocated.
bool Viewer::StartOnline(const Fight::Player players[2], std::string& error) {
    net_.reset(new OnlineRun);
    OnlineRun& net = *net_;
    const std::string fsms[2] = {players[0].fsm, players[1].fsm};
    const std::string models[2] = {Asset("fighter.ms3d"), Asset("opponent.ms3d")};
    const std::string folders[2] = {players[0].animations, players[1].animations};
    const std::vector<std::string> files = movetext::CharacterFiles(fsms, models, folders);
    std::vector<const char*> names;
    for (const std::string& f : files) names.push_back(f.c_str());
    std::uint64_t dataHash = 0;
    unsigned failed = 0;
    // On failure `failed` indexes the file that could not be read; `names` and `files` share one
    // order.
    if (ZelvansDataHash(names.data(), static_cast<unsigned>(names.size()), &dataHash, &failed) != 0) {
        error = files[failed] + ": cannot be read";
        return false;
    }
    CZelvansMatch& match = fight_.SteppedMatch();
    if (!options_.replay.empty()) {
        net.replaying = true;
        // A failed Read skips Begin; either failure reports the replay's own error text.
        if (net.replay.Read(options_.replay.c_str()) != 0 || net.replay.Begin(&match, dataHash) != 0) {
            error = options_.replay + ": " + net.replay.Error();
            return false;
        }
        net.targetFrames = net.replay.NumFrames();
        std::printf("replay: %u frames\n", net.targetFrames);
        return true;
    }
    // The host plays P1 (player 0) and the joining side plays P2.
    net.localPlayer = options_.hostPort != 0 ? 0 : 1;
    const bool opened = options_.hostPort != 0
                            ? net.transport.Host(static_cast<std::uint16_t>(options_.hostPort)) == 0
                            : net.transport.Join(options_.joinHost.c_str(),
                                                 static_cast<std::uint16_t>(options_.joinPort)) == 0;
    if (!opened) {
        error = net.transport.Error();
        return false;
    }
    ZelvansNetplaySettings settings;
    settings.localPlayer = net.localPlayer;
    settings.inputDelay = static_cast<std::uint8_t>(options_.delay);
    settings.dataHash = dataHash;
    if (net.session.Start(&match, &net.transport, settings, 0) != 0) {
        error = "cannot start the online session";
        return false;
    }
    // Frames option first, else the script's last frame plus 120, e.g. a script ending at frame
    // 480 gives 600, else the default.
    net.targetFrames = options_.frames > 0 ? static_cast<std::uint32_t>(options_.frames)
                       : scriptPlayer_     ? scriptPlayer_->LastFrame() + 120
                                           : kDefaultOnlineFrames;
    if (options_.hostPort != 0)
        std::printf("online: hosting on UDP port %d as P1, input delay %d\n", options_.hostPort,
                    options_.delay);
    else
        std::printf("online: joining %s:%d as P2, input delay %d\n", options_.joinHost.c_str(),
                    options_.joinPort, options_.delay);
    std::fflush(stdout);
    return true;
}

bool Viewer::OnlineDone() const {
    return net_ && net_->finished;
}
int Viewer::OnlineStatus() const {
    return net_ ? net_->status : 0;
}

void Viewer::QuitOnline(double nowMs) {
    if (!net_ || net_->replaying || net_->ended || net_->doneAtMs >= 0) return;  // already said and written
    OnlineRun& net = *net_;
    // Read before Leave: a session still connecting has played no frame, so no replay is written
    // for it.
    const bool started = net.lastState != NETPLAY_CONNECTING;
    net.session.Leave(nowMs);
    if (started && !options_.record.empty()) {
        if (net.session.WriteReplay(options_.record.c_str()) != 0)
            std::fprintf(stderr, "zelvans-view: %s: cannot write the replay\n", options_.record.c_str());
        else
            std::printf("online: replay of %u frames written to %s\n", net.session.ConfirmedFrame(),
                        options_.record.c_str());
    }
}

// This side's controller: its player's script lines, else the keyboard and
// pad (all of them: the other player is on the other machine).
ZelvansMoveInput Viewer::LocalOnlineInput() {
    const unsigned me = net_->localPlayer;
    ZelvansFighterStatus status{};
    fight_.Match().GetFighter(me, &status);
    if (scriptPlayer_) {
        // The script is read for the frame the session is about to step; a
        // frame the session holds back reads the same line again.
        movetext::ScriptPlayer trial = *scriptPlayer_;
        std::uint8_t directions[2] = {0, 0}, pressed[2] = {0, 0};
        trial.Advance(net_->session.Frame() + 1, directions, pressed);
        // Script directions are turned into controller bits using the facing read from the match
        // above.
        return ZelvansMoveInput{movetext::ControllerDirections(directions[me], status.facingRight != 0),
                                pressed[me]};
    }
    // Buttons newly down since the last call plus taps, e.g. previous 0b01, live 0b11, no taps
    // gives 0b10; slot 0 is read whichever player this side plays.
    const auto pressed = static_cast<std::uint8_t>((liveButtons_[0] & ~previousButtons_[0]) | taps_[0]);
    previousButtons_[0] = liveButtons_[0];
    taps_[0] = 0;
    return ZelvansMoveInput{liveDirections_[0], pressed};
}

void Viewer::ShowOnlineEvent(const ZelvansNetplayEvent& e, double nowMs) {
    const ZelvansMoveEvent& m = e.event;
    // Sparks at the first sight of a contact: predicted online, every one in a replay.
    if (e.predicted || net_->replaying) {
        if (m.kind == MOVE_EVENT_HIT || m.kind == MOVE_EVENT_BLOCK) {
            const float point[3] = {m.point.x, m.point.y, m.point.z};
            ShowHit(m.kind == MOVE_EVENT_HIT, point, m.player);
        }
    }
    // Everything below runs for confirmed events only, so the printed lines and the overlay state
    // match on both sides.
    if (e.predicted) return;
    const CZelvansMoveGraph* const graphs[2] = {&fight_.Graph(0), &fight_.Graph(1)};
    if (options_.printEvents) std::printf("%s\n", movetext::EventLine(e.frame, m, graphs).c_str());
    if (m.kind == MOVE_EVENT_HIT || m.kind == MOVE_EVENT_BLOCK) {
        contactFrame_ = e.frame;
        attacker_ = m.player;
        freeAt_[0] = freeAt_[1] = 0;
    }
    if (m.kind == MOVE_EVENT_ROUND_END) {
        koFrame_ = e.frame;
        roundWinner_ = m.player;
        // A round that ends with no time left is shown as time over.
        timeOver_ = fight_.Match().TimeLeft() == 0;
    }
    if (m.kind == MOVE_EVENT_ROUND_START) koFrame_ = 0;
    if (m.kind == MOVE_EVENT_THROW || m.kind == MOVE_EVENT_THROW_ESCAPE) {
        throwFrame_ = e.frame;
        throwPlayer_ = m.player;
        throwEscaped_ = m.kind == MOVE_EVENT_THROW_ESCAPE;
    }
}

void Viewer::StepOnline(double nowMs) {
    OnlineRun& net = *net_;
    // After an early end the fight stays frozen on the last frame the session reached.
    if (net.finished || net.ended) return;
    CZelvansMatch& match = fight_.SteppedMatch();
    if (net.replaying) {
        const std::uint32_t f = match.Frame();
        ZelvansMoveInput in[2];
        // GetInputs fails past the last recorded frame; the run then prints the match hash and
        // finishes.
        if (!net.replay.GetInputs(f, in)) {
            std::printf("hash: %016llx\n", static_cast<unsigned long long>(match.Hash()));
            net.finished = true;
            return;
        }
        match.Step(in[0], in[1]);
        fight_.FollowFrame(match.Frame());
        for (unsigned i = 0; i < match.NumEvents(); ++i)
            ShowOnlineEvent(ZelvansNetplayEvent{f + 1, 0, match.Events()[i]}, nowMs);
        TrackAdvantage();
        if (koFrame_ != 0) PoseRoundEnd();
        std::fflush(stdout);
        return;
    }

    // Kept to see whether Advance stepped; a frame held back must not move the script.
    const std::uint32_t before = net.session.Frame();
    const ZelvansMoveInput local = LocalOnlineInput();
    const std::uint8_t state = net.session.Advance(local, nowMs);
    if (scriptPlayer_ && net.session.Frame() > before) {
        std::uint8_t directions[2], pressed[2];
        scriptPlayer_->Advance(net.session.Frame(), directions, pressed);
    }
    fight_.FollowFrame(net.session.Frame());
    if (state == NETPLAY_RUNNING && net.lastState == NETPLAY_CONNECTING)
        std::printf("online: the match starts\n");
    net.lastState = state;
    for (unsigned i = 0; i < net.session.NumEvents(); ++i) {
        ZelvansNetplayEvent e{};
        net.session.GetEvent(i, &e);
        ShowOnlineEvent(e, nowMs);
    }
    TrackAdvantage();
    if (koFrame_ != 0) PoseRoundEnd();

    ZelvansNetplayStats stats{};
    net.session.GetStats(&stats);
    // Measured over windows of at least a second, e.g. 45 rolled frames over 1500 ms gives 30
    // frames/s; the first window counts from time 0.
    if (nowMs - net.rateStartMs >= 1000.0) {
        net.rollbackRate = static_cast<float>((stats.rolledFrames - net.rateStartFrames) * 1000.0 /
                                              (nowMs - net.rateStartMs));
        net.rateStartMs = nowMs;
        net.rateStartFrames = stats.rolledFrames;
    }

    // Once the target was reached, a session that stops running means the other side left: a
    // normal end with status 0.
    if (state != NETPLAY_CONNECTING && state != NETPLAY_RUNNING && net.doneAtMs >= 0) {
        net.finished = true;  // the other side left after the last frame: a normal end
        return;
    }
    // Any other stop before the target is reached is an early end: the replay of what was
    // confirmed is written and the exit status becomes 1.
    if (state != NETPLAY_CONNECTING && state != NETPLAY_RUNNING) {
        net.message = std::string(EndName(state)) + ": " + net.session.Message();
        std::fprintf(stderr, "zelvans-view: online: %s\n", net.message.c_str());
        if (!options_.record.empty()) net.session.WriteReplay(options_.record.c_str());
        net.status = 1;
        net.ended = true;
        // A window stays open on the message, the fight frozen; a headless run stops.
        net.finished = options_.headless;
        return;
    }
    // A window never finishes here on its own; a headless run waits until the confirmed frame
    // reaches the target.
    if (!options_.headless || net.session.ConfirmedFrame() < net.targetFrames) return;
    if (net.doneAtMs < 0) {
        net.doneAtMs = nowMs;
        std::uint64_t hash = 0;
        // The hash is taken at the target frame, not at the latest confirmed one, so both sides
        // print a hash for the same frame.
        net.session.ConfirmedHash(net.targetFrames, &hash);
        std::printf("frame %u confirmed\nhash: %016llx\n", net.targetFrames,
                    static_cast<unsigned long long>(hash));
        std::printf("online: ping %.0f ms, %u rollbacks (%u frames), %u waits, %u slowdowns\n", stats.pingMs,
                    stats.rollbacks, stats.rolledFrames, stats.waits, stats.slowdowns);
        if (!options_.record.empty() && net.session.WriteReplay(options_.record.c_str()) != 0)
            std::fprintf(stderr, "zelvans-view: %s: cannot write the replay\n", options_.record.c_str());
        std::fflush(stdout);
    }
    // Until kLingerMs after the target, each call keeps advancing the session so the other side
    // can confirm the last frames too.
    if (nowMs - net.doneAtMs >= kLingerMs) {
        net.session.Leave(nowMs);
        net.finished = true;
    }
}

// Draws the status line: replay progress, or the waiting text, or ping, input delay and rollback
// rate; an end message in red; and the counters in training mode.
void Viewer::DrawOnline() {
    const OnlineRun& net = *net_;
    char line[200];
    const float green[3] = {0.6f, 1.0f, 0.6f}, red[3] = {1.0f, 0.5f, 0.4f};
    if (net.replaying) {
        std::snprintf(line, sizeof line, "replay  frame %u / %u", fight_.Match().Frame(), net.targetFrames);
        Print(10, 30, green, line);
        return;
    }
    const std::uint8_t state = net.session.State();
    ZelvansNetplayStats stats{};
    net.session.GetStats(&stats);
    if (state == NETPLAY_CONNECTING)
        std::snprintf(line, sizeof line, "online: waiting for the other player ...");
    else
        std::snprintf(line, sizeof line,
                      "online P%u   ping %.0f ms   input delay %u   rollback %.0f frames/s",
                      net.localPlayer + 1u, stats.pingMs, net.session.InputDelay(), net.rollbackRate);
    Print(10, 30, green, line);
    // Above the key help, which shows for the first seconds.
    if (state > NETPLAY_RUNNING) Print(10, 110, red, net.message);
    if (training_) {
        std::snprintf(line, sizeof line, "rollbacks %u (%u frames)   waits %u   slowdowns %u",
                      stats.rollbacks, stats.rolledFrames, stats.waits, stats.slowdowns);
        // The training counters sit 162 pixels above the bottom edge, so they move with the window
        // height.
        Print(22, height_ - 162, green, line);
    }
}
