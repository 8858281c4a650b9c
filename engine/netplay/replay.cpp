// Replay files: the start state of a match, both controllers of every frame
// and the hashes of some frames, little-endian field by field:
//
//   "ZVRP"  u16 format  u32 runtime version  u64 data hash
//   u32 start size, start state bytes
//   u32 frames, per frame P1 directions, P1 buttons, P2 directions, P2 buttons
//   u32 hashes, per hash u32 frame (ascending, at most frames), u64 hash
#include <zelvans/netplay.h>
#include <zelvans/result.h>

#include <cstdio>
#include <string>
#include <vector>

#include "formats/byte_reader.h"
#include "formats/byte_writer.h"
#include "formats/file_bytes.h"

namespace {

constexpr std::uint8_t kMagic[4] = {'Z', 'V', 'R', 'P'};
constexpr std::uint16_t kFormat = 1;
// A match state is a few kilobytes; anything far larger is no replay.
constexpr std::size_t kMaxStartState = std::size_t{16} << 20;
// The size cap passed to ReadWholeFile when Read loads a replay from disk.
constexpr std::size_t kMaxReplayBytes = std::size_t{512} << 20;

// One recorded check: the match hash at the start of a frame, before that frame's step.
struct HashEntry {
    std::uint32_t frame;
    std::uint64_t hash;
};

struct ReplayData {
    // Defaults to this build's version, so a recording started by Reset writes the current runtime
    // version.
    std::uint32_t runtimeVersion = ZELVANS_RUNTIME_VERSION;
    std::uint64_t dataHash = 0;
    std::vector<std::uint8_t> start;
    // Index 2f holds P1's input for frame f and 2f+1 holds P2's.
    std::vector<ZelvansMoveInput> inputs;  // two per frame
    std::vector<HashEntry> hashes;
};

std::uint64_t U64(zelvans::ByteReader& r) {
    // The low word is read into a variable first, because the two reads in one expression would be
    // unsequenced and could swap.
    const std::uint64_t low = r.U32();
    return low | static_cast<std::uint64_t>(r.U32()) << 32;
}

void U64(zelvans::ByteWriter& w, std::uint64_t v) {
    w.U32(static_cast<std::uint32_t>(v));
    w.U32(static_cast<std::uint32_t>(v >> 32));
}

// Parses the whole file or says why not.
bool Parse(const std::uint8_t* bytes, std::size_t size, ReplayData& out, std::string& error) {
    zelvans::ByteReader r(bytes, size);
    std::uint8_t magic[4] = {};
    if (!r.Bytes(magic, 4) || std::memcmp(magic, kMagic, 4) != 0) {
        error = "not a replay file";
        return false;
    }
    const std::uint16_t format = r.U16();
    // When the read itself failed, this check is skipped and the !r.ok() test below reports the
    // truncation.
    if (r.ok() && format != kFormat) {
        error = "replay format " + std::to_string(format) + " is not the format " + std::to_string(kFormat) +
                " this program reads";
        return false;
    }
    // Version and data hash are only stored here. Begin compares them with the running program.
    out.runtimeVersion = r.U32();
    out.dataHash = U64(r);
    const std::uint32_t startSize = r.U32();
    // Fits(startSize, 1) requires startSize one-byte items to remain. An empty start state is
    // refused, and Reset never records one.
    if (!r.ok() || startSize == 0 || startSize > kMaxStartState || !r.Fits(startSize, 1)) {
        error = "the start state is missing or cut short";
        return false;
    }
    const std::uint8_t* start = r.Take(startSize);
    out.start.assign(start, start + startSize);
    const std::uint32_t frames = r.U32();
    // The length is checked against the remaining bytes before Take and resize, so a false count
    // cannot make a huge allocation.
    if (!r.Fits(frames, 4)) {
        error = "the inputs are cut short";
        return false;
    }
    const std::uint8_t* inputs = r.Take(std::size_t{frames} * 4);
    out.inputs.resize(std::size_t{frames} * 2);
    for (std::size_t i = 0; i < out.inputs.size(); ++i)
        out.inputs[i] = ZelvansMoveInput{inputs[2 * i], inputs[2 * i + 1]};
    const std::uint32_t count = r.U32();
    // Twelve bytes per entry: a u32 frame and a u64 hash.
    if (!r.Fits(count, 12)) {
        error = "the hashes are cut short";
        return false;
    }
    out.hashes.resize(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        out.hashes[i].frame = r.U32();
        out.hashes[i].hash = U64(r);
        // Frames must strictly ascend and may equal the frame count, which is the state after the
        // last step. With 100 frames, 100 is accepted and 101 rejected.
        if (out.hashes[i].frame > frames || (i > 0 && out.hashes[i].frame <= out.hashes[i - 1].frame)) {
            error = "hash " + std::to_string(i) + " names frame " + std::to_string(out.hashes[i].frame) +
                    ", out of order or past the last frame";
            return false;
        }
    }
    // A failed read anywhere and trailing bytes both reject the whole file, and out stays a local
    // temporary.
    if (!r.ok() || r.remaining() != 0) {
        error = r.ok() ? "bytes follow the end of the replay" : "the file ends early";
        return false;
    }
    return true;
}

// Sixteen zero-padded hex digits, used in the error texts.
std::string Hex(std::uint64_t v) {
    char text[24];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
    return text;
}

}  // namespace

