// Rollback netplay and replays over the move runtime.
//
// CZelvansNetplay plays one CZelvansMatch between two machines: each side
// gives its local controller once per frame, the session sends it to the
// other side, predicts the remote input (the last one confirmed), and when a
// remote input arrives that differs from the prediction it loads the state of
// that frame and simulates again up to the present. It uses only the match's
// public calls (Step, Save, Load, Hash, Events), so any state size works.
//
// Packets go through an IZelvansTransport: CZelvansUdpTransport between
// machines, CZelvansSimulatedLink in one process with seeded delay, jitter,
// loss, duplicates and reordering. Nothing here reads the clock: the host
// passes the time in milliseconds to every call. Confirmed inputs make a
// replay (CZelvansReplay), a little-endian file that plays back anywhere the
// same runtime and character data run. docs/hosting.md describes the use.
#pragma once

#include <zelvans/export.h>
#include <zelvans/moves.h>

#include <cstddef>
#include <cstdint>

/// Bumped whenever the same inputs may give other states: sessions and replays
/// of different runtime versions refuse each other.
constexpr std::uint32_t ZELVANS_RUNTIME_VERSION = 1;

/// FNV-1a 64 of bytes, continued from `hash` (start from ZELVANS_FNV_OFFSET).
constexpr std::uint64_t ZELVANS_FNV_OFFSET = 0xcbf29ce484222325ull;
ZELVANS_API std::uint64_t ZelvansFnv1a(std::uint64_t hash, const void* bytes, std::size_t size);

/// The character data hash both sides must agree on: the runtime version, then
/// every file's bytes in the order given (the .fsm graphs, models and
/// animations the host loaded, P1's then P2's). 0 or ZELVANS_E_FILE when a file
/// cannot be read (its index in *failed when failed is not null).
ZELVANS_API unsigned long ZelvansDataHash(const char* const* files, unsigned count, std::uint64_t* hash,
                                          unsigned* failed);

/// One unreliable datagram channel to the other side. Send may drop; Receive
/// returns the size of the next datagram (at most `capacity` bytes, larger ones
/// are dropped) or 0 when none is waiting. Neither blocks.
class IZelvansTransport {
public:
    virtual ~IZelvansTransport() = default;
    /// Sends one packet of `size` bytes at time `nowMs`: 0, or ZELVANS_FAIL.
    virtual void Send(const void* data, std::size_t size, double nowMs) = 0;
    /// The next packet, into `buffer` of `capacity` bytes: its size, 0 when none waits.
    virtual std::size_t Receive(void* buffer, std::size_t capacity, double nowMs) = 0;
};

/// The largest datagram the session sends.
constexpr std::size_t ZELVANS_MAX_PACKET = 1200;

/// A link between two transports in one process, for tests: each datagram
/// arrives after delayMs plus up to jitterMs, or never (loss), or twice
/// (duplicate); a reordered one waits reorderMs more so later ones pass it.
struct ZelvansLinkSettings {
    double delayMs;    ///< one way
    double jitterMs;   ///< uniform extra 0 .. jitterMs
    double loss;       ///< 0 .. 1
    double duplicate;  ///< 0 .. 1
    double reorder;    ///< 0 .. 1
    double reorderMs;  ///< extra wait of a reordered datagram
    /// Seed of the link's random choices.
    std::uint32_t seed;
};

/// A link with the given behaviour.
class ZELVANS_API CZelvansSimulatedLink {
public:
    /// A link with the given behaviour.
    explicit CZelvansSimulatedLink(const ZelvansLinkSettings& settings);
    ~CZelvansSimulatedLink();
    CZelvansSimulatedLink(const CZelvansSimulatedLink&) = delete;
    CZelvansSimulatedLink& operator=(const CZelvansSimulatedLink&) = delete;

    IZelvansTransport* Side(unsigned side);  ///< 0 or 1
    /// Cuts the link both ways from now on (a pulled cable).
    void Cut();
    /// Packets sent so far.
    std::uint64_t Sent() const;
    /// Packets dropped so far.
    std::uint64_t Dropped() const;

    struct Impl;
    /// Private state.
    Impl* impl;
};

