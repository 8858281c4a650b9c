// The rollback session: inputs exchanged every frame, the remote one predicted
// by repeating its last confirmed input, and a late input that differs from
// its prediction loads the saved state of its frame and simulates again.
#include <zelvans/netplay.h>
#include <zelvans/result.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "formats/byte_reader.h"
#include "formats/byte_writer.h"

namespace {

constexpr std::uint8_t kHello = 1;
constexpr std::uint8_t kInputs = 2;
constexpr std::uint8_t kBye = 3;
// The first byte of every packet. Packets without it are skipped and not counted as heard.
constexpr std::uint8_t kPacketMagic = 0xA7;
// Fits the one-byte count field written in SendInputs.
constexpr std::uint32_t kMaxInputsPerPacket = 128;
// At most 32 hashes of 8 bytes, 256 bytes per packet.
constexpr std::uint32_t kMaxChecksPerPacket = 32;
// Every 60th confirmed frame also goes into the replay as a hash.
constexpr std::uint32_t kReplayHashInterval = 60;
constexpr double kFrameMs = 1000.0 / 60.0;
// Frames between two slowdowns, so a correction never shows as a stutter.
constexpr std::uint32_t kSlowdownSpacing = 10;

std::uint64_t ReadU64(zelvans::ByteReader& r) {
    const std::uint64_t low = r.U32();
    return low | static_cast<std::uint64_t>(r.U32()) << 32;
}

void WriteU64(zelvans::ByteWriter& w, std::uint64_t v) {
    w.U32(static_cast<std::uint32_t>(v));
    w.U32(static_cast<std::uint32_t>(v >> 32));
}

bool SameInput(ZelvansMoveInput a, ZelvansMoveInput b) {
    return a.directions == b.directions && a.buttons == b.buttons;
}

std::string Hex(std::uint64_t v) {
    char text[24];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
    return text;
}

// One saved frame of the rollback window.
struct Slot {
    // UINT32_MAX marks a slot never filled. Rollback and Advance compare this with the frame they
    // want, to tell whether the ring has overwritten it.
    std::uint32_t frame = UINT32_MAX;
    std::vector<std::uint8_t> state;       // before the step of `frame`
    ZelvansMoveInput remoteUsed{};         // the remote input that step used
    std::vector<ZelvansMoveEvent> events;  // what that step gave
};

}  // namespace

struct CZelvansNetplay::Impl {
    // Neither pointer is owned: Impl never deletes the match or the transport.
    CZelvansMatch* match = nullptr;
    IZelvansTransport* transport = nullptr;
    ZelvansNetplaySettings settings{};
    std::uint8_t state = NETPLAY_CONNECTING;
    std::string message;
    double startMs = 0, lastHeardMs = 0;
    bool heardPeer = false, peerHeardUs = false;
    bool refusing = false;  // a refusal to announce: the other side sees the same mismatch in our hello
    // The match hash at Start. OnHello refuses a peer whose hash differs.
    std::uint64_t startHash = 0;

    std::uint32_t frame = 0;                      // steps since the start
    std::vector<ZelvansMoveInput> local, remote;  // by step; remote holds confirmed ones only
    std::uint32_t peerHasInputs = 0;              // how many of ours the peer acknowledged
    // UINT32_MAX means no known misprediction.
    std::uint32_t firstWrong = UINT32_MAX;        // earliest step that used a wrong prediction
    // A ring of maxRollback + 2 slots indexed by frame modulo its size.
    std::vector<Slot> slots;

    // Confirmed frames: hashes of every state, the checks, the replay.
    std::vector<std::uint64_t> hashes;      // hashes[f]: confirmed state of frame f
    std::uint32_t eventsThrough = 0;        // steps whose confirmed events went out
    std::vector<std::uint64_t> peerChecks;  // the peer's check hashes, by check number
    std::uint32_t peerHasChecks = 0;        // how many of ours the peer acknowledged
    // The checks already compared, so each check is compared once.
    std::uint32_t checksCompared = 0;
    std::uint32_t desyncFrame = 0;
    // Receives only confirmed frames, from Confirm.
    CZelvansReplay replay;

