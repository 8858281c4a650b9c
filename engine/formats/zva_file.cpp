// The animation file: reading, writing and the model's file operations.
#include <cstdio>
#include <cstring>
#include <new>

#include <zelvans/animation.h>
#include <zelvans/model.h>
#include <zelvans/result.h>

#include "formats/byte_reader.h"
#include "formats/byte_writer.h"
#include "formats/file_bytes.h"
#include "formats/zva_reader.h"

namespace zelvans {
namespace {

// Walks the file's blocks without building anything: every count must be
// covered by the bytes that follow it.
bool BlocksFit(const std::uint8_t* data, std::size_t size, unsigned numJoints) {
    // ReadZva has already checked that size is at least ZVA_HEADER_SIZE, so size - offset cannot
    // wrap on the first pass.
    std::size_t offset = ZVA_HEADER_SIZE;
    for (unsigned j = 0; j < numJoints; ++j) {
        // Comparing against the bytes left, rather than adding to offset, keeps the test free of
        // overflow.
        if (size - offset < ZVA_TRACK_SIZE) return false;
        const std::uint32_t rotations = LoadU32(data + offset + 4);
        const std::uint32_t positions = LoadU32(data + offset + 8);
        offset += ZVA_TRACK_SIZE;
        // keysLeft counts whole keys after the track record. Positions are tested first and
        // rotations against what remains, so two 32-bit counts are never added. Example: 100 bytes
        // left give 6 keys, and 4 positions with 3 rotations fail because 3 > 6 - 4 = 2.
        const std::size_t keysLeft = (size - offset) / ZVA_KEY_SIZE;
        if (positions > keysLeft || rotations > keysLeft - positions) return false;
        // This cannot pass size, because the sum was just shown to fit in keysLeft keys.
        offset += (static_cast<std::size_t>(positions) + rotations) * ZVA_KEY_SIZE;
    }
    return true;
}

// Each key record holds the time and then x, y and z. ReadZva treats a false return as out of
// memory.
bool InsertKeys(JointTrack& track, unsigned kind, const std::uint8_t* p, std::uint32_t count) {
    for (std::uint32_t k = 0; k < count; ++k, p += ZVA_KEY_SIZE) {
        const float value[3] = {LoadF32(p + 4), LoadF32(p + 8), LoadF32(p + 12)};
        if (!track.InsertKey(kind, LoadF32(p), value)) return false;
    }
    return true;
}

// Follows the next links for at most count keys and stops early at a null link. Fewer bytes are
// then written than WriteZva sized for, and WriteZva trims the buffer afterwards.
void PutRing(ByteWriter& out, const KeyNode* node, std::uint32_t count) {
    for (std::uint32_t k = 0; k < count && node != nullptr; ++k, node = node->next) {
        out.F32(node->key->time);
        out.F32s(node->key->value, 3);
    }
}

}  // namespace

ReaderStatus ReadZva(const std::uint8_t* data, std::size_t size, CZelvansAnimationData** out) {
    *out = nullptr;
    // A null buffer or one shorter than the header is reported as truncated before any byte is
    // read.
    if (data == nullptr || size < ZVA_HEADER_SIZE) return ReaderStatus::kTruncated;
    // The joint count is the single byte after the three floats at 64, 68 and 72, so there are at
    // most 255 tracks.
    const unsigned numJoints = data[76];
    // Every count is checked before anything is allocated, so a short file leaves nothing to free.
    if (!BlocksFit(data, size, numJoints)) return ReaderStatus::kTruncated;

    CZelvansAnimationData* animation = new (std::nothrow) CZelvansAnimationData;
    if (animation == nullptr) return ReaderStatus::kNoMemory;
    char name[64];
    // Only the first 63 name bytes are kept, and the copy is always terminated whatever the file
    // holds.
    std::memcpy(name, data, 63);
    name[63] = '\0';
    animation->SetName(name);
    animation->framesPerSecond = LoadF32(data + 64);
    animation->numFrames = LoadF32(data + 68);
    animation->duration = LoadF32(data + 72);
    // On failure the animation is deleted and no pointer escapes; *out is still null.
    if (!animation->CreateTracks(static_cast<std::uint8_t>(numJoints))) {
        delete animation;
        return ReaderStatus::kNoMemory;
    }

    const std::uint8_t* p = data + ZVA_HEADER_SIZE;
    for (unsigned j = 0; j < numJoints; ++j) {
        JointTrack& track = *animation->tracks[j];
        track.jointIndex = static_cast<std::uint8_t>(j);
        // The track record stores rotations at offset 4 and positions at offset 8, but the keys
        // that follow are positions first, then rotations.
        const std::uint32_t rotations = LoadU32(p + 4);
        const std::uint32_t positions = LoadU32(p + 8);
        p += ZVA_TRACK_SIZE;
        // Rotation keys are inserted only if every position key went in.
        const bool inserted =
            InsertKeys(track, KEY_POSITION, p, positions) &&
            InsertKeys(track, KEY_ROTATION, p + std::size_t{positions} * ZVA_KEY_SIZE, rotations);
        // A failed insert frees the whole animation, so *out stays null.
        if (!inserted) {
            delete animation;
            return ReaderStatus::kNoMemory;
        }
        p += (std::size_t{positions} + rotations) * ZVA_KEY_SIZE;
    }
    *out = animation;
    return ReaderStatus::kOk;
}

std::vector<std::uint8_t> WriteZva(const CZelvansAnimationData& animation) {
    // An animation without a track table is written with no tracks.
    const std::uint8_t numJoints = animation.tracks != nullptr ? animation.numJoints : 0;
    // The size is computed up front from the ring sizes. Example: a track with 2 position and 3
    // rotation keys adds 36 + 16 * 5 = 116 bytes to the 80 header bytes.
    std::size_t size = ZVA_HEADER_SIZE;
    for (unsigned j = 0; j < numJoints; ++j) {
        const JointTrack& t = *animation.tracks[j];
        size += ZVA_TRACK_SIZE + ZVA_KEY_SIZE * (static_cast<std::size_t>(t.RingSize(KEY_POSITION)) +
                                                 t.RingSize(KEY_ROTATION));
    }
    std::vector<std::uint8_t> bytes(size);
    ByteWriter out(bytes.data(), bytes.size());

    // Bytes after the name's terminator are written as zero.
    char name[64] = {};
    // The copy stops at 63 characters or at the terminator, so the last of the 64 bytes stays
    // zero.
    for (std::size_t i = 0; i + 1 < sizeof name && animation.name[i] != '\0'; ++i)
        name[i] = animation.name[i];
    out.Bytes(name, sizeof name);
    out.F32(animation.framesPerSecond);
    out.F32(animation.numFrames);
    out.F32(animation.duration);
    out.U8(numJoints);
    // The 3 reserved bytes bring the header to 80 bytes: 64 + 3 * 4 + 1 + 3.
    out.Zeros(3);

    for (unsigned j = 0; j < numJoints; ++j) {
        const JointTrack& t = *animation.tracks[j];
        const std::uint32_t positions = t.RingSize(KEY_POSITION);
        const std::uint32_t rotations = t.RingSize(KEY_ROTATION);
        // Pointer fields of the record are not significant and stay zero.
        out.U8(t.jointIndex);
        out.Zeros(3);
        out.U32(rotations);
        out.U32(positions);
        out.Zeros(24);
        // Positions are written before rotations, the order ReadZva reads them back.
        PutRing(out, t.positionKeys, positions);
        PutRing(out, t.rotationKeys, rotations);
    }
    // Trims to what was actually written, which is less when a ring holds fewer nodes than
    // RingSize reported.
    bytes.resize(out.offset());
    return bytes;
}

bool IsSafeAnimationFileName(const char* name) {
    if (name == nullptr || name[0] == '\0') return false;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
    std::size_t length = 0;
    // The scan stops at 64 characters, so a name with no terminator in its first 64 bytes is read
    // no further and fails the length test below.
    for (; length < 64 && name[length] != '\0'; ++length) {
        const char c = name[length];
        if (c == '/' || c == '\\' || c == ':') return false;
    }
    // A name of 64 characters or more is refused, which keeps "<name>.zva" within the 68-byte path
    // buffer of SaveAnimationToFile.
    return length <= 63;
}

}  // namespace zelvans

