#include "formats.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <fstream>

#include <lib3ds/file.h>
#include <lib3ds/material.h>
#include <lib3ds/mesh.h>

#include "byte_writer.h"

namespace assetgen {
namespace {

std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* fmt, ...) {
    char buffer[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(buffer, sizeof buffer, fmt, args);
    va_end(args);
    return buffer;
}

}  // namespace

namespace {

// Angles (x, y, z) with Rz(z) · Ry(y) · Rx(x) = Rx(a.x) · Ry(a.y) · Rz(a.z),
// column vectors: the move's rotation as MilkShape composes a key.
Vec3 MilkShapeAngles(const Vec3& a) {
    const double cx = std::cos(a.x), sx = std::sin(a.x), cy = std::cos(a.y), sy = std::sin(a.y);
    const double cz = std::cos(a.z), sz = std::sin(a.z);
    // Rows of Rx · Ry · Rz that the angles are read from.
    const double r00 = cy * cz, r10 = cx * sz + sx * sy * cz, r20 = sx * sz - cx * sy * cz;
    const double r21 = sx * cz + cx * sy * sz, r22 = cx * cy;
    const double y = std::asin(std::fmax(-1.0, std::fmin(1.0, -r20)));
    return {static_cast<float>(std::atan2(r21, r22)), static_cast<float>(y),
            static_cast<float>(std::atan2(r10, r00))};
}

// The pose of one joint at time t, interpolated linearly between key poses as
// playback does.
Vec3 RotationAt(const Move& move, int joint, float t) {
    const auto& keys = move.keys;
    if (t <= keys.front().timeMs) return keys.front().rotations[joint];
    for (std::size_t i = 1; i < keys.size(); ++i) {
        if (t <= keys[i].timeMs) {
            float f = (t - keys[i - 1].timeMs) / (keys[i].timeMs - keys[i - 1].timeMs);
            const Vec3& a = keys[i - 1].rotations[joint];
            const Vec3& b = keys[i].rotations[joint];
            return {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f};
        }
    }
    return keys.back().rotations[joint];
}

}  // namespace

// Idle, punch and kick one after another with a frame of rest between them.
std::vector<FrameRange> MilkShapeRanges() {
    std::vector<FrameRange> ranges;
    int frame = 0;
    for (const char* name : {"idle", "punch", "kick"}) {
        const Move& m = MoveNamed(name);
        int frames = static_cast<int>(std::ceil(m.durationMs * kFramesPerSecond / 1000.0f));
        ranges.push_back({name, frame, frame + frames});
        frame += frames + 1;
    }
    return ranges;
}

int MilkShapeTotalFrames() {
    return MilkShapeRanges().back().lastFrame + 1;
}

Bytes MilkShapeFile(const std::vector<MaterialDef>& materials) {
    const HumanoidMesh mesh = BuildMesh();
    const auto& skeleton = Skeleton();
    ByteWriter out;
    // The id is exactly ten characters with no terminator.
    for (char c : std::string("MS3D000000")) out.U8(static_cast<std::uint8_t>(c));
    out.I32(4);

    out.U16(static_cast<std::uint16_t>(mesh.vertices.size()));
    for (const auto& v : mesh.vertices) {
        out.U8(0);
        out.F32(v.position.x);
        out.F32(v.position.y);
        out.F32(v.position.z);
        out.I8(static_cast<std::int8_t>(v.joint));
        out.U8(1);
    }

    out.U16(static_cast<std::uint16_t>(mesh.triangles.size()));
    for (const auto& t : mesh.triangles) {
        out.U16(0);
        for (int k = 0; k < 3; ++k) out.U16(static_cast<std::uint16_t>(t.v[k]));
        for (int k = 0; k < 3; ++k) {
            const auto& n = mesh.vertices[t.v[k]].normal;
            out.F32(n.x);
            out.F32(n.y);
            out.F32(n.z);
        }
        for (int k = 0; k < 3; ++k) out.F32(mesh.vertices[t.v[k]].s);
        // The file's t counts from the top row of the image: t = 1 - v.
        for (int k = 0; k < 3; ++k) out.F32(1.0f - mesh.vertices[t.v[k]].t);
        out.U8(1);
        out.U8(static_cast<std::uint8_t>(t.group));
    }

    out.U16(static_cast<std::uint16_t>(mesh.groups.size()));
    for (std::size_t g = 0; g < mesh.groups.size(); ++g) {
        std::vector<std::uint16_t> tris;
        for (std::size_t i = 0; i < mesh.triangles.size(); ++i)
            if (mesh.triangles[i].group == static_cast<int>(g)) tris.push_back(static_cast<std::uint16_t>(i));
        out.U8(0);
        out.FixedString(mesh.groups[g].name, 32);
        out.U16(static_cast<std::uint16_t>(tris.size()));
        for (auto i : tris) out.U16(i);
        out.I8(static_cast<std::int8_t>(mesh.groups[g].material));
    }

    out.U16(static_cast<std::uint16_t>(materials.size()));
    for (const auto& m : materials) {
        out.FixedString(m.name, 32);
        for (float f : m.ambient) out.F32(f);
        for (float f : m.diffuse) out.F32(f);
        for (float f : m.specular) out.F32(f);
        for (float f : m.emissive) out.F32(f);
        out.F32(m.shininess);
        out.F32(1.0f);  // transparency: opaque
        out.U8(0);
        out.FixedString(m.texture, 128);
        out.FixedString("", 128);
    }

    out.F32(kFramesPerSecond);
    out.F32(0.0f);
    out.I32(MilkShapeTotalFrames());

    // Rotation keys of every joint at every key pose of every move, placed at
    // the move's frame range. No position keys: every joint keeps its rest
    // translation, which the importer scales with the mesh. The rest pose is
    // unturned, so a key is the joint's whole rotation, in MilkShape's
    // Rz · Ry · Rx where the moves are written as Rx · Ry · Rz.
    // MilkShape interpolates its own angles, so besides the key poses every
    // frame gets a key: between them the motion stays the moves' own.
    struct TimedPose {
        float seconds;
        const Move* move;
        float moveMs;
    };
    std::vector<TimedPose> timeline;
    for (const auto& r : MilkShapeRanges()) {
        const Move& m = MoveNamed(r.move);
        std::vector<float> times;
        for (const auto& k : m.keys) times.push_back(k.timeMs);
        for (float ms = 0.0f; ms < m.durationMs; ms += 1000.0f / kFramesPerSecond) times.push_back(ms);
        std::sort(times.begin(), times.end());
        times.erase(
            std::unique(times.begin(), times.end(), [](float a, float b) { return std::fabs(a - b) < 0.5f; }),
            times.end());
        for (float ms : times) timeline.push_back({r.firstFrame / kFramesPerSecond + ms / 1000.0f, &m, ms});
    }
    out.U16(static_cast<std::uint16_t>(skeleton.size()));
    for (std::size_t j = 0; j < skeleton.size(); ++j) {
        out.U8(0);
        out.FixedString(skeleton[j].name, 32);
        out.FixedString(skeleton[j].parent >= 0 ? skeleton[skeleton[j].parent].name : "", 32);
        out.F32(0);
        out.F32(0);
        out.F32(0);
        out.F32(skeleton[j].offset.x);
        out.F32(skeleton[j].offset.y);
        out.F32(skeleton[j].offset.z);
        out.U16(static_cast<std::uint16_t>(timeline.size()));
        out.U16(0);
        for (const auto& tp : timeline) {
            const Vec3 r = MilkShapeAngles(RotationAt(*tp.move, static_cast<int>(j), tp.moveMs));
            out.F32(tp.seconds);
            out.F32(r.x);
            out.F32(r.y);
            out.F32(r.z);
        }
    }
    return out.Bytes();
}

Bytes AnimationFile(const Move& move) {
    const auto& skeleton = Skeleton();
    ByteWriter w;
    w.FixedString(move.name, 64);
    w.F32(kFramesPerSecond);
    w.F32(move.durationMs * kFramesPerSecond / 1000.0f);
    w.F32(move.durationMs);
    w.U8(static_cast<std::uint8_t>(skeleton.size()));
    w.Zeros(3);
    bool movesHips = false;
    for (const auto& k : move.keys) movesHips |= k.hips.x != 0 || k.hips.y != 0 || k.hips.z != 0;
    for (std::size_t j = 0; j < skeleton.size(); ++j) {
        // Only the root moves; every other joint turns.
        const bool positions = j == 0 && movesHips;
        w.U8(static_cast<std::uint8_t>(j));
        w.Zeros(3);
        w.U32(static_cast<std::uint32_t>(move.keys.size()));                  // rotation keys
        w.U32(positions ? static_cast<std::uint32_t>(move.keys.size()) : 0);  // position keys
        w.Zeros(24);
        // Position keys replace the joint's place relative to its parent.
        const Vec3 rest = skeleton[j].offset;
        for (const auto& k : move.keys) {
            if (!positions) break;
            w.F32(k.timeMs);
            w.F32(rest.x + k.hips.x);
            w.F32(rest.y + k.hips.y);
            w.F32(rest.z + k.hips.z);
        }
        for (const auto& k : move.keys) {
            w.F32(k.timeMs);
            w.F32(k.rotations[j].x);
            w.F32(k.rotations[j].y);
            w.F32(k.rotations[j].z);
        }
    }
    return w.Bytes();
}

namespace {

constexpr float kDegreesPerRadian = 57.29577951f;

bool HasChildren(int joint) {
    for (const auto& j : Skeleton())
        if (j.parent == joint) return true;
    return false;
}

void WriteBvhJoint(std::string& out, int joint, int depth) {
    const auto& s = Skeleton();
    const std::string pad(static_cast<std::size_t>(depth) * 2, ' ');
    const JointDef& j = s[joint];
    out += pad + (j.parent < 0 ? "ROOT " : "JOINT ") + j.name + "\n";
    out += pad + "{\n";
    out += pad + Format("  OFFSET %.4f %.4f %.4f\n", j.offset.x, j.offset.y, j.offset.z);
    // The moves turn by Rx · Ry · Rz: the channels list x first (outermost).
    if (j.parent < 0)
        out += pad + "  CHANNELS 6 Xposition Yposition Zposition Xrotation Yrotation Zrotation\n";
    else
        out += pad + "  CHANNELS 3 Xrotation Yrotation Zrotation\n";
    if (!HasChildren(joint)) {
        out +=
            pad + "  End Site\n" + pad + "  {\n" + pad + "    OFFSET 0.0000 -5.0000 0.0000\n" + pad + "  }\n";
    }
    for (std::size_t c = 0; c < s.size(); ++c)
        if (s[c].parent == joint) WriteBvhJoint(out, static_cast<int>(c), depth + 1);
    out += pad + "}\n";
}

// Joints in the order their CHANNELS lines appear: depth first, as written.
void ChannelOrder(int joint, std::vector<int>& order) {
    order.push_back(joint);
    for (std::size_t c = 0; c < Skeleton().size(); ++c)
        if (Skeleton()[c].parent == joint) ChannelOrder(static_cast<int>(c), order);
}

}  // namespace

std::string BvhText(const Move& move) {
    std::string out = "HIERARCHY\n";
    WriteBvhJoint(out, 0, 0);
    const float frameTime = 1.0f / kFramesPerSecond;
    const int frames = static_cast<int>(move.durationMs / 1000.0f / frameTime) + 1;
    out += "MOTION\n";
    out += Format("Frames: %d\n", frames);
    out += Format("Frame Time: %.7f\n", frameTime);
    std::vector<int> order;
    ChannelOrder(0, order);
    for (int f = 0; f < frames; ++f) {
        const float t = f * frameTime * 1000.0f;
        std::string line;
        for (int j : order) {
            const Vec3 r = RotationAt(move, j, t);
            if (Skeleton()[j].parent < 0) {
                const Vec3& o = Skeleton()[j].offset;
                line += Format("%.4f %.4f %.4f ", o.x, o.y, o.z);
            }
            line += Format("%.4f %.4f %.4f ", r.x * kDegreesPerRadian, r.y * kDegreesPerRadian,
                           r.z * kDegreesPerRadian);
        }
        line.back() = '\n';
        out += line;
    }
    return out;
}

namespace {

void BmpHeaders(ByteWriter& w, int width, int height, int bitsPerPixel, int paletteEntries,
                std::uint32_t imageSize) {
    const std::uint32_t offset = 14 + 40 + 4 * static_cast<std::uint32_t>(paletteEntries);
    w.U8('B');
    w.U8('M');
    w.U32(offset + imageSize);
    w.U32(0);
    w.U32(offset);
    w.U32(40);
    w.I32(width);
    w.I32(height);  // positive: bottom-up rows
    w.U16(1);
    w.U16(static_cast<std::uint16_t>(bitsPerPixel));
    w.U32(0);  // uncompressed
    w.U32(imageSize);
    w.I32(2835);
    w.I32(2835);
    w.U32(static_cast<std::uint32_t>(paletteEntries));
    w.U32(0);
}

}  // namespace

Bytes Bmp24(int width, int height, const std::function<Rgb(int, int)>& pixel) {
    const int stride = (width * 3 + 3) & ~3;
    ByteWriter w;
    BmpHeaders(w, width, height, 24, 0, static_cast<std::uint32_t>(stride * height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Rgb c = pixel(x, y);
            w.U8(c.b);
            w.U8(c.g);
            w.U8(c.r);
        }
        w.Zeros(static_cast<std::size_t>(stride - width * 3));
    }
    return w.Bytes();
}

Bytes Bmp8(int width, int height, const std::vector<Rgb>& palette,
           const std::function<std::uint8_t(int, int)>& index) {
    const int stride = (width + 3) & ~3;
    ByteWriter w;
    BmpHeaders(w, width, height, 8, static_cast<int>(palette.size()),
               static_cast<std::uint32_t>(stride * height));
    for (const auto& c : palette) {
        w.U8(c.b);
        w.U8(c.g);
        w.U8(c.r);
        w.U8(0);
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) w.U8(index(x, y));
        w.Zeros(static_cast<std::size_t>(stride - width));
    }
    return w.Bytes();
}