    // Time sync and the figures.
    double advantage = 0;      // our frames ahead of the peer, smoothed
    double peerAdvantage = 0;  // the peer's view of the same, from its packets
    // Calls of ShouldSlowDown since the last slowdown.
    std::uint32_t sinceSlowdown = 0;
    std::uint32_t echoTime = 0;  // the peer's last send time, and when it came
    double echoReceivedMs = 0;
    bool haveEcho = false;
    ZelvansNetplayStats stats{};
    std::vector<ZelvansNetplayEvent> events;

    // With maxRollback 8 there are 10 slots, and frame 23 uses slot 3.
    Slot& SlotOf(std::uint32_t f) { return slots[f % slots.size()]; }
    std::uint32_t Interval() const { return settings.hashInterval; }
    std::uint32_t ConfirmedFrame() const {
        // The steps that used only confirmed remote inputs.
        return std::min<std::uint32_t>(frame, static_cast<std::uint32_t>(remote.size()));
    }

    ZelvansMoveInput RemoteFor(std::uint32_t step) const {
        if (step < remote.size()) return remote[step];
        // The prediction repeats the last confirmed input, or is neutral before any input has
        // arrived.
        return remote.empty() ? ZelvansMoveInput{0, 0} : remote.back();
    }

    void End(std::uint8_t why, const std::string& text) {
        // The first terminal state wins, and later calls cannot change its message.
        if (state == NETPLAY_REFUSED || state == NETPLAY_DISCONNECTED || state == NETPLAY_DESYNC) return;
        state = why;
        message = text;
        // Only a refusal sets the flag that makes Advance announce it with hellos.
        refusing = why == NETPLAY_REFUSED;
    }

    // --- packets -------------------------------------------------------

    void SendHello(double nowMs) {
        // A hello takes 24 bytes.
        std::uint8_t bytes[32];
        zelvans::ByteWriter w(bytes, sizeof bytes);
        w.U8(kPacketMagic);
        w.U8(kHello);
        w.U32(ZELVANS_RUNTIME_VERSION);
        WriteU64(w, settings.dataHash);
        WriteU64(w, startHash);
        w.U8(settings.localPlayer);
        // Tells the peer its hello passed here. Both flags together move the state to running.
        w.U8(heardPeer ? 1 : 0);
        transport->Send(bytes, w.offset(), nowMs);
        ++stats.packetsSent;
    }

    void SendBye(double nowMs) {
        const std::uint8_t bytes[2] = {kPacketMagic, kBye};
        // Three copies of the same packet. Any one that arrives ends the session on the other
        // side.
        for (int i = 0; i < 3; ++i) transport->Send(bytes, sizeof bytes, nowMs);
    }