struct CZelvansReplay::Impl {
    ReplayData data;
    // The text of the last failure. ReadBytes clears it on success.
    std::string error;
};

CZelvansReplay::CZelvansReplay() : impl(new Impl) {}
CZelvansReplay::~CZelvansReplay() {
    delete impl;
}

unsigned long CZelvansReplay::Read(const char* path) {
    std::vector<std::uint8_t> bytes;
    const zelvans::ReaderStatus status = zelvans::ReadWholeFile(path, kMaxReplayBytes, bytes);
    if (status != zelvans::ReaderStatus::kOk) {
        // A file error leaves the loaded data as it was.
        impl->error = std::string("cannot read the file: ") + zelvans::ReaderStatusText(status);
        return ZELVANS_E_FILE;
    }
    return ReadBytes(bytes.data(), bytes.size());
}

unsigned long CZelvansReplay::ReadBytes(const void* bytes, std::size_t size) {
    // Parses into a temporary, so a rejected file keeps the previous replay.
    ReplayData parsed;
    if (!Parse(static_cast<const std::uint8_t*>(bytes), size, parsed, impl->error)) return ZELVANS_FAIL;
    impl->data = std::move(parsed);
    impl->error.clear();
    return ZELVANS_OK;
}

unsigned long CZelvansReplay::Write(const char* path) const {
    const ReplayData& d = impl->data;
    // The exact byte count of the layout: with 100 frames, the inputs take 200 entries of 2 bytes
    // each, 400 bytes.
    const std::size_t size =
        4 + 2 + 4 + 8 + 4 + d.start.size() + 4 + d.inputs.size() * 2 + 4 + d.hashes.size() * 12;
    std::vector<std::uint8_t> bytes(size);
    zelvans::ByteWriter w(bytes.data(), bytes.size());
    w.Bytes(kMagic, 4);
    w.U16(kFormat);
    w.U32(d.runtimeVersion);
    U64(w, d.dataHash);
    w.U32(static_cast<std::uint32_t>(d.start.size()));
    w.Bytes(d.start.data(), d.start.size());
    // The frame count, two inputs per frame.
    w.U32(static_cast<std::uint32_t>(d.inputs.size() / 2));
    for (const ZelvansMoveInput& in : d.inputs) {
        w.U8(in.directions);
        w.U8(in.buttons);
    }
    w.U32(static_cast<std::uint32_t>(d.hashes.size()));
    for (const HashEntry& h : d.hashes) {
        w.U32(h.frame);
        U64(w, h.hash);
    }
    // Everything is serialized before the path is checked, so a null path or a writer overflow
    // fails without creating a file.
    if (!w.ok() || path == nullptr) return ZELVANS_FAIL;
    std::FILE* f = std::fopen(path, "wb");
    if (f == nullptr) return ZELVANS_E_FILE;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose runs even after a short write, and both it and the write must succeed.
    return std::fclose(f) == 0 && written ? ZELVANS_OK : ZELVANS_E_FILE;
}

const char* CZelvansReplay::Error() const {
    return impl->error.c_str();
}
std::uint32_t CZelvansReplay::RuntimeVersion() const {
    return impl->data.runtimeVersion;
}
std::uint64_t CZelvansReplay::DataHash() const {
    return impl->data.dataHash;
}
std::uint32_t CZelvansReplay::NumFrames() const {
    return static_cast<std::uint32_t>(impl->data.inputs.size() / 2);
}