std::string LightText(const LightDef& l) {
    std::string out;
    out += "Name " + l.name + "\n";
    out += Format("Type %d\n", l.type);
    out += "UserValue 0\n";
    auto four = [&](const char* label, const float* v) {
        out += Format("%s %f %f %f %f\n", label, v[0], v[1], v[2], v[3]);
    };
    four("Ambient", l.ambient);
    four("Diffuse", l.diffuse);
    four("Specular", l.specular);
    if (l.type == 1) return out;
    four("Position", l.position);
    if (l.type == 2) return out;
    out += Format("ConstantAttenuation %f\n", l.constant);
    out += Format("LinearAttenuation %f\n", l.linear);
    out += Format("QuadraticAttenuation %f\n", l.quadratic);
    return out;
}

// A short, hot burst: white-yellow sparks turning orange and fading, thrown
// in every direction and falling.
std::string SparkSettingsText() {
    struct Item {
        const char* key;
        float value;
    };
    const Item items[] = {
        {"ColorRedStart", 1.0f},    {"ColorRedEnd", 1.0f},       {"ColorRedVariation", 0.0f},
        {"ColorGreenStart", 0.75f}, {"ColorGreenEnd", 0.25f},    {"ColorGreenVariation", 0.15f},
        {"ColorBlueStart", 0.2f},   {"ColorBlueEnd", 0.0f},      {"ColorBlueVariation", 0.1f},
        {"AlphaStart", 1.0f},       {"AlphaEnd", 0.0f},          {"AlphaVariation", 0.0f},
        {"SizeStart", 0.35f},       {"SizeEnd", 0.1f},           {"SizeVariation", 0.15f},
        {"SpeedStart", 9.0f},       {"SpeedVariation", 3.0f},    {"LifeStart", 0.5f},
        {"LifeVariation", 0.3f},    {"GravityXStart", 0.0f},     {"GravityXEnd", 0.0f},
        {"GravityYStart", -0.3f},   {"GravityYEnd", -0.5f},      {"GravityZStart", 0.0f},
        {"GravityZEnd", 0.0f},      {"GravityVariation", 0.05f},
    };
    std::string out;
    for (const auto& it : items) out += Format("%s%s %f\n", it.key, " ", it.value);
    out += Format("ParticlesPerSec%s %i\n", " ", 600);
    return out;
}