/// UDP (IPv4) to the other machine: Host waits on a port (0: one the system
/// picks, see Port) and takes the first address that writes to it as its peer;
/// Join sends to a host. Both return 0 or ZELVANS_FAIL with the reason in
/// Error(). There is no connection: the session's hellos are the handshake.
class ZELVANS_API CZelvansUdpTransport : public IZelvansTransport {
public:
    CZelvansUdpTransport();
    ~CZelvansUdpTransport() override;
    CZelvansUdpTransport(const CZelvansUdpTransport&) = delete;
    CZelvansUdpTransport& operator=(const CZelvansUdpTransport&) = delete;

    /// Listens on `port` of every local address: 0, or ZELVANS_FAIL with Error().
    unsigned long Host(std::uint16_t port);
    /// Sends to `host`:`port` (IPv4): 0, or ZELVANS_FAIL with Error().
    unsigned long Join(const char* host, std::uint16_t port);
    /// Why the last call failed, or "".
    const char* Error() const;
    std::uint16_t Port() const;  ///< the local port, once open

    /// Sends one packet of `size` bytes at time `nowMs`: 0, or ZELVANS_FAIL.
    void Send(const void* data, std::size_t size, double nowMs) override;
    /// The next packet, into `buffer` of `capacity` bytes: its size, 0 when none waits.
    std::size_t Receive(void* buffer, std::size_t capacity, double nowMs) override;

    struct Impl;
    /// Private state.
    Impl* impl;
};

/// Start from the defaults: ZelvansNetplaySettings s; then change fields.
struct ZelvansNetplaySettings {
    std::uint8_t localPlayer = 0;        ///< 0: this side plays P1, 1: P2
    std::uint8_t inputDelay = 2;         ///< frames, 0 to 30
    std::uint8_t maxRollback = 8;        ///< frames predicted before the session waits, 1 to 60
    std::uint16_t hashInterval = 1;      ///< confirmed frames between hash checks
    std::uint32_t disconnectMs = 3000;   ///< silence that ends the session
    std::uint32_t connectMs = 60000;     ///< wait for the other side to answer at all
    std::uint64_t dataHash = 0;          ///< ZelvansDataHash of the character data
    const char* desyncReplay = nullptr;  ///< written on a desync when not null
};

/// Where a session is.
constexpr std::uint8_t NETPLAY_CONNECTING = 0;
constexpr std::uint8_t NETPLAY_RUNNING = 1;
constexpr std::uint8_t NETPLAY_REFUSED = 2;       ///< versions, data or players differ: see Message()
constexpr std::uint8_t NETPLAY_DISCONNECTED = 3;  ///< the other side fell silent or left
constexpr std::uint8_t NETPLAY_DESYNC = 4;        ///< confirmed states differ: see DesyncFrame()

/// A match event of the session: `predicted` 1 when the frame still rests on a
/// predicted input (it may be simulated again, with other events), 0 when its
/// inputs are confirmed (given once, never taken back).
struct ZelvansNetplayEvent {
    std::uint32_t frame;  ///< the match frame after the step that gave it (1 for the first step)
    /// 1 when the event comes from a predicted frame that may still be rolled back.
    std::uint8_t predicted;
    /// The match's event.
    ZelvansMoveEvent event;
};

/// Figures of a session, for the screen and for tests.
struct ZelvansNetplayStats {
    float pingMs;                   ///< round trip, smoothed
    std::uint32_t rollbacks;        ///< loads of an earlier state
    std::uint32_t rolledFrames;     ///< frames simulated again
    std::uint32_t waits;            ///< frames held back at the rollback limit
    std::uint32_t slowdowns;        ///< frames held back to let the other side catch up
    std::uint32_t packetsSent;      ///< packets sent
    std::uint32_t packetsReceived;  ///< packets received
};

/// A rollback netplay session: owns the match and exchanges inputs with the other side.
class ZELVANS_API CZelvansNetplay {
public:
    CZelvansNetplay();
    ~CZelvansNetplay();
    CZelvansNetplay(const CZelvansNetplay&) = delete;
    CZelvansNetplay& operator=(const CZelvansNetplay&) = delete;