unsigned long CZelvansModelAnimated::SaveAnimationToFile(unsigned int slot, unsigned long) {
    if (slot >= MAX_ANIMATIONS || animations[slot] == nullptr) return ZELVANS_FAIL;
    const CZelvansAnimationData& animation = *animations[slot];
    // Frame arrays have no place in the file; refusing beats writing empty rings.
    if (animation.HasFrameArrays()) return ZELVANS_FAIL;
    // The name becomes a path: anything that could leave the current
    // directory is refused.
    if (!zelvans::IsSafeAnimationFileName(animation.name)) return ZELVANS_FAIL;

    char fileName[64 + 4];
    // At most 63 name characters, ".zva" and the terminator fill the 68 bytes exactly.
    std::snprintf(fileName, sizeof fileName, "%s.zva", animation.name);
    const std::vector<std::uint8_t> bytes = zelvans::WriteZva(animation);
    std::FILE* file = std::fopen(fileName, "wb");
    if (file == nullptr) return ZELVANS_FAIL;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose is checked as well as fwrite, because buffered bytes may fail to reach the file only
    // at close.
    const bool closed = std::fclose(file) == 0;
    return written && closed ? ZELVANS_OK : ZELVANS_FAIL;
}

unsigned long CZelvansModelAnimated::LoadAnimationFromFile(const char* fileName, unsigned long,
                                                           CZelvansAnimationData** animation) {
    if (fileName == nullptr) return ZELVANS_FAIL;
    int slot = -1;
    // Takes the lowest empty slot; the loop ends as soon as one is found.
    for (unsigned s = 0; s < MAX_ANIMATIONS && slot < 0; ++s) {
        if (animations[s] == nullptr) slot = static_cast<int>(s);
    }
    // When every slot is taken, the file is not even read.
    if (slot < 0) return ZELVANS_FAIL;

    std::vector<std::uint8_t> bytes;
    if (zelvans::ReadWholeFile(fileName, zelvans::kMaxFileBytes, bytes) != zelvans::ReaderStatus::kOk)
        return ZELVANS_FAIL;

    CZelvansAnimationData* loaded = nullptr;
    // On failure nothing was allocated and the slot stays free.
    if (zelvans::ReadZva(bytes.data(), bytes.size(), &loaded) != zelvans::ReaderStatus::kOk)
        return ZELVANS_FAIL;
    // ReadZva leaves the animation with no model and index 255. Both are set here only after a
    // successful read, so a failed load leaves the model unchanged.
    loaded->model = this;
    loaded->index = static_cast<std::uint8_t>(slot);
    animations[slot] = loaded;
    // numAnimations counts the filled slots and is kept in step with animations[slot].
    ++numAnimations;
    if (animation != nullptr) *animation = loaded;
    return ZELVANS_OK;
}