namespace {

struct FsmStateDef {
    int x, y;
    const char* name;
    const char* animation;
    float length;
    int moveType;
    float forward, up;  // translation over the move
    const char* attackingJoint;
    float startup, active, recovery;  // percentages of the move
    int attackArea;
    float damage;
    float minDistance;
    float pushback;
    int stun;
    int stance;
    int blocking;
    int flags;
};

struct FsmLineDef {
    const char* from;
    const char* to;
    int joystick, button;
    float active, blend;
    const char* motion = nullptr;  // its notation; the joystick is then its last direction
    int landing = -1;              // >= 0: a landing line with this landing recovery
};

// A box on a joint of the demo skeleton (docs/formats.md, HurtBox / HitBox):
// size, then the offset of its base centre in the joint's space. Joints hang
// their bone below them (-y) in the rest pose, and the fighter faces +z.
struct FsmBoxDef {
    const char* joint;
    float width, height, depth;
    float x, y, z;
};

// The body, limb by limb, as the mesh has it, so that a touch looks like one.
constexpr FsmBoxDef kHurtBoxes[] = {
    {"hips", 30, 16, 18, 0, -11, 0},     {"spine", 26, 21, 16, 0, -5, 0},
    {"chest", 32, 20, 18, 0, 1, 0},      {"head", 18, 23, 19, 0, 0, 0},
    {"l_upperarm", 9, 28, 9, 0, -28, 0}, {"r_upperarm", 9, 28, 9, 0, -28, 0},
    {"l_forearm", 7, 24, 7, 0, -24, 0},  {"r_forearm", 7, 24, 7, 0, -24, 0},
    {"l_hand", 8, 10, 8, 0, -10, 0},     {"r_hand", 8, 10, 8, 0, -10, 0},
    {"l_thigh", 14, 41, 14, 0, -41, 0},  {"r_thigh", 14, 41, 14, 0, -41, 0},
    {"l_shin", 10, 41, 10, 0, -41, 0},   {"r_shin", 10, 41, 10, 0, -41, 0},
    {"l_foot", 9, 9, 17, 0, -8, 3.5f},   {"r_foot", 9, 9, 17, 0, -8, 3.5f},
};

// What a punch and a kick hit with: the fist or foot, a little larger than
// its hurt box, and the forearm or shin for a touch at close range.
constexpr FsmBoxDef kPunchBoxes[2] = {{"r_hand", 12, 14, 12, 0, -13, 0}, {"r_forearm", 9, 25, 9, 0, -25, 0}};
constexpr FsmBoxDef kKickBoxes[2] = {{"r_foot", 12, 11, 22, 0, -9, 4}, {"r_shin", 12, 41, 12, 0, -41, 0}};

std::string BoxLine(const char* key, const FsmBoxDef& b) {
    return Format("%s %s %f %f %f %f %f %f\n", key, b.joint, b.width, b.height, b.depth, b.x, b.y, b.z);
}

// Frame data the state record has no field for: the Rules section.
struct FsmAttackRules {
    const char* name;
    int hitstun, blockstun, hitstop;
    float pushbackHit, pushbackBlock;
};

constexpr int kN = 0, kU = 1, kD = 2, kF = 4, kB = 8;
constexpr int kLP = 16, kRP = 32, kLK = 64, kRK = 128;

}  // namespace

