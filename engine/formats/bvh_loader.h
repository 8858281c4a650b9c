// Internal: CZelvansBVHLoader, the parse state of one BVH (motion capture)
// import; hosts import through the world. The hierarchy becomes the model's
// joints, the motion one animation with a key per frame in the tracks' frame
// arrays.
#pragma once

#include <cstddef>
#include <cstdint>

#include <zelvans/export.h>

class CZelvansModelAnimated;
class CZelvansJoint;

namespace zelvans {
struct BVHTextStream;
}

// Limits of the parse state.
constexpr unsigned BVH_MAX_OPEN_BRACES = 16;
constexpr unsigned BVH_MAX_CHANNEL_RECORDS = 128;
constexpr unsigned BVH_MAX_CHANNELS = 12;

// Keyword codes of GetKeyword.
enum BVHKeyword : std::int32_t {
    BVH_UNKNOWN = -1,
    BVH_HIERARCHY = 1,
    BVH_ROOT = 2,
    BVH_OFFSET = 3,
    BVH_CHANNELS = 4,
    BVH_JOINT = 5,
    BVH_MOTION = 6,
    BVH_FRAMES = 7,
    BVH_END = 8,
    BVH_FRAME = 9,
    BVH_XPOSITION = 11,
    BVH_YPOSITION = 12,
    BVH_ZPOSITION = 13,
    BVH_XROTATION = 14,
    BVH_YROTATION = 15,
    BVH_ZROTATION = 16,
    BVH_OPEN_BRACE = 20,
    BVH_CLOSE_BRACE = 21,
};

// One CHANNELS line of the hierarchy.
struct ChannelRecord {
    CZelvansJoint* joint;
    std::uint32_t numChannels;
    std::int32_t channels[BVH_MAX_CHANNELS];  // keyword codes, in listed order
};

class ZELVANS_API CZelvansBVHLoader {
public:
    CZelvansModelAnimated* model;  // the model being filled
    zelvans::BVHTextStream* file;  // the text being read; null outside Load
    std::int32_t lastScanResult;   // items read by the last token read, -1 at the end
    CZelvansJoint* jointStack[BVH_MAX_OPEN_BRACES];
    std::uint32_t stackDepth;
    ChannelRecord* channelRecords[BVH_MAX_CHANNEL_RECORDS];  // owned
    std::uint32_t numChannelRecords;

    CZelvansBVHLoader();
    ~CZelvansBVHLoader();
    CZelvansBVHLoader(const CZelvansBVHLoader&) = delete;
    CZelvansBVHLoader& operator=(const CZelvansBVHLoader&) = delete;

    // Reads a BVH file into `model` (replacing its joints; adding one
    // animation when loadMotion is nonzero). 0, 0x80004005 when the file cannot
    // be opened, 0xF0000000 when it breaks a limit of the parse state or of
    // the model (the model is then unchanged).
    unsigned long Load(const char* fileName, CZelvansModelAnimated* model, int loadMotion);
    // The same on text in memory.
    unsigned long Load(const std::uint8_t* data, std::size_t size, CZelvansModelAnimated* model,
                       int loadMotion);

    // Keyword code of a token, ignoring ASCII case; BVH_UNKNOWN otherwise.
    static std::int32_t GetKeyword(const char* token);

    bool HierarchyMode();
    bool MotionMode();
    // False when the record table is full or out of memory.
    bool AddChannelRecord(CZelvansJoint* joint, std::uint32_t numChannels);
    // False when BVH_MAX_OPEN_BRACES joints are already open.
    bool PushJoint(CZelvansJoint* joint);
    // Null when the stack is empty.
    CZelvansJoint* PopJoint();
};