    void SendInputs(double nowMs) {
        std::uint8_t bytes[ZELVANS_MAX_PACKET];
        zelvans::ByteWriter w(bytes, sizeof bytes);
        w.U8(kPacketMagic);
        w.U8(kInputs);
        w.U32(frame);
        // Sent in sixteenths of a frame as a signed 16-bit value: an advantage of 2.5 goes out as
        // 40.
        w.U16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(advantage * 16))));
        // Milliseconds truncated to 32 bits. The peer echoes them back for the round trip.
        w.U32(static_cast<std::uint32_t>(static_cast<std::uint64_t>(nowMs)));
        w.U32(echoTime);
        // How long the echoed time was held here, capped at 60 s. 0xFFFF means nothing to echo
        // yet.
        w.U16(haveEcho ? static_cast<std::uint16_t>(std::min(nowMs - echoReceivedMs, 60000.0)) : 0xFFFF);
        // Acknowledgements: how many of the peer's inputs and checks this side holds.
        w.U32(static_cast<std::uint32_t>(remote.size()));
        w.U32(static_cast<std::uint32_t>(peerChecks.size()));
        const std::uint32_t first =
            std::min<std::uint32_t>(peerHasInputs, static_cast<std::uint32_t>(local.size()));
        const std::uint32_t count =
            std::min<std::uint32_t>(static_cast<std::uint32_t>(local.size()) - first, kMaxInputsPerPacket);
        w.U32(first);
        w.U8(static_cast<std::uint8_t>(count));
        for (std::uint32_t i = first; i < first + count; ++i) {
            w.U8(local[i].directions);
            w.U8(local[i].buttons);
        }
        const std::uint32_t ownChecks = NumChecks();
        const std::uint32_t firstCheck = std::min(peerHasChecks, ownChecks);
        const std::uint32_t checks = std::min(ownChecks - firstCheck, kMaxChecksPerPacket);
        w.U32(firstCheck);
        w.U8(static_cast<std::uint8_t>(checks));
        for (std::uint32_t k = firstCheck; k < firstCheck + checks; ++k)
            WriteU64(w, hashes[std::size_t{k} * Interval()]);
        transport->Send(bytes, w.offset(), nowMs);
        ++stats.packetsSent;
    }

    // Checks are the confirmed frames 0, N, 2N, ...
    std::uint32_t NumChecks() const {
        // With interval 30 and hashes for frames 0 to 60, (60 / 30) + 1 gives 3 checks, at frames
        // 0, 30 and 60.
        return hashes.empty() ? 0 : static_cast<std::uint32_t>((hashes.size() - 1) / Interval() + 1);
    }

    void OnHello(zelvans::ByteReader& r) {
        const std::uint32_t version = r.U32();
        const std::uint64_t dataHash = ReadU64(r);
        const std::uint64_t peerStart = ReadU64(r);
        const std::uint8_t player = r.U8();
        const std::uint8_t heard = r.U8();
        // All fields are read before this test. Hellos are ignored once the state has left
        // connecting.
        if (!r.ok() || state != NETPLAY_CONNECTING) return;
        if (version != ZELVANS_RUNTIME_VERSION)
            return End(NETPLAY_REFUSED, "the other side runs runtime version " + std::to_string(version) +
                                            ", this side version " + std::to_string(ZELVANS_RUNTIME_VERSION));
        if (dataHash != settings.dataHash)
            return End(NETPLAY_REFUSED, "the other side has other character data (hash " + Hex(dataHash) +
                                            ", this side " + Hex(settings.dataHash) + ")");
        if (player == settings.localPlayer)
            return End(NETPLAY_REFUSED, std::string("both sides play P") + char('1' + (player & 1)));
        if (peerStart != startHash)
            return End(NETPLAY_REFUSED, "the other side starts the match with other settings");
        heardPeer = true;
        if (heard) peerHeardUs = true;
    }

    void OnInputs(zelvans::ByteReader& r, double nowMs) {
        const std::uint32_t peerFrame = r.U32();
        const auto peerAdv = static_cast<std::int16_t>(r.U16());
        const std::uint32_t sendTime = r.U32();
        const std::uint32_t echo = r.U32();
        const std::uint16_t hold = r.U16();
        const std::uint32_t ackInputs = r.U32();
        const std::uint32_t ackChecks = r.U32();
        const std::uint32_t first = r.U32();
        const std::uint8_t count = r.U8();
        const std::uint8_t* inputs = r.Take(std::size_t{count} * 2);
        const std::uint32_t firstCheck = r.U32();
        const std::uint8_t checks = r.U8();
        const std::uint8_t* checkBytes = r.Take(std::size_t{checks} * 8);
        // A packet that is short or has trailing bytes is dropped whole.
        if (!r.ok() || r.remaining() != 0) return;
        if (state == NETPLAY_CONNECTING) {
            if (!heardPeer) return;  // inputs before a hello that passed: not this match
            // The peer sends inputs only while running, so its inputs after its hello passed here
            // also start the run on this side.
            state = NETPLAY_RUNNING;
        }
        if (state != NETPLAY_RUNNING) return;

        // Acknowledgements only grow and are capped at what this side has, so a late or reordered
        // packet cannot move them back.
        peerHasInputs = std::max(
            peerHasInputs, std::min<std::uint32_t>(ackInputs, static_cast<std::uint32_t>(local.size())));
        peerHasChecks = std::max(peerHasChecks, std::min(ackChecks, NumChecks()));
        if (hold != 0xFFFF) {
            const double rtt =
                static_cast<double>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(nowMs)) - echo) -
                hold;
            if (rtt >= 0 && rtt < 60000)
                stats.pingMs = stats.pingMs == 0 ? static_cast<float>(rtt)
                                                 : static_cast<float>(0.9 * stats.pingMs + 0.1 * rtt);
        }
        echoTime = sendTime;
        echoReceivedMs = nowMs;
        haveEcho = true;

        // Where the peer is now: its frame then, plus half a round trip.
        const double peerNow = peerFrame + stats.pingMs / 2 / kFrameMs;
        // The same 9-to-1 smoothing, applied to the gap between this side's frame and the peer's
        // estimated frame.
        advantage = 0.9 * advantage + 0.1 * (frame - peerNow);
        peerAdvantage = peerAdv / 16.0;

        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint64_t step = std::uint64_t{first} + i;
            if (step != remote.size()) continue;  // already known, or after a gap
            const ZelvansMoveInput in{inputs[2 * i], inputs[2 * i + 1]};
            // A confirmed input for a step already simulated with a different prediction marks a
            // rollback from the earliest such step.
            if (step < frame && !SameInput(SlotOf(static_cast<std::uint32_t>(step)).remoteUsed, in))
                firstWrong = std::min(firstWrong, static_cast<std::uint32_t>(step));
            remote.push_back(in);
        }
        for (std::uint32_t k = 0; k < checks; ++k) {
            // Checks are appended only in order. Duplicates and any check after a gap are ignored,
            // and resends fill the gap.
            if (std::uint64_t{firstCheck} + k != peerChecks.size()) continue;
            const std::uint8_t* c = checkBytes + 8 * k;
            peerChecks.push_back(static_cast<std::uint64_t>(zelvans::LoadU32(c)) |
                                 static_cast<std::uint64_t>(zelvans::LoadU32(c + 4)) << 32);
        }
    }

    void ReceiveAll(double nowMs) {
        std::uint8_t bytes[ZELVANS_MAX_PACKET];
        for (;;) {
            // Drains the transport until Receive returns 0.
            const std::size_t size = transport->Receive(bytes, sizeof bytes, nowMs);
            if (size == 0) return;
            zelvans::ByteReader r(bytes, size);
            if (r.U8() != kPacketMagic) continue;
            ++stats.packetsReceived;
            // Any packet with the magic byte counts as hearing from the peer, even one of an
            // unknown type.
            lastHeardMs = nowMs;
            switch (r.U8()) {
                case kHello:
                    OnHello(r);
                    break;
                case kInputs:
                    OnInputs(r, nowMs);
                    break;
                case kBye:
                    End(NETPLAY_DISCONNECTED, "the other side left");
                    break;
                default:
                    break;
            }
        }
    }

    // --- simulation ----------------------------------------------------

    // Saves the state, steps with the best inputs known, keeps the events.
    void StepOnce() {
        Slot& slot = SlotOf(frame);
        slot.frame = frame;
        slot.state.resize(match->SaveSize());
        // The slot keeps the state from before this step, so Rollback can replay the step and
        // HashOfFrame can hash that frame.
        match->Save(slot.state.data(), slot.state.size());
        slot.remoteUsed = RemoteFor(frame);
        // local[frame] exists because Start prefills the input delay and Advance pushes one input
        // before each new step.
        const ZelvansMoveInput mine = local[frame];
        if (settings.localPlayer == 0)
            match->Step(mine, slot.remoteUsed);
        else
            match->Step(slot.remoteUsed, mine);
        // Events are copied because the next step replaces the match's own list.
        slot.events.assign(match->Events(), match->Events() + match->NumEvents());
        ++frame;
    }

    void Rollback() {
        // Nothing to redo when the wrong step has not been simulated yet.
        if (firstWrong >= frame) {
            firstWrong = UINT32_MAX;
            return;
        }
        const Slot& slot = SlotOf(firstWrong);
        const std::uint32_t target = frame;
        // Reloads only if the ring still holds that frame. Otherwise the misprediction is dropped
        // without resimulating.
        if (slot.frame == firstWrong && match->Load(slot.state.data(), slot.state.size()) == 0) {
            ++stats.rollbacks;
            stats.rolledFrames += target - firstWrong;
            frame = firstWrong;
            while (frame < target) StepOnce();
        }
        firstWrong = UINT32_MAX;
    }

    std::uint64_t HashOfFrame(std::uint32_t f) {
        // Frame f's state is the one saved before step f, and the current frame is not saved yet.
        if (f == frame) return match->Hash();
        const Slot& slot = SlotOf(f);
        // Hash() is FNV-1a of the saved form: the same value from the saved bytes.
        return ZelvansFnv1a(ZELVANS_FNV_OFFSET, slot.state.data(), slot.state.size());
    }

    // Hashes, events and replay frames of the frames that became confirmed.
    void Confirm(double nowMs) {
        // Confirmed steps release their events, tagged with the frame after the step and 0 for
        // confirmed, and enter the replay in P1, P2 order.
        const std::uint32_t confirmed = ConfirmedFrame();
        for (; eventsThrough < confirmed; ++eventsThrough) {
            const Slot& slot = SlotOf(eventsThrough);
            for (const ZelvansMoveEvent& e : slot.events)
                events.push_back(ZelvansNetplayEvent{eventsThrough + 1, 0, e});
            const ZelvansMoveInput mine = local[eventsThrough], theirs = remote[eventsThrough];
            if (settings.localPlayer == 0)
                replay.AddFrame(mine, theirs);
            else
                replay.AddFrame(theirs, mine);
        }
        // hashes holds frames 0 through confirmed, one more entry than there are confirmed steps.
        while (hashes.size() <= confirmed) {
            const auto f = static_cast<std::uint32_t>(hashes.size());
            hashes.push_back(HashOfFrame(f));
            if (f % kReplayHashInterval == 0) replay.AddHash(f, hashes.back());
        }
        CompareChecks(nowMs);
    }

    void CompareChecks(double nowMs) {
        (void)nowMs;
        // Only checks that both sides have are compared. The first mismatch ends the session,
        // which stops the loop.
        const std::uint32_t both = std::min(NumChecks(), static_cast<std::uint32_t>(peerChecks.size()));
        for (; checksCompared < both && state == NETPLAY_RUNNING; ++checksCompared) {
            const std::uint32_t f = checksCompared * Interval();
            if (hashes[f] == peerChecks[checksCompared]) continue;
            desyncFrame = f;
            End(NETPLAY_DESYNC, "desync: the confirmed states differ at frame " + std::to_string(f) +
                                    " (this side " + Hex(hashes[f]) + ", the other " +
                                    Hex(peerChecks[checksCompared]) + ")");
            // The replay written holds the frames confirmed so far.
            if (settings.desyncReplay) replay.Write(settings.desyncReplay);
        }
    }

    // Time sync: the side ahead holds back single frames until both agree.
    bool ShouldSlowDown() {
        ++sinceSlowdown;
        // Slows at most once in 10 calls, and only when half the gap between the two views is at
        // least a frame: advantage 3 and peer view -1 give 2, so it slows.
        if (sinceSlowdown < kSlowdownSpacing || (advantage - peerAdvantage) / 2 < 1.0) return false;
        sinceSlowdown = 0;
        return true;
    }

    void CheckSilence(double nowMs) {
        // Before any packet, silence counts from Start against connectMs. After one, it counts
        // from the last packet against disconnectMs.
        const double quiet = nowMs - (stats.packetsReceived ? lastHeardMs : startMs);
        const double limit = stats.packetsReceived ? settings.disconnectMs : settings.connectMs;
        if (quiet <= limit) return;
        char text[96];
        std::snprintf(text, sizeof text, "no packet from the other side for %.1f s", quiet / 1000.0);
        End(NETPLAY_DISCONNECTED, stats.packetsReceived ? text : "the other side never answered");
    }

    void Advance(ZelvansMoveInput input, double nowMs) {
        // Events hold only what this call produced.
        events.clear();
        if (state != NETPLAY_CONNECTING && state != NETPLAY_RUNNING) return;
        ReceiveAll(nowMs);
        if (refusing) {
            // A host may not have spoken yet: without this the joiner would wait for its timeout.
            for (int i = 0; i < 3; ++i) SendHello(nowMs);
            refusing = false;
        }
        // Running needs each side to have accepted the other's hello.
        if (state == NETPLAY_CONNECTING && heardPeer && peerHeardUs) state = NETPLAY_RUNNING;
        CheckSilence(nowMs);
        if (state == NETPLAY_CONNECTING) {
            SendHello(nowMs);
            return;
        }
        if (state != NETPLAY_RUNNING) return;
        Rollback();
        // Stops when the predicted frames reach maxRollback. Like a slowdown, the call then takes
        // no step and drops this call's input.
        const bool atLimit = frame >= remote.size() + settings.maxRollback;
        if (atLimit)
            ++stats.waits;
        else if (ShouldSlowDown())
            ++stats.slowdowns;
        else {
            local.push_back(input);
            StepOnce();
        }
        Confirm(nowMs);
        const std::uint32_t newest = frame - 1;
        // Reports the newest step with flag 1 only while that step used a prediction. Its events
        // come again with flag 0 once Confirm reaches it.
        if (!atLimit && frame > 0 && newest >= remote.size() && SlotOf(newest).frame == newest)
            for (const ZelvansMoveEvent& e : SlotOf(newest).events)
                events.push_back(ZelvansNetplayEvent{frame, 1, e});
        // Packets go out only while running, after the acknowledgements and checks of this call
        // are up to date.
        if (state == NETPLAY_RUNNING) SendInputs(nowMs);
    }
};