bool CZelvansReplay::GetInputs(std::uint32_t frame, ZelvansMoveInput inputs[2]) const {
    // Fails for frames at or past NumFrames and for a null array.
    if (frame >= NumFrames() || inputs == nullptr) return false;
    inputs[0] = impl->data.inputs[2 * std::size_t{frame}];
    inputs[1] = impl->data.inputs[2 * std::size_t{frame} + 1];
    return true;
}

unsigned CZelvansReplay::NumHashes() const {
    return static_cast<unsigned>(impl->data.hashes.size());
}

bool CZelvansReplay::GetHash(unsigned index, std::uint32_t* frame, std::uint64_t* hash) const {
    if (index >= impl->data.hashes.size()) return false;
    // Either output pointer may be null and is then skipped.
    if (frame) *frame = impl->data.hashes[index].frame;
    if (hash) *hash = impl->data.hashes[index].hash;
    return true;
}

// Checks in order: runtime version, data hash, then loading the start state into the match. error
// says which check failed.
unsigned long CZelvansReplay::Begin(CZelvansMatch* match, std::uint64_t dataHash) {
    const ReplayData& d = impl->data;
    if (match == nullptr) return ZELVANS_FAIL;
    if (d.runtimeVersion != ZELVANS_RUNTIME_VERSION) {
        impl->error = "recorded by runtime version " + std::to_string(d.runtimeVersion) +
                      ", this is version " + std::to_string(ZELVANS_RUNTIME_VERSION);
        return ZELVANS_FAIL;
    }
    if (d.dataHash != dataHash) {
        impl->error = "recorded with other character data (hash " + Hex(d.dataHash) + ", these are " +
                      Hex(dataHash) + ")";
        return ZELVANS_FAIL;
    }
    if (match->Load(d.start.data(), d.start.size()) != 0) {
        impl->error = "its start state is no state of a match between these characters";
        return ZELVANS_FAIL;
    }
    return ZELVANS_OK;
}

// A hash for frame f is compared before frame f's step, so a hash at frame NumFrames checks the
// state after the last step. Because frames strictly ascend, next never skips an entry.
unsigned long CZelvansReplay::Verify(CZelvansMatch* match, std::uint64_t dataHash, std::uint32_t* badFrame) {
    if (Begin(match, dataHash) != 0) return ZELVANS_FAIL;
    const ReplayData& d = impl->data;
    std::size_t next = 0;
    for (std::uint32_t frame = 0;; ++frame) {
        for (; next < d.hashes.size() && d.hashes[next].frame == frame; ++next) {
            const std::uint64_t hash = match->Hash();
            if (hash != d.hashes[next].hash) {
                if (badFrame) *badFrame = frame;
                impl->error = "frame " + std::to_string(frame) + " hashes " + Hex(hash) +
                              ", the replay says " + Hex(d.hashes[next].hash);
                return ZELVANS_FAIL;
            }
        }
        // The break comes after the final checks and before a step that would read past the
        // inputs.
        if (frame == NumFrames()) break;
        match->Step(d.inputs[2 * std::size_t{frame}], d.inputs[2 * std::size_t{frame} + 1]);
    }
    return ZELVANS_OK;
}

// Starts a new recording from the match's current state with the given data hash and the current
// runtime version. A failed save keeps the old data.
unsigned long CZelvansReplay::Reset(const CZelvansMatch* match, std::uint64_t dataHash) {
    if (match == nullptr) return ZELVANS_FAIL;
    ReplayData fresh;
    fresh.dataHash = dataHash;
    fresh.start.resize(match->SaveSize());
    if (fresh.start.empty() || match->Save(fresh.start.data(), fresh.start.size()) != 0) return ZELVANS_FAIL;
    impl->data = std::move(fresh);
    return ZELVANS_OK;
}

void CZelvansReplay::AddFrame(ZelvansMoveInput first, ZelvansMoveInput second) {
    impl->data.inputs.push_back(first);
    impl->data.inputs.push_back(second);
}

void CZelvansReplay::AddHash(std::uint32_t frame, std::uint64_t hash) {
    auto& hashes = impl->data.hashes;
    // Silently drops a hash that is out of order or beyond the recorded frames, the same rule
    // Parse enforces, so every written replay reads back.
    if (frame > NumFrames() || (!hashes.empty() && frame <= hashes.back().frame)) return;
    hashes.push_back(HashEntry{frame, hash});
}
