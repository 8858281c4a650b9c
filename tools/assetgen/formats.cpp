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
    return {static_cast<float>(std::atan2(r21, r22)), static_cast<float>(y), static_cast<float>(std::atan2(r10, r00))};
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

int MilkShapeTotalFrames() { return MilkShapeRanges().back().lastFrame + 1; }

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
        times.erase(std::unique(times.begin(), times.end(), [](float a, float b) { return std::fabs(a - b) < 0.5f; }),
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
    for (std::size_t j = 0; j < skeleton.size(); ++j) {
        w.U8(static_cast<std::uint8_t>(j));
        w.Zeros(3);
        w.U32(static_cast<std::uint32_t>(move.keys.size()));  // rotation keys
        w.U32(0);                                              // position keys
        w.Zeros(24);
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
        out += pad + "  End Site\n" + pad + "  {\n" + pad + "    OFFSET 0.0000 -5.0000 0.0000\n" + pad + "  }\n";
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
    BmpHeaders(w, width, height, 8, static_cast<int>(palette.size()), static_cast<std::uint32_t>(stride * height));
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
        {"ColorRedStart", 1.0f},   {"ColorRedEnd", 1.0f},       {"ColorRedVariation", 0.0f},
        {"ColorGreenStart", 0.75f}, {"ColorGreenEnd", 0.25f},    {"ColorGreenVariation", 0.15f},
        {"ColorBlueStart", 0.2f},  {"ColorBlueEnd", 0.0f},      {"ColorBlueVariation", 0.1f},
        {"AlphaStart", 1.0f},      {"AlphaEnd", 0.0f},          {"AlphaVariation", 0.0f},
        {"SizeStart", 0.35f},      {"SizeEnd", 0.1f},           {"SizeVariation", 0.15f},
        {"SpeedStart", 9.0f},      {"SpeedVariation", 3.0f},    {"LifeStart", 0.5f},
        {"LifeVariation", 0.3f},   {"GravityXStart", 0.0f},     {"GravityXEnd", 0.0f},
        {"GravityYStart", -0.3f},  {"GravityYEnd", -0.5f},      {"GravityZStart", 0.0f},
        {"GravityZEnd", 0.0f},     {"GravityVariation", 0.05f},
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
    float forward;
    int attackingJoint;
    int attackArea;
    float damage;
    float minDistance;
    int blocking;
    int flags;
};

}  // namespace

std::string MoveGraphText() {
    const auto& skeleton = Skeleton();
    const int rHand = JointIndex("r_hand");
    const int rFoot = JointIndex("r_foot");
    const FsmStateDef states[] = {
        {40, 200, "Idle", "idle.zva", 1300, 0, 0, 0, 0, 0, 0, 1, 1},
        {300, 60, "Punch", "punch.zva", 650, 1, 0.5f, rHand, 1, 8, 0.8f, 0, 0},
        {300, 340, "Kick", "kick.zva", 1000, 1, 0.3f, rFoot, 2, 12, 1.0f, 0, 0},
        {560, 200, "Hit", "hit.zva", 600, 2, -0.4f, 0, 0, 0, 0, 0, 0},
        {40, 400, "Block", "block.zva", 400, 3, -0.2f, 0, 0, 0, 0, 1, 0},
    };
    struct Line {
        std::vector<std::pair<int, int>> points;
        const char* from;
        const char* to;
        int joystick, button;
        float active, blend;
    };
    const Line lines[] = {
        {{{140, 230}, {300, 100}}, "Idle", "Punch", 0, 16, 100, 120},
        {{{140, 270}, {300, 380}}, "Idle", "Kick", 0, 64, 100, 150},
        {{{300, 120}, {160, 250}}, "Punch", "Idle", 0, 0, 100, 150},
        {{{300, 360}, {220, 330}, {160, 290}}, "Kick", "Idle", 0, 0, 100, 180},
        // Holding back guards.
        {{{90, 300}, {90, 400}}, "Idle", "Block", 8, 0, 100, 80},
        // Back to Idle through the shortcut box below Hit.
        {{{600, 300}, {600, 430}}, "Hit", "Idle", 0, 0, 100, 200},
    };
    std::string out;
    out += "StateBoxSize 100\n";
    out += Format("NumJoints %d\n", static_cast<int>(skeleton.size()));
    out += Format("NumStates %d\n", static_cast<int>(sizeof states / sizeof states[0]));
    out += Format("NumTransitions %d\n", static_cast<int>(sizeof lines / sizeof lines[0]));
    out += "NumShortcuts 1\n";
    for (const auto& j : skeleton) out += "Joint: " + j.name + "\n";
    for (const auto& s : states) {
        out += Format("State %d %d\n{\n", s.x, s.y);
        out += Format("\tName %s\n", s.name);
        out += Format("\tAnimationFileName %s\n", s.animation);
        out += Format("\tAnimationLength %f\n", s.length);
        out += Format("\tType %d\n", s.moveType);
        out += Format("\tTranslation %f %f %f\n", s.forward, 0.0f, 0.0f);
        out += Format("\tTranslationForwardType %d\n", s.moveType == 1 ? 1 : 0);
        out += Format("\tRotation %f\n", 0.0f);
        out += Format("\tStartupPercentage %f\n", s.moveType == 1 ? 30.0f : 0.0f);
        out += Format("\tAttackPercentage %f\n", s.moveType == 1 ? 30.0f : 0.0f);
        out += Format("\tRecoveryPercentage %f\n", s.moveType == 1 ? 40.0f : 0.0f);
        out += Format("\tStartingTransitionPercentage %f\n", 10.0f);
        out += Format("\tEndingTransitionPercentage %f\n", 90.0f);
        out += Format("\tAttackingJoint %d\n", s.attackingJoint);
        out += Format("\tAttackArea %d\n", s.attackArea);
        out += Format("\tAttackDamage %f\n", s.damage);
        out += Format("\tMinAttackDistance %f\n", s.minDistance);
        out += Format("\tPushbackSide %f\n", 0.0f);
        out += Format("\tStunCapability %d\n", 0);
        out += Format("\tStance %d\n", 0);
        out += Format("\tBlockingCapability %d\n", s.blocking);
        out += Format("\tFlags %d\n", s.flags);
        out += "}\n";
    }
    out += "Shortcut 560 400\n{\n\tShortcutTo Idle\n}\n";
    for (const auto& l : lines) {
        out += "Transition\n{\n";
        out += Format("\tSegments %d ", static_cast<int>(l.points.size()));
        for (const auto& p : l.points) out += Format("%d %d ", p.first, p.second);
        out += "\n";
        out += Format("\tStateFrom %s\n", l.from);
        out += Format("\tStateTo %s\n", l.to);
        out += Format("\tJoyStickCommand %d\n", l.joystick);
        out += Format("\tButtonCommand %d\n", l.button);
        out += Format("\tActiveTimePercentage %f\n", l.active);
        out += Format("\tBlendingLength %f\n", l.blend);
        out += "}\n";
    }
    return out;
}

namespace {

// A box mesh of the prop in 3D Studio's Z-up axes.
void AddPropBox(Lib3dsFile* file, const char* name, const char* material, float x0, float y0, float z0, float x1,
                float y1, float z1) {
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
