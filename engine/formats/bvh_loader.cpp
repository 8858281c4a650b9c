// BVH import. The loader parses into a scratch model so that a file breaking
// a limit leaves the target untouched; a complete parse then moves the
// skeleton and the animation into the target.
#include "formats/bvh_loader.h"

#include <cerrno>
#include <charconv>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include <zelvans/animation.h>
#include <zelvans/joint.h>
#include <zelvans/model.h>
#include <zelvans/platform.h>
#include <zelvans/result.h>

#include "formats/bvh_reader.h"
#include "formats/file_bytes.h"
#include "formats/names.h"

namespace zelvans {

namespace {

// ' ', and '\t' '\n' '\v' '\f' '\r', which are consecutive.
inline bool IsSpace(std::uint8_t c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

constexpr float kDegreesToRadians = 0.017453292f;

}  // namespace

bool BVHTextStream::NextToken(char* out) {
    while (position < size && IsSpace(data[position])) ++position;
    if (position >= size) {
        out[0] = '\0';
        return false;
    }
    std::size_t length = 0;
    while (position < size && !IsSpace(data[position])) {
        if (length < BVH_MAX_TOKEN) out[length++] = static_cast<char>(data[position]);
        ++position;
    }
    out[length] = '\0';
    return true;
}

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Powers of ten that a float holds exactly.
constexpr float kExactPowersOfTen[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
constexpr std::uint32_t kExactMantissaLimit = 1u << 24;

// Most motion values have a few digits and no exponent ("-12.3456"): with
// the digits (as an integer) and the power of ten both exact in a float, one
// correctly rounded division gives the correctly rounded value. Reads from
// `first` while the text is a '-', digits and one '.', up to `limit`; true,
// with `*stop` where it stopped, when that is such a number.
inline bool QuickDecimal(const char* first, const char* limit, const char** stop, float* out) {
    const char* p = first;
    const bool negative = p != limit && *p == '-';
    if (negative) ++p;
    std::uint32_t mantissa = 0;
    std::size_t fractionDigits = 0;
    bool anyDigit = false, exact = true;
    for (; p != limit && IsDigit(*p); ++p) {
        mantissa = mantissa * 10 + static_cast<std::uint32_t>(*p - '0');
        anyDigit = true;
        if (mantissa > kExactMantissaLimit) {
            exact = false;
            break;
        }
    }
    if (exact && p != limit && *p == '.') {
        for (++p; p != limit && IsDigit(*p); ++p) {
            mantissa = mantissa * 10 + static_cast<std::uint32_t>(*p - '0');
            anyDigit = true;
            if (mantissa > kExactMantissaLimit ||
                ++fractionDigits == sizeof kExactPowersOfTen / sizeof(float)) {
                exact = false;
                break;
            }
        }
    }
    *stop = p;
    if (!exact || !anyDigit) return false;
    const float magnitude = static_cast<float>(mantissa) / kExactPowersOfTen[fractionDigits];
    *out = negative ? -magnitude : magnitude;
    return true;
}

}  // namespace

bool ScanDecimalFloat(const char* first, const char* last, float* out) {
    const char* p = first != last && *first == '-' ? first + 1 : first;
    // Signs, inf and nan are left to strtof, whose results they must match.
    if (p == last || !(IsDigit(*p) || *p == '.')) return false;
    const char* stop = nullptr;
    float value = 0.0f;
    if (!QuickDecimal(first, last, &stop, &value) || stop != last) {
        // Longer digit strings and exponents: from_chars rounds correctly too.
        const std::from_chars_result r = std::from_chars(first, last, value);
        if (r.ec != std::errc() || r.ptr != last) return false;
    }
    *out = value;
    return true;
}

bool BVHTextStream::NextFloat(float* out) {
    const std::uint8_t* text = data + position;
    while (text != data + size && IsSpace(*text)) ++text;
    position = static_cast<std::size_t>(text - data);
    if (quickNumbers) {
        const char* first = reinterpret_cast<const char*>(data + position);
        const char* limit = reinterpret_cast<const char*>(data + size);
        const char* stop = first;
        float value = 0.0f;
        // A token longer than the token buffer is read cut, as below.
        const bool quick = QuickDecimal(first, limit, &stop, &value);
        if (quick && (stop == limit || IsSpace(static_cast<std::uint8_t>(*stop))) &&
            static_cast<std::size_t>(stop - first) <= BVH_MAX_TOKEN) {
            position += static_cast<std::size_t>(stop - first);
            *out = value;
            return true;
        }
        while (stop != limit && !IsSpace(static_cast<std::uint8_t>(*stop))) ++stop;
        if (stop != first && static_cast<std::size_t>(stop - first) <= BVH_MAX_TOKEN &&
            ScanDecimalFloat(first, stop, out)) {
            position += static_cast<std::size_t>(stop - first);
            return true;
        }
    }
    char token[BVH_MAX_TOKEN + 1];
    if (!NextToken(token)) return false;
    char* tokenEnd = nullptr;
    const float value = std::strtof(token, &tokenEnd);
    if (tokenEnd == token) return false;
    *out = value;
    return true;
}

bool BVHTextStream::NextInt(long* out) {
    char token[BVH_MAX_TOKEN + 1];
    if (!NextToken(token)) return false;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(token, &end, 10);
    if (end == token || errno == ERANGE) return false;
    *out = value;
    return true;
}

}  // namespace zelvans

namespace {

// The animation arrays a 3- or 6-channel record needs, made on first use,
// every value at `start` (zero angles; the offset for positions, which a
// position channel replaces axis by axis).
Key* NewFrameArray(std::uint32_t frames, const float start[3]) {
    Key* keys = new (std::nothrow) Key[frames];
    if (keys == nullptr) return nullptr;
    for (std::uint32_t f = 0; f < frames; ++f) keys[f] = Key{-1.0f, {start[0], start[1], start[2]}};
    return keys;
}

// The joint's rotation order from its CHANNELS line: the rotation listed
// first is the outermost, which is the first the order applies (1 XYZ,
// 2 XZY, 3 YXZ, 4 YZX, 5 ZXY, 6 ZYX). Axes the line leaves out turn by zero,
// so they go last.
std::uint8_t RotationOrderOf(const std::int32_t* channels, std::uint32_t count) {
    int sequence[3];
    int used = 0;
    bool listed[3] = {false, false, false};
    for (std::uint32_t k = 0; k < count; ++k) {
        const int axis = channels[k] - BVH_XROTATION;
        if (axis < 0 || axis > 2 || listed[axis]) continue;
        listed[axis] = true;
        sequence[used++] = axis;
    }
    for (int axis = 0; axis < 3; ++axis)
        if (!listed[axis]) sequence[used++] = axis;
    static const int kOrders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    for (std::uint8_t order = 0; order < 6; ++order)
        if (kOrders[order][0] == sequence[0] && kOrders[order][1] == sequence[1]) return order + 1;
    return 1;
}

void DeleteJoints(CZelvansModelAnimated& model) {
    for (unsigned j = 0; j < MAX_JOINTS; ++j) {
        delete model.joints[j];
        model.joints[j] = nullptr;
    }
    model.numJoints = 0;
}

}  // namespace

CZelvansBVHLoader::CZelvansBVHLoader()
    : model(nullptr),
      file(nullptr),
      lastScanResult(0),
      jointStack{},
      stackDepth(0),
      channelRecords{},
      numChannelRecords(0) {}

CZelvansBVHLoader::~CZelvansBVHLoader() {
    for (ChannelRecord*& record : channelRecords) {
        delete record;
        record = nullptr;
    }
}

std::int32_t CZelvansBVHLoader::GetKeyword(const char* token) {
    static const struct {
        const char* word;
        std::int32_t code;
    } kKeywords[] = {{"HIERARCHY", BVH_HIERARCHY}, {"ROOT", BVH_ROOT},           {"OFFSET", BVH_OFFSET},
                     {"CHANNELS", BVH_CHANNELS},   {"JOINT", BVH_JOINT},         {"MOTION", BVH_MOTION},
                     {"Frames:", BVH_FRAMES},      {"Frame", BVH_FRAME},         {"End", BVH_END},
                     {"Xposition", BVH_XPOSITION}, {"Yposition", BVH_YPOSITION}, {"Zposition", BVH_ZPOSITION},
                     {"Xrotation", BVH_XROTATION}, {"Yrotation", BVH_YROTATION}, {"Zrotation", BVH_ZROTATION},
                     {"{", BVH_OPEN_BRACE},        {"}", BVH_CLOSE_BRACE}};
    if (token == nullptr) return BVH_UNKNOWN;
    for (const auto& k : kKeywords) {
        if (zelvans::EqualNoCase(token, k.word)) return k.code;
    }
    return BVH_UNKNOWN;
}

bool CZelvansBVHLoader::PushJoint(CZelvansJoint* joint) {
    if (stackDepth >= BVH_MAX_OPEN_BRACES) return false;
    jointStack[stackDepth++] = joint;
    return true;
}

CZelvansJoint* CZelvansBVHLoader::PopJoint() {
    if (stackDepth == 0) return nullptr;
    CZelvansJoint* top = jointStack[--stackDepth];
    jointStack[stackDepth] = nullptr;
    return top;
}

bool CZelvansBVHLoader::AddChannelRecord(CZelvansJoint* joint, std::uint32_t numChannels) {
    if (numChannelRecords >= BVH_MAX_CHANNEL_RECORDS || numChannels > BVH_MAX_CHANNELS) return false;
    ChannelRecord* record = new (std::nothrow) ChannelRecord{joint, numChannels, {}};
    if (record == nullptr) return false;
    channelRecords[numChannelRecords++] = record;
    return true;
}

namespace {

// A joint for the hierarchy in the model's next slot; null when the table is
// full or out of memory.
CZelvansJoint* NewJoint(CZelvansModelAnimated& model, std::uint8_t parent) {
    if (model.numJoints >= MAX_JOINTS) return nullptr;
    CZelvansJoint* joint = new (std::nothrow) CZelvansJoint;
    if (joint == nullptr) return nullptr;
    joint->index = model.numJoints;
    joint->parentIndex = parent;
    model.joints[model.numJoints++] = joint;
    return joint;
}

}  // namespace

bool CZelvansBVHLoader::HierarchyMode() {
    // A second hierarchy starts over: its records must not name old joints.
    DeleteJoints(*model);
    for (std::uint32_t i = 0; i < numChannelRecords; ++i) {
        delete channelRecords[i];
        channelRecords[i] = nullptr;
    }
    numChannelRecords = 0;
    stackDepth = 0;

    CZelvansJoint* current = nullptr;
    char token[zelvans::BVH_MAX_TOKEN + 1];
    while ((lastScanResult = file->NextToken(token) ? 1 : -1) == 1) {
        CZelvansJoint* top = stackDepth > 0 ? jointStack[stackDepth - 1] : nullptr;
        const std::uint8_t topIndex = top != nullptr ? top->index : NO_INDEX;
        switch (GetKeyword(token)) {
            case BVH_ROOT:
            case BVH_JOINT: {
                const bool isRoot = GetKeyword(token) == BVH_ROOT;
                current = NewJoint(*model, isRoot ? NO_INDEX : topIndex);
                if (current == nullptr) return false;
                file->NextToken(token);
                std::snprintf(current->name, sizeof current->name, "%s", token);
                // The child list holds nine; the parent link of a tenth still holds.
                if (!isRoot && top != nullptr && top->numChildren < sizeof top->children)
                    top->children[top->numChildren++] = current->index;
                break;
            }
            case BVH_END:
                current = NewJoint(*model, topIndex);
                if (current == nullptr) return false;
                file->NextToken(token);  // "Site"
                std::snprintf(current->name, sizeof current->name, "%s%u", "dummy",
                              static_cast<unsigned>(numChannelRecords));
                break;
            case BVH_OFFSET:
                for (int axis = 0; axis < 3; ++axis) {
                    float value = 0.0f;
                    if (!file->NextFloat(&value)) break;
                    if (current != nullptr) current->translation[axis].initial = value;
                }
                break;
            case BVH_CHANNELS: {
                long count = 0;
                if (!file->NextInt(&count)) return false;
                if (count == 0) return true;
                if (current == nullptr || count < 0 ||
                    !AddChannelRecord(current, static_cast<std::uint32_t>(count)))
                    return false;
                ChannelRecord& record = *channelRecords[numChannelRecords - 1];
                for (long k = 0; k < count; ++k) {
                    file->NextToken(token);
                    record.channels[k] = GetKeyword(token);
                }
                current->rotationOrder = RotationOrderOf(record.channels, record.numChannels);
                break;
            }
            case BVH_OPEN_BRACE:
                if (!PushJoint(current)) return false;
                break;
            case BVH_CLOSE_BRACE:
                PopJoint();
                if (stackDepth == 0) return true;
                break;
            default:
                break;
        }
    }
    return true;
}

bool CZelvansBVHLoader::MotionMode() {
    char token[zelvans::BVH_MAX_TOKEN + 1];
    long frameCount = 0;
    float frameTime = 0.0f;
    // These three words are matched exactly, letter case included.
    if (!file->NextToken(token) || std::strcmp(token, "Frames:") != 0 || !file->NextInt(&frameCount))
        return true;
    if (!file->NextToken(token) || std::strcmp(token, "Frame") != 0) return true;
    if (!file->NextToken(token) || std::strcmp(token, "Time:") != 0 || !file->NextFloat(&frameTime))
        return true;
    if (frameCount < 0) return true;

    // Every value takes at least one character and a separator: a count the
    // rest of the text cannot hold is a damaged file, not an allocation size.
    std::size_t valuesPerFrame = 0;
    for (std::uint32_t i = 0; i < numChannelRecords; ++i) valuesPerFrame += channelRecords[i]->numChannels;
    const std::size_t room = (file->size - file->position + 1) / 2;
    if (valuesPerFrame != 0 && static_cast<unsigned long>(frameCount) > room / valuesPerFrame) return false;
    if (static_cast<unsigned long long>(frameCount) > 0xFFFFFFFFull) return false;
    const std::uint32_t frames = static_cast<std::uint32_t>(frameCount);

    int slot = -1;
    for (unsigned s = 0; s < MAX_ANIMATIONS && slot < 0; ++s)
        if (model->animations[s] == nullptr) slot = static_cast<int>(s);
    if (slot < 0) return false;
    CZelvansAnimationData* animation = new (std::nothrow) CZelvansAnimationData;
    if (animation == nullptr) return false;
    if (!animation->CreateTracks(model->numJoints)) {
        delete animation;
        return false;
    }
    animation->index = static_cast<std::uint8_t>(slot);
    animation->model = model;
    animation->framesPerSecond = 1.0f / frameTime;
    animation->numFrames = static_cast<float>(frames);
    animation->duration = static_cast<float>(frames) * frameTime * 1000.0f;
    char name[64];
    std::snprintf(name, sizeof name, "%s %d", "Default BVH Animation",
                  static_cast<int>(model->numAnimations));
    animation->SetName(name);
    model->animations[slot] = animation;
    ++model->numAnimations;
    if (frames == 0 || numChannelRecords == 0) return true;

    for (std::uint32_t f = 0; f < frames; ++f) {
        const float time = static_cast<float>(f) * frameTime * 1000.0f;
        for (std::uint32_t r = 0; r < numChannelRecords; ++r) {
            const ChannelRecord& record = *channelRecords[r];
            const unsigned j = record.joint->index;
            JointTrack& track = *animation->tracks[j];
            track.jointIndex = static_cast<std::uint8_t>(j);
            const bool usable = record.numChannels == 3 || record.numChannels == 6;
            if (usable) {
                track.numRotationKeys = frames;
                track.numPositionKeys = record.numChannels == 6 ? frames : 0;
                const float noTurn[3] = {0.0f, 0.0f, 0.0f};
                const float offset[3] = {record.joint->translation[0].initial,
                                         record.joint->translation[1].initial,
                                         record.joint->translation[2].initial};
                if (track.rotationFrames == nullptr &&
                    (track.rotationFrames = NewFrameArray(frames, noTurn)) == nullptr)
                    return false;
                if (record.numChannels == 6 && track.positionFrames == nullptr &&
                    (track.positionFrames = NewFrameArray(frames, offset)) == nullptr)
                    return false;
            } else {
                zelvans::platform::Current().MessageBox("Problem in CZelvansBVHLoader::MotionMode()",
                                                        "Problem in CZelvansBVHLoader::MotionMode()");
            }
            // This frame's keys; the track does not change while its values are read.
            Key* const positionKey = usable && track.positionFrames != nullptr && track.numPositionKeys != 0
                                         ? &track.positionFrames[f]
                                         : nullptr;
            Key* const rotationKey = usable ? &track.rotationFrames[f] : nullptr;
            for (std::uint32_t k = 0; k < record.numChannels; ++k) {
                float value = 0.0f;
                // The text ends early: later frames keep their unset keys.
                if (!file->NextFloat(&value)) return true;
                if (!usable) continue;
                const std::int32_t code = record.channels[k];
                if (code >= BVH_XPOSITION && code <= BVH_ZPOSITION && positionKey != nullptr) {
                    positionKey->time = time;
                    positionKey->value[code - BVH_XPOSITION] = value;
                } else if (code >= BVH_XROTATION && code <= BVH_ZROTATION) {
                    rotationKey->time = time;
                    rotationKey->value[code - BVH_XROTATION] = value * zelvans::kDegreesToRadians;
                }
            }
        }
    }
    return true;
}

unsigned long CZelvansBVHLoader::Load(const std::uint8_t* data, std::size_t size,
                                      CZelvansModelAnimated* target, int loadMotion) {
    if (target == nullptr) return ZELVANS_FAIL;
    CZelvansModelAnimated* scratch = new (std::nothrow) CZelvansModelAnimated;
    if (scratch == nullptr) return ZELVANS_FAIL;
    zelvans::BVHTextStream stream;
    stream.data = data;
    stream.size = data != nullptr ? size : 0;
    const char* decimalPoint = std::localeconv()->decimal_point;
    stream.quickNumbers = decimalPoint != nullptr && std::strcmp(decimalPoint, ".") == 0;
    model = scratch;
    file = &stream;

    bool ok = true;
    bool sawHierarchy = false;
    char token[zelvans::BVH_MAX_TOKEN + 1];
    while (ok && (lastScanResult = stream.NextToken(token) ? 1 : -1) == 1) {
        const std::int32_t code = GetKeyword(token);
        if (code == BVH_HIERARCHY) {
            ok = HierarchyMode();
            sawHierarchy = true;
        } else if (code == BVH_MOTION && loadMotion != 0)
            ok = MotionMode();
    }
    file = nullptr;
    model = target;

    // Move the result over only when it fits: the target's free animation
    // slots must take every animation made.
    unsigned freeSlots = 0;
    for (CZelvansAnimationData* a : target->animations) freeSlots += a == nullptr ? 1 : 0;
    if (ok && freeSlots < scratch->numAnimations) ok = false;
    if (!ok) {
        delete scratch;
        return ZELVANS_FAIL;
    }

    // Without a hierarchy the file brings no skeleton: the target keeps its own.
    if (sawHierarchy) {
        DeleteJoints(*target);
        for (unsigned j = 0; j < scratch->numJoints; ++j) {
            target->joints[j] = scratch->joints[j];
            scratch->joints[j] = nullptr;
        }
        target->numJoints = scratch->numJoints;
        scratch->numJoints = 0;
    }
    for (CZelvansAnimationData*& moved : scratch->animations) {
        if (moved == nullptr) continue;
        unsigned slot = 0;
        while (target->animations[slot] != nullptr) ++slot;
        char name[64];
        std::snprintf(name, sizeof name, "%s %d", "Default BVH Animation",
                      static_cast<int>(target->numAnimations));
        moved->SetName(name);
        moved->index = static_cast<std::uint8_t>(slot);
        moved->model = target;
        target->animations[slot] = moved;
        ++target->numAnimations;
        moved = nullptr;
    }
    scratch->numAnimations = 0;
    // Skin on joints the new skeleton lacks stays as it is: posing draws such
    // vertices where they rest, and a later skeleton that has the joints, or
    // the next save, still finds the weights.
    delete scratch;
    return ZELVANS_OK;
}

unsigned long CZelvansBVHLoader::Load(const char* fileName, CZelvansModelAnimated* target, int loadMotion) {
    std::vector<std::uint8_t> bytes;
    const zelvans::ReaderStatus read = zelvans::ReadWholeFile(fileName, zelvans::kMaxFileBytes, bytes);
    if (read != zelvans::ReaderStatus::kOk) return zelvans::ReaderStatusResult(read);
    return Load(bytes.data(), bytes.size(), target, loadMotion);
}