std::string MoveGraphText() {
    const auto& skeleton = Skeleton();
    // Lengths in ms; at 60 frames a second a light punch starts in 5 frames
    // and a heavy kick in 19. Light attacks are safe on block, heavy ones not.
    const FsmStateDef states[] = {
        {40, 260, "Idle", "idle.zva", 1300, 0, 0, 0, "", 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1},
        {320, 40, "Punch", "punch.zva", 400, 1, 4, 0, "r_hand", 20, 20, 60, 1, 5, 95, 8, 0, 0, 0, 0},
        {320, 460, "Kick", "kick.zva", 600, 1, 4, 0, "r_foot", 25, 20, 55, 2, 7, 105, 10, 0, 0, 0, 0},
        {760, 160, "Hit", "hit.zva", 600, 2, 0, 0, "", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {40, 560, "Block", "block.zva", 400, 3, 0, 0, "", 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0},
        {40, 40, "WalkForward", "walk_forward.zva", 400, 0, 22, 0, "", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {180, 560, "WalkBack", "walk_back.zva", 400, 0, -18, 0, "", 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0},
        {180, 720, "Crouch", "crouch.zva", 300, 0, 0, 0, "", 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 0},
        {40, 720, "CrouchBlock", "crouch_block.zva", 400, 3, 0, 0, "", 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 0},
        {560, 40, "HeavyPunch", "heavy_punch.zva", 700, 1, 10, 0, "r_hand", 30, 15, 55, 1, 12, 100, 20, 2, 0,
         0,   0},
        {560, 460, "HeavyKick", "heavy_kick.zva", 900, 1, 6, 0, "r_foot", 35, 15, 50, 2, 16, 110, 26, 1, 0,
         0,   0},
        {460, 720, "LowKick", "low_kick.zva", 550, 1, 0, 0, "r_foot", 25, 20, 55, 3, 6, 100, 8, 0, 1, 0, 0},
        {560, 300, "StepKick", "kick.zva", 800, 1, 45, 0, "r_foot", 35, 20, 45, 2, 10, 150, 18, 0, 0, 0, 0},
        {760, 720, "CrouchHit", "crouch_hit.zva", 500, 2, 0, 0, "", 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0},
        {760, 320, "Knockdown", "knockdown.zva", 900, 2, -20, 0, "", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {760, 480, "GetUp", "get_up.zva", 700, 0, 0, 0, "", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {900, 40, "Victory", "victory.zva", 1200, 0, 0, 0, "", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {760, 40, "RushPunch", "rush_punch.zva", 800, 1, 70, 0, "r_hand", 30, 15, 55, 2, 14, 180, 24, 0, 0,
         0,   0},
        {40, 400, "Dash", "dash.zva", 300, 0, 70, 0, "", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {180, 400, "BackDash", "walk_back.zva", 300, 0, -55, 0, "", 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0},
        // The jumps: their arcs are in the Rules section; the jump kick is Mid,
        // so a standing guard blocks it and a crouching one does not.
        {40, 880, "Jump", "jump.zva", 667, 0, 0, 0, "", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {180, 880, "JumpForward", "jump.zva", 667, 0, 0, 0, "", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {320, 880, "JumpBack", "jump.zva", 667, 0, 0, 0, "", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {460, 880, "JumpKick", "jump_kick.zva", 550, 1, 0, 0, "r_foot", 10, 50, 40, 2, 14, 0, 12, 0, 0, 0, 0},
        {600, 880, "JumpLand", "jump_land.zva", 200, 0, 0, 0, "", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        // The uppercut launches; the dragon punch rises off the floor on its
        // own arc, unhittable in its startup, and knocks down.
        {740, 880, "Uppercut", "uppercut.zva", 600, 1, 6, 0, "r_hand", 30, 20, 50, 2, 12, 70, 10, 0, 0, 0, 0},
        {880,
         880,
         "DragonPunch",
         "dragon_punch.zva",
         800,
         1,
         20,
         45,
         "r_hand",
         18,
         32,
         50,
         2,
         16,
         90,
         20,
         0,
         0,
         0,
         0},
        {1020, 880, "AirHit", "air_hit.zva", 500, 2, 0, 0, "", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {900, 600, "Throw", "throw.zva", 1000, 1, 0, 0, "r_hand", 8, 7, 85, 2, 15, 60, 0, 0, 0, 0, 0},
        {900, 720, "Thrown", "thrown.zva", 900, 2, 0, 0, "", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    // Lines: from the standing moves the player can start anything; a walk
    // or crouch continues while its direction is held (the window opens near
    // the end of the step) and falls back to where it came from otherwise.
    std::vector<FsmLineDef> lines;
    for (const char* from : {"Idle", "WalkForward", "WalkBack"}) {
        const bool idle = std::string(from) == "Idle";
        // LP+LK pressed together: the throw (two buttons beat the jab's one).
        lines.push_back({from, "Throw", kN, kLP | kLK, 100, 60});
        lines.push_back({from, "Punch", kN, kLP, 100, 60});
        lines.push_back({from, "HeavyPunch", kN, kRP, 100, 80});
        lines.push_back({from, "Kick", kN, kLK, 100, 80});
        lines.push_back({from, "StepKick", kF, kRK, 100, 80});
        lines.push_back({from, "HeavyKick", kN, kRK, 100, 80});
        lines.push_back({from, "WalkForward", kF, 0, idle ? 100.0f : 25.0f, 80});
        lines.push_back({from, "WalkBack", kB, 0, idle ? 100.0f : 25.0f, 80});
        lines.push_back({from, "Crouch", kD, 0, 100, 80});
        lines.push_back({from, "Crouch", kD | kB, 0, 100, 80});
        lines.push_back({from, "Jump", kU, 0, 100, 60});
        lines.push_back({from, "JumpForward", kU | kF, 0, 100, 60});
        lines.push_back({from, "JumpBack", kU | kB, 0, 100, 60});
        lines.push_back({from, "Uppercut", kD, kRP, 100, 60});
        lines.push_back({from, "DragonPunch", kD | kF, kRP, 100, 60, "623"});
        if (!idle) lines.push_back({from, "Idle", kN, 0, 100, 100});
        // The special from its motion, and the dashes from double taps.
        lines.push_back({from, "RushPunch", kF, kLP, 100, 60, "236"});
        lines.push_back({from, "Dash", kF, 0, 100, 60, "66"});
        lines.push_back({from, "BackDash", kB, 0, 100, 60, "44"});
    }
    lines.push_back({"Crouch", "RushPunch", kF, kLP, 100, 60, "236"});
    lines.push_back({"Crouch", "DragonPunch", kD | kF, kRP, 100, 60, "623"});
    for (int joystick : {kD, kD | kB, kD | kF})
        lines.push_back({"Crouch", "Uppercut", joystick, kRP, 100, 60});
    // In the air: the jump kick from any jump; landing lines (their landing
    // recovery in the Rules section) into the landing.
    for (const char* jump : {"Jump", "JumpForward", "JumpBack"}) {
        lines.push_back({jump, "JumpKick", kN, kLK, 100, 40});
        lines.push_back({jump, "JumpKick", kN, kRK, 100, 40});
        lines.push_back({jump, "JumpLand", kN, 0, 100, 40, nullptr, 3});
    }
    lines.push_back({"JumpKick", "JumpLand", kN, 0, 100, 40, nullptr, 8});
    for (const char* move : {"JumpLand", "Uppercut", "DragonPunch"})
        lines.push_back({move, "Idle", kN, 0, 100, 100});
    for (const char* dash : {"RushPunch", "Dash", "BackDash"})
        lines.push_back({dash, "Idle", kN, 0, 100, 120});
    // Down + LK from standing is the low kick too, not the standing kick's fallback.
    for (const char* from : {"Idle", "WalkForward", "WalkBack"})
        for (int joystick : {kD, kD | kB, kD | kF})
            lines.push_back({from, "LowKick", joystick, kLK, 100, 60});
    for (int joystick : {kD, kD | kB, kD | kF}) {
        lines.push_back({"Crouch", "LowKick", joystick, kLK, 100, 60});
        lines.push_back({"Crouch", "Crouch", joystick, 0, 30, 0});
    }
    lines.push_back({"Crouch", "Idle", kN, 0, 100, 100});
    // The two-hit combo: a heavy punch cancels the jab's recovery.
    lines.push_back({"Punch", "HeavyPunch", kN, kRP, 65, 60});
    for (const char* attack : {"Punch", "Kick", "HeavyPunch", "HeavyKick", "StepKick"})
        lines.push_back({attack, "Idle", kN, 0, 100, 120});
    lines.push_back({"LowKick", "Crouch", kN, 0, 100, 100});
    lines.push_back({"Block", "Idle", kN, 0, 100, 100});
    lines.push_back({"CrouchBlock", "Crouch", kN, 0, 100, 100});
    lines.push_back({"CrouchHit", "Crouch", kN, 0, 100, 120});
    lines.push_back({"Knockdown", "GetUp", kN, 0, 100, 60});
    lines.push_back({"GetUp", "Idle", kN, 0, 100, 120});
    lines.push_back({"Victory", "Idle", kN, 0, 100, 200});
    // Thrown ends on the back, where the get-up starts.
    lines.push_back({"Throw", "Idle", kN, 0, 100, 120});
    lines.push_back({"Thrown", "GetUp", kN, 0, 100, 60});
    // Back to Idle through the shortcut box below Hit.
    lines.push_back({"Hit", "Idle", kN, 0, 100, 200});

    auto centre = [&](const char* name) {
        for (const auto& st : states)
            if (std::string(st.name) == name) return std::make_pair(st.x + 50, st.y + 50);
        return std::make_pair(0, 0);
    };
    std::string out;
    out += "StateBoxSize 100\n";
    out += Format("NumJoints %d\n", static_cast<int>(skeleton.size()));
    out += Format("NumStates %d\n", static_cast<int>(sizeof states / sizeof states[0]));
    out += Format("NumTransitions %d\n", static_cast<int>(lines.size()));
    out += "NumShortcuts 1\n";
    for (const auto& j : skeleton) out += "Joint: " + j.name + "\n";
    for (const auto& s : states) {
        const bool attack = s.moveType == 1;
        const int joint = attack ? JointIndex(s.attackingJoint) : 0;
        out += Format("State %d %d\n{\n", s.x, s.y);
        out += Format("\tName %s\n", s.name);
        out += Format("\tAnimationFileName %s\n", s.animation);
        out += Format("\tAnimationLength %f\n", s.length);
        out += Format("\tType %d\n", s.moveType);
        out += Format("\tTranslation %f %f %f\n", s.forward, 0.0f, s.up);
        out += Format("\tTranslationForwardType %d\n", attack ? 1 : 0);
        out += Format("\tRotation %f\n", 0.0f);
        out += Format("\tStartupPercentage %f\n", s.startup);
        out += Format("\tAttackPercentage %f\n", s.active);
        out += Format("\tRecoveryPercentage %f\n", s.recovery);
        out += Format("\tStartingTransitionPercentage %f\n", 10.0f);
        out += Format("\tEndingTransitionPercentage %f\n", 100.0f);
        out += Format("\tAttackingJoint %d\n", joint);
        out += Format("\tAttackArea %d\n", s.attackArea);
        out += Format("\tAttackDamage %f\n", s.damage);
        out += Format("\tMinAttackDistance %f\n", s.minDistance);
        out += Format("\tPushbackSide %f\n", s.pushback);
        out += Format("\tStunCapability %d\n", s.stun);
        out += Format("\tStance %d\n", s.stance);
        out += Format("\tBlockingCapability %d\n", s.blocking);
        out += Format("\tFlags %d\n", s.flags);
        out += "}\n";
    }
    out += "Shortcut 880 160\n{\n\tShortcutTo Idle\n}\n";
    for (const auto& l : lines) {
        // A straight line between the two boxes; one to itself loops out to the right.
        const auto a = centre(l.from), b = centre(l.to);
        const bool hitToIdle = std::string(l.from) == "Hit" && std::string(l.to) == "Idle";
        const auto end = hitToIdle ? std::make_pair(880, 160) : b;
        out += "Transition\n{\n";
        if (a == b)
            out += Format("\tSegments 3 %d %d %d %d %d %d \n", a.first + 50, a.second, a.first + 90,
                          a.second - 30, a.first + 50, a.second - 20);
        else
            out += Format("\tSegments 2 %d %d %d %d \n", a.first, a.second, end.first, end.second);
        out += Format("\tStateFrom %s\n", l.from);
        out += Format("\tStateTo %s\n", l.to);
        out += Format("\tJoyStickCommand %d\n", l.joystick);
        out += Format("\tButtonCommand %d\n", l.button);
        out += Format("\tActiveTimePercentage %f\n", l.active);
        out += Format("\tBlendingLength %f\n", l.blend);
        out += "}\n";
    }
    // Frame advantage (hit / block): jab +3 / -1, kick +2 / -4, heavy punch
    // +5 / -6, heavy kick knockdown / -10, low kick +1 / -5, step kick +2 / -8.
    const FsmAttackRules rules[] = {
        {"Punch", 22, 18, 6, 10.0f, 14.0f},       {"Kick", 29, 23, 8, 14.0f, 18.0f},
        {"HeavyPunch", 34, 23, 10, 22.0f, 24.0f}, {"HeavyKick", 38, 25, 12, 30.0f, 30.0f},
        {"LowKick", 25, 19, 6, 10.0f, 14.0f},     {"StepKick", 33, 23, 10, 20.0f, 24.0f},
        {"RushPunch", 36, 18, 10, 28.0f, 30.0f},  {"JumpKick", 24, 18, 8, 12.0f, 16.0f},
        {"Uppercut", 30, 20, 10, 6.0f, 20.0f},    {"DragonPunch", 30, 22, 12, 10.0f, 30.0f},
    };
    out += "Rules\n{\n";
    out += Format("\tPushWidth %f\n", 40.0f);
    out += Format("\tDamageScaling 6 %f %f %f %f %f %f\n", 100.0f, 100.0f, 80.0f, 70.0f, 60.0f, 50.0f);
    out += Format("\tScalingFloor %f\n", 30.0f);
    out += "\tStunDecay 3\n";
    out += "\tJuggleLimit 3\n";
    out += "\tThrowEscapeFrames 8\n";
    for (const auto& b : kHurtBoxes) out += BoxLine("\tHurtBox", b);
    for (const auto& r : rules) {
        const bool kick = std::string(r.name).find("Kick") != std::string::npos;
        out += Format("\tState %s\n\t{\n", r.name);
        for (const FsmBoxDef *b = kick ? kKickBoxes : kPunchBoxes, *end = b + 2; b != end; ++b)
            out += BoxLine("\t\tHitBox", *b);
        out +=
            Format("\t\tHitstun %d\n\t\tBlockstun %d\n\t\tHitstop %d\n", r.hitstun, r.blockstun, r.hitstop);
        out += Format("\t\tPushbackHit %f\n\t\tPushbackBlock %f\n", r.pushbackHit, r.pushbackBlock);
        if (std::string(r.name) == "HeavyKick" || std::string(r.name) == "DragonPunch")
            out += "\t\tKnocksDown 1\n";
        // The uppercut launches the defender 80 up, on an arc of 56 frames: time
        // for a dragon punch to juggle it.
        if (std::string(r.name) == "Uppercut") out += Format("\t\tLaunch %f 56\n", 80.0f);
        // The dragon punch cannot be hit through its startup (frames 0 to 8) and
        // its first four active frames, so it beats a jump kick that is already out.
        if (std::string(r.name) == "DragonPunch") out += "\t\tInvincible 0 12\n";
        const bool special = std::string(r.name) == "RushPunch" || std::string(r.name) == "DragonPunch";
        out += special ? "\t\tClass Special\n" : "\t\tClass Normal\n";
        // The jab and the low kick cancel into the rushing punch on hit and
        // block, from their first active frame on while the rush still lands
        // inside their hitstun (the rush is active from its frame 15).
        if (std::string(r.name) == "Punch") out += "\t\tCancel RushPunch Hit+Block 5 11\n";
        if (std::string(r.name) == "LowKick") out += "\t\tCancel RushPunch Hit+Block 9 17\n";
        out += "\t}\n";
    }
    // Jumps: 65 high, up, forward or back, landing on their 40th frame.
    out += Format("\tState Jump\n\t{\n\t\tJump %f %f 40\n\t}\n", 65.0f, 0.0f);
    out += Format("\tState JumpForward\n\t{\n\t\tJump %f %f 40\n\t}\n", 65.0f, 130.0f);
    out += Format("\tState JumpBack\n\t{\n\t\tJump %f %f 40\n\t}\n", 65.0f, -110.0f);
    out += "\tState AirHit\n\t{\n\t\tJuggle 1\n\t}\n";
    // The heavy kick knocks down; the fighter gets up unhittable (700 ms: frames 0 to 41).
    out += "\tState Knockdown\n\t{\n\t\tKnockdown 1\n\t}\n";
    out += "\tState GetUp\n\t{\n\t\tInvincible 0 41\n\t}\n";
    // The throw takes a grounded opponent within 60 units on frames 5 to 9 and
    // slams it on frame 31, when the arms come down.
    out += "\tState Throw\n\t{\n\t\tThrowDamageFrame 31\n\t\tThrow 60.000000\n\t\tThrowVictim Thrown\n\t}\n";
    // Motions, by the line's place among the transitions (from 1).
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].motion != nullptr)
            out += Format("\tTransition %d\n\t{\n\t\tMotion %s\n\t}\n", static_cast<int>(i + 1),
                          lines[i].motion);
        else if (lines[i].landing >= 0)
            out += Format("\tTransition %d\n\t{\n\t\tLanding %d\n\t}\n", static_cast<int>(i + 1),
                          lines[i].landing);
    out += "}\n";
    return out;
}

namespace {

// A box mesh of the prop in 3D Studio's Z-up axes.
void AddPropBox(Lib3dsFile* file, const char* name, const char* material, float x0, float y0, float z0,
                float x1, float y1, float z1) {
    Lib3dsMesh* mesh = lib3ds_mesh_new(name);
    lib3ds_mesh_new_point_list(mesh, 8);
    for (int i = 0; i < 8; ++i) {
        mesh->pointL[i].pos[0] = (i & 1) ? x1 : x0;
        mesh->pointL[i].pos[1] = (i & 2) ? y1 : y0;
        mesh->pointL[i].pos[2] = (i & 4) ? z1 : z0;
    }
    // Counter-clockwise from outside.
    const int faces[12][3] = {{0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}, {0, 1, 5}, {0, 5, 4},
                              {2, 6, 7}, {2, 7, 3}, {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};
    lib3ds_mesh_new_face_list(mesh, 12);
    for (int f = 0; f < 12; ++f) {
        for (int k = 0; k < 3; ++k) mesh->faceL[f].points[k] = static_cast<Lib3dsWord>(faces[f][k]);
        std::snprintf(mesh->faceL[f].material, sizeof mesh->faceL[f].material, "%s", material);
        mesh->faceL[f].smoothing = 1;
    }
    lib3ds_file_insert_mesh(file, mesh);
}

void AddPropMaterial(Lib3dsFile* file, const char* name, float r, float g, float b) {
    Lib3dsMaterial* m = lib3ds_material_new();
    std::snprintf(m->name, sizeof m->name, "%s", name);
    const float c[3] = {r, g, b};
    for (int i = 0; i < 3; ++i) {
        m->ambient[i] = c[i] * 0.4f;
        m->diffuse[i] = c[i];
        m->specular[i] = 0.2f;
    }
    m->ambient[3] = m->diffuse[3] = m->specular[3] = 1.0f;
    m->shininess = 0.1f;
    lib3ds_file_insert_material(file, m);
}

}  // namespace

// A lantern post: a stone base, a wooden pole and a glowing lamp box.
bool WriteStageProp(const std::string& path) {
    Lib3dsFile* file = lib3ds_file_new();
    if (!file) return false;
    AddPropMaterial(file, "stone", 0.55f, 0.55f, 0.5f);
    AddPropMaterial(file, "wood", 0.45f, 0.28f, 0.12f);
    AddPropMaterial(file, "lamp", 1.0f, 0.85f, 0.4f);
    AddPropBox(file, "base", "stone", -1.5f, -1.5f, 0.0f, 1.5f, 1.5f, 1.0f);
    AddPropBox(file, "pole", "wood", -0.4f, -0.4f, 1.0f, 0.4f, 0.4f, 11.0f);
    AddPropBox(file, "lamp", "lamp", -1.0f, -1.0f, 11.0f, 1.0f, 1.0f, 13.0f);
    const bool ok = lib3ds_file_save(file, path.c_str()) != 0;
    lib3ds_file_free(file);
    return ok;
}

bool WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) return false;
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(f);
}

bool WriteFile(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::trunc);
    if (!f) return false;
    f << text;
    return static_cast<bool>(f);
}

}  // namespace assetgen