    /// Takes over a match just created (frame 0), identical on both sides, and
    /// the transport to the other side (both stay the host's). 0, or
    /// ZELVANS_FAIL for a setting out of range.
    unsigned long Start(CZelvansMatch* match, IZelvansTransport* transport, const ZelvansNetplaySettings& s,
                        double nowMs);
    /// Once per frame of 1/60 s: receives, rolls back when needed, steps one
    /// frame (unless waiting) with the local controller, sends. Returns State().
    std::uint8_t Advance(ZelvansMoveInput local, double nowMs);
    /// Tells the other side this one leaves; the session ends.
    void Leave(double nowMs);

    /// Where the session stands (ZELVANS_NETPLAY_* state).
    std::uint8_t State() const;
    const char* Message() const;           ///< why it ended; "" while running
    std::uint32_t Frame() const;           ///< the frame the match shows (predicted)
    std::uint32_t ConfirmedFrame() const;  ///< frames whose inputs both sides know
    std::uint32_t DesyncFrame() const;     ///< the first frame whose hashes differ; 0 when none
    /// Copies the session's figures.
    void GetStats(ZelvansNetplayStats* stats) const;
    /// Frames of local input delay in use.
    std::uint8_t InputDelay() const;

    /// Events of the last Advance: confirmed frames' first (in frame order),
    /// then the new predicted frame's.
    unsigned NumEvents() const;
    /// Event `index` of the last update; false past the end.
    bool GetEvent(unsigned index, ZelvansNetplayEvent* event) const;

    /// Hash of the confirmed state of `frame`, when it is still kept (every
    /// confirmed frame is); false otherwise.
    bool ConfirmedHash(std::uint32_t frame, std::uint64_t* hash) const;
    /// The confirmed part of the match as a replay file. 0 or ZELVANS_E_FILE.
    unsigned long WriteReplay(const char* path) const;

    struct Impl;
    /// Private state.
    Impl* impl;
};

/// A recorded match: the start state, both inputs of every frame and the hashes
/// of some frames.
class ZELVANS_API CZelvansReplay {
public:
    CZelvansReplay();
    ~CZelvansReplay();
    CZelvansReplay(const CZelvansReplay&) = delete;
    CZelvansReplay& operator=(const CZelvansReplay&) = delete;

    /// Reads a replay; damaged or foreign bytes give ZELVANS_FAIL (ZELVANS_E_FILE
    /// when the file cannot be read), the reason in Error(), and leave the
    /// replay as it was.
    unsigned long Read(const char* path);
    /// Reads a replay from bytes: 0, or ZELVANS_FAIL with Error() saying why.
    unsigned long ReadBytes(const void* bytes, std::size_t size);
    /// Writes the replay to `path`: 0, or ZELVANS_FAIL.
    unsigned long Write(const char* path) const;
    /// Why the last call failed, or "".
    const char* Error() const;

    /// The runtime version the replay was recorded with.
    std::uint32_t RuntimeVersion() const;
    /// The character data hash the replay was recorded with.
    std::uint64_t DataHash() const;
    /// Frames of input the replay holds.
    std::uint32_t NumFrames() const;
    bool GetInputs(std::uint32_t frame,
                   ZelvansMoveInput inputs[2]) const;  ///< the inputs of step `frame` (from 0)
    /// State hashes the replay holds.
    unsigned NumHashes() const;
    /// Stored hash `index` and its frame; false past the end.
    bool GetHash(unsigned index, std::uint32_t* frame, std::uint64_t* hash) const;

    /// Checks the replay against this runtime and `dataHash`, loads its start
    /// state into `match` (created from the same graphs). 0, or ZELVANS_FAIL
    /// with the reason in Error().
    unsigned long Begin(CZelvansMatch* match, std::uint64_t dataHash);
    /// Plays every frame from the start state, checking each stored hash. 0, or
    /// ZELVANS_FAIL with the first differing frame in *badFrame and Error().
    unsigned long Verify(CZelvansMatch* match, std::uint64_t dataHash, std::uint32_t* badFrame);

    /// For recorders: a new replay from a match at frame 0.
    unsigned long Reset(const CZelvansMatch* match, std::uint64_t dataHash);
    /// Appends one frame of both players' inputs.
    void AddFrame(ZelvansMoveInput first, ZelvansMoveInput second);
    /// Appends the state hash of `frame`.
    void AddHash(std::uint32_t frame, std::uint64_t hash);

    struct Impl;
    /// Private state.
    Impl* impl;
};