CZelvansNetplay::CZelvansNetplay() : impl(new Impl) {}
CZelvansNetplay::~CZelvansNetplay() {
    delete impl;
}

unsigned long CZelvansNetplay::Start(CZelvansMatch* match, IZelvansTransport* transport,
                                     const ZelvansNetplaySettings& s, double nowMs) {
    // Rejects bad settings before anything changes, so a failed call keeps the current session.
    if (match == nullptr || transport == nullptr || s.localPlayer > 1 || s.inputDelay > 30 ||
        s.maxRollback == 0 || s.maxRollback > 60 || s.hashInterval == 0 || s.disconnectMs == 0 ||
        s.connectMs == 0)
        return ZELVANS_FAIL;
    delete impl;
    // Every Start begins from a fresh Impl, forgetting any earlier session.
    impl = new Impl;
    Impl& d = *impl;
    d.match = match;
    d.transport = transport;
    d.settings = s;
    d.slots.resize(std::size_t{s.maxRollback} + 2);
    d.startMs = d.lastHeardMs = nowMs;
    d.startHash = match->Hash();
    if (d.replay.Reset(match, s.dataHash) != 0) return ZELVANS_FAIL;
    // The first steps, before any input can arrive, are neutral on both sides.
    d.local.assign(s.inputDelay, ZelvansMoveInput{0, 0});
    return ZELVANS_OK;
}

std::uint8_t CZelvansNetplay::Advance(ZelvansMoveInput local, double nowMs) {
    // Before a successful Start there is no match, so Advance does nothing and returns the state
    // unchanged.
    if (impl->match != nullptr) impl->Advance(local, nowMs);
    return impl->state;
}

void CZelvansNetplay::Leave(double nowMs) {
    // The bye goes out only while the state is at most NETPLAY_RUNNING. The End call after it has
    // no effect once the session has already ended.
    if (impl->transport != nullptr && impl->state <= NETPLAY_RUNNING) impl->SendBye(nowMs);
    impl->End(NETPLAY_DISCONNECTED, "this side left");
}

std::uint8_t CZelvansNetplay::State() const {
    return impl->state;
}
const char* CZelvansNetplay::Message() const {
    return impl->message.c_str();
}
std::uint32_t CZelvansNetplay::Frame() const {
    return impl->frame;
}
std::uint32_t CZelvansNetplay::ConfirmedFrame() const {
    return impl->ConfirmedFrame();
}
std::uint32_t CZelvansNetplay::DesyncFrame() const {
    return impl->desyncFrame;
}
std::uint8_t CZelvansNetplay::InputDelay() const {
    return impl->settings.inputDelay;
}

void CZelvansNetplay::GetStats(ZelvansNetplayStats* stats) const {
    if (stats) *stats = impl->stats;
}

unsigned CZelvansNetplay::NumEvents() const {
    return static_cast<unsigned>(impl->events.size());
}

bool CZelvansNetplay::GetEvent(unsigned index, ZelvansNetplayEvent* event) const {
    if (index >= impl->events.size() || event == nullptr) return false;
    *event = impl->events[index];
    return true;
}

bool CZelvansNetplay::ConfirmedHash(std::uint32_t frame, std::uint64_t* hash) const {
    // Only confirmed frames have a hash, frames 0 through the confirmed frame.
    if (frame >= impl->hashes.size() || hash == nullptr) return false;
    *hash = impl->hashes[frame];
    return true;
}

unsigned long CZelvansNetplay::WriteReplay(const char* path) const {
    if (!impl->hashes.empty()) {
        const auto last = static_cast<std::uint32_t>(impl->hashes.size() - 1);
        // Adds the last confirmed frame's hash so the replay ends on a check. AddHash drops it if
        // that frame is already recorded.
        impl->replay.AddHash(last, impl->hashes[last]);
    }
    return impl->replay.Write(path);
}
