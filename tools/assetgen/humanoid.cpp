/*
 * Builds the demo humanoid: a 21-joint skeleton, a mesh of tapered boxes skinned to those joints,
 * and a library of keyframed moves. Skeleton() and Moves() build their data once, on first call,
 * and everything else reads them: JointIndex and RestPosition walk the skeleton list, AddBox tags
 * every vertex with a joint index, and Pose sizes its rotation list by the skeleton. Each move key
 * is a full set of joint rotations made by laying a few per-key overrides over the shared guard
 * stance, sometimes with an offset that moves the whole body. No call order is needed, since the
 * statics build themselves when first read.
 */
#include "humanoid.h"

#include <cmath>
#include <map>

namespace assetgen {
namespace {

// Each joint is a name, a parent index and an offset from that parent; parents always come earlier
// in the list, so every chain ends at hips with parent -1. The order gives hips 0, spine 1, chest
// 2, neck 3, head 4, arms 5 to 12 and legs 13 to 20.
std::vector<JointDef> MakeSkeleton() {
    std::vector<JointDef> j = {
        {"hips", -1, {0, 95, 0}}, {"spine", 0, {0, 10, 0}}, {"chest", 1, {0, 20, 0}},
        {"neck", 2, {0, 21, 0}},  {"head", 3, {0, 7, 0}},
    };
    // Arms and legs: the left side at +x, the right side mirrored.
    for (int side = 0; side < 2; ++side) {
        // Only the x offsets are mirrored; y and z are the same for both sides.
        const float sx = side == 0 ? 1.0f : -1.0f;
        const std::string p = side == 0 ? "l_" : "r_";
        // base is the index of this side's first limb joint, so each following joint names the one
        // before as parent: the left shoulder is 5, the right shoulder 9.
        const int base = static_cast<int>(j.size());
        j.push_back({p + "shoulder", 2, {10 * sx, 16, 0}});
        j.push_back({p + "upperarm", base, {9 * sx, 0, 0}});
        j.push_back({p + "forearm", base + 1, {0, -28, 0}});
        j.push_back({p + "hand", base + 2, {0, -25, 0}});
    }
    for (int side = 0; side < 2; ++side) {
        const float sx = side == 0 ? 1.0f : -1.0f;
        const std::string p = side == 0 ? "l_" : "r_";
        const int base = static_cast<int>(j.size());
        // Thighs hang from the hips (index 0), not the chest, 9 to the side and 5 down, so at rest
        // a thigh sits at y 90.
        j.push_back({p + "thigh", 0, {9 * sx, -5, 0}});
        j.push_back({p + "shin", base, {0, -41, 0}});
        j.push_back({p + "foot", base + 1, {0, -41, 0}});
        // The toe is the only joint offset in z; at rest the foot is at y 8 and the toe at y 2, z
        // 12, so +z is the way the body faces, as the nose box also shows.
        j.push_back({p + "toe", base + 2, {0, -6, 12}});
    }
    return j;
}

Vec3 Sub(Vec3 a, Vec3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec3 Cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec3 Normalized(Vec3 a) {
    float len = std::sqrt(Dot(a, a));
    // A zero-length vector comes back unchanged instead of being divided by zero, so a degenerate
    // face gets a zero normal.
    return len > 0 ? Vec3{a.x / len, a.y / len, a.z / len} : a;
}

// Picks which world coordinate is a box's main axis; Compose places the other two.
enum Axis { kX, kY, kZ };

// A tapered box along one axis from `from` to `to` (main-axis coordinates),
// centred on (c1, c2) in the other two axes, with half sizes h1/h2 at the
// first end and k1/k2 at the second. Each face gets its own four vertices so
// that its normal is flat.
struct BoxShape {
    Axis axis;
    // from may be larger than to: limb boxes run downward, e.g. the upper arm from 142 to 113.
    float from, to;
    float c1, c2;
    float h1, h2, k1, k2;
    // Looked up with JointIndex once per box; every vertex of the box is bound to that joint.
    const char* joint;
    // Material group id, kSkin or kSuit, stored on each triangle of the box.
    int group;
};

// Places (main, a, b) in world space: kX gives (main, a, b), kY gives (a, main, b), kZ gives (a,
// b, main). So c1 is always x for kY and kZ boxes, while c2 is z for kY but y for kZ, which is why
// the nose's c2 of 163 is a height.
Vec3 Compose(Axis axis, float main, float a, float b) {
    switch (axis) {
        case kX:
            return {main, a, b};
        case kY:
            return {a, main, b};
        default:
            return {a, b, main};
    }
}

// Appends 24 vertices and 12 triangles for every box, sharing no vertex between faces; the box is
// given in world rest coordinates, not relative to its joint.
void AddBox(HumanoidMesh& mesh, const BoxShape& shape) {
    // Corner (end, sa, sb) with sa, sb in {0, 1} meaning -, +.
    auto corner = [&](int end, int sa, int sb) {
        // End 0 uses from with the h half sizes, end 1 uses to with the k half sizes; sa and sb
        // pick the minus or plus side of each.
        float main = end ? shape.to : shape.from;
        float ha = end ? shape.k1 : shape.h1;
        float hb = end ? shape.k2 : shape.h2;
        return Compose(shape.axis, main, shape.c1 + (sa ? ha : -ha), shape.c2 + (sb ? hb : -hb));
    };
    // Midpoint of the box; only used to tell whether a face normal points outward.
    const Vec3 centre = Compose(shape.axis, 0.5f * (shape.from + shape.to), shape.c1, shape.c2);
    // The six faces as corner triples: the first two hold end fixed (the caps), the next two hold
    // sa fixed, the last two hold sb fixed. The corners go round each face, but the winding
    // direction is set below.
    const int faces[6][4][3] = {
        {{0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}}, {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}},
        {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, {{0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {0, 1, 1}},
        {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
    };
    const int joint = JointIndex(shape.joint);
    const float st[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const auto& face : faces) {
        Vec3 p[4];
        for (int k = 0; k < 4; ++k) p[k] = corner(face[k][0], face[k][1], face[k][2]);
        // The normal comes from the first three corners only.
        Vec3 n = Normalized(Cross(Sub(p[1], p[0]), Sub(p[2], p[0])));
        // The midpoint of the p0 to p2 diagonal stands in for the face centre.
        Vec3 faceCentre = {(p[0].x + p[2].x) * 0.5f, (p[0].y + p[2].y) * 0.5f, (p[0].z + p[2].z) * 0.5f};
        // Counter-clockwise seen from outside: flip when the normal points in.
        if (Dot(n, Sub(faceCentre, centre)) < 0) {
            // Swapping p1 and p3 turns the order into p0, p3, p2, p1, reversing the winding; the
            // texture coordinates stay indexed by k.
            std::swap(p[1], p[3]);
            n = {-n.x, -n.y, -n.z};
        }
        // first is this face's first vertex index; the two triangles split the quad along the p0
        // to p2 diagonal with the same winding as the corners.
        const int first = static_cast<int>(mesh.vertices.size());
        for (int k = 0; k < 4; ++k) mesh.vertices.push_back({p[k], n, st[k][0], st[k][1], joint});
        mesh.triangles.push_back({{first, first + 1, first + 2}, shape.group});
        mesh.triangles.push_back({{first, first + 2, first + 3}, shape.group});
    }
}

// Group ids stored on triangles; BuildMesh names them "skin" and "suit" in mesh.groups.
constexpr int kSkin = 0;
constexpr int kSuit = 1;

// Pose helpers: a map from joint name to rotation, over a neutral pose.
using PoseOverrides = std::map<std::string, Vec3>;

// Returns one rotation per skeleton joint, zero by default. Entries from base are written first,
// then changes; each replaces the joint's value whole rather than adding to it, so Pose(st,
// crouch) gives l_shin 1.6, not 0.4 + 1.6.
std::vector<Vec3> Pose(const PoseOverrides& base, const PoseOverrides& changes) {
    std::vector<Vec3> r(Skeleton().size(), Vec3{0, 0, 0});
    for (const auto& kv : base) r[JointIndex(kv.first)] = kv.second;
    for (const auto& kv : changes) r[JointIndex(kv.first)] = kv.second;
    return r;
}

// The guard: fists up in front of the face, close enough to the body that
// two fighters at their starting distance keep their hands apart; knees soft.
const PoseOverrides& Stance() {
    // Built once and shared by every key of every move; any joint a key's overrides leave out
    // keeps these guard values.
    static const PoseOverrides s = {
        {"spine", {0.05f, 0, 0}},           {"l_upperarm", {-0.2f, 0, 0.15f}}, {"l_forearm", {-2.5f, 0, 0}},
        {"r_upperarm", {-0.2f, 0, -0.15f}}, {"r_forearm", {-2.5f, 0, 0}},      {"l_thigh", {-0.2f, 0, 0}},
        {"l_shin", {0.4f, 0, 0}},           {"l_foot", {-0.2f, 0, 0}},         {"r_thigh", {-0.2f, 0, 0}},
        {"r_shin", {0.4f, 0, 0}},           {"r_foot", {-0.2f, 0, 0}},
    };
    return s;
}

// a is taken by copy and b wins on joints both name. For crouchGuard, guard's spine -0.1 and head
// 0.15 replace crouch's 0.25 and -0.15, while the crouched legs stay.
PoseOverrides Merge(PoseOverrides a, const PoseOverrides& b) {
    for (const auto& kv : b) a[kv.first] = kv.second;
    return a;
}

// The moves a playable fight needs beyond the first five. The crouch lowers
// the hips so the feet stay on the floor; thigh and shin angles are chosen so
// that the bent legs still reach the ground from the lowered hips.
void AddFightMoves(std::vector<Move>& moves, const PoseOverrides& guard) {
    // Appends 21 moves after the five from MakeMoves, giving 26 in all. Each move is a name, a
    // duration and keys; every key time runs from 0 to the duration, and a key's optional third
    // value moves the whole body, as the crouch drop shows.
    const auto& st = Stance();
    // Thighs at -1.2 and shins bent 1.6 stand 52.6 tall: lowered by 29.4 the
    // ankles stay where they are at rest, so the feet stay on the floor.
    const Vec3 down{0, -29.4f, 0};
    const PoseOverrides crouch = {{"spine", {0.25f, 0, 0}},   {"head", {-0.15f, 0, 0}},
                                  {"l_thigh", {-1.2f, 0, 0}}, {"l_shin", {1.6f, 0, 0}},
                                  {"l_foot", {-0.4f, 0, 0}},  {"r_thigh", {-1.2f, 0, 0}},
                                  {"r_shin", {1.6f, 0, 0}},   {"r_foot", {-0.4f, 0, 0}}};
    // stepL sets the left thigh to -0.6 and the right to 0.15; stepR swaps the sides.
    const PoseOverrides stepL = {{"l_thigh", {-0.6f, 0, 0}},
                                 {"l_shin", {0.6f, 0, 0}},
                                 {"r_thigh", {0.15f, 0, 0}},
                                 {"r_shin", {0.3f, 0, 0}}};
    const PoseOverrides stepR = {{"r_thigh", {-0.6f, 0, 0}},
                                 {"r_shin", {0.6f, 0, 0}},
                                 {"l_thigh", {0.15f, 0, 0}},
                                 {"l_shin", {0.3f, 0, 0}}};
    // Both walks use the same two step poses in opposite order and begin and end in plain stance,
    // so a repeated cycle joins without a jump.
    moves.push_back(
        {"walk_forward",
         400.0f,
         {{0, Pose(st, {})}, {100, Pose(st, stepL)}, {300, Pose(st, stepR)}, {400, Pose(st, {})}}});
    moves.push_back(
        {"walk_back",
         400.0f,
         {{0, Pose(st, {})}, {100, Pose(st, stepR)}, {300, Pose(st, stepL)}, {400, Pose(st, {})}}});
    // Both keys hold the same crouch and drop, so this move is a held pose rather than motion.
    moves.push_back({"crouch", 300.0f, {{0, Pose(st, crouch), down}, {300, Pose(st, crouch), down}}});
    const PoseOverrides crouchGuard = Merge(crouch, guard);
    moves.push_back({"crouch_block",
                     400.0f,
                     {{0, Pose(st, crouch), down},
                      {100, Pose(st, crouchGuard), down},
                      {300, Pose(st, crouchGuard), down},
                      {400, Pose(st, crouch), down}}});
    // The 250 key adds a left-leg step; the 480 key leaves those joints out, so Pose puts them
    // back to the stance's -0.2 and 0.4 while the arm stays out.
    moves.push_back({"heavy_punch",
                     700.0f,
                     {{0, Pose(st, {})},
                      {150, Pose(st, {{"chest", {0, -0.5f, 0}},
                                      {"spine", {-0.05f, 0, 0}},
                                      {"r_upperarm", {-0.5f, 0, -0.2f}},
                                      {"r_forearm", {-2.0f, 0, 0}}})},
                      {250, Pose(st, {{"spine", {0.3f, 0, 0}},
                                      {"chest", {0, 0.7f, 0}},
                                      {"r_upperarm", {-1.65f, 0, 0.1f}},
                                      {"r_forearm", {0, 0, 0}},
                                      {"l_thigh", {-0.5f, 0, 0}},
                                      {"l_shin", {0.5f, 0, 0}}})},
                      {480, Pose(st, {{"spine", {0.3f, 0, 0}},
                                      {"chest", {0, 0.7f, 0}},
                                      {"r_upperarm", {-1.65f, 0, 0.1f}},
                                      {"r_forearm", {0, 0, 0}}})},
                      {700, Pose(st, {})}}});
    // swing is used at 300 and again at 620, so the leg passes through the same bent pose going
    // into and coming out of the extended key at 450.
    const PoseOverrides swing = {{"spine", {-0.3f, 0, 0}},
                                 {"chest", {0, -0.4f, 0}},
                                 {"r_thigh", {-1.2f, 0, -0.3f}},
                                 {"r_shin", {1.5f, 0, 0}}};
    moves.push_back({"heavy_kick",
                     900.0f,
                     {{0, Pose(st, {})},
                      {300, Pose(st, swing)},
                      {450, Pose(st, {{"spine", {-0.4f, 0, 0}},
                                      {"chest", {0, -0.5f, 0}},
                                      {"head", {0.3f, 0, 0}},
                                      {"r_thigh", {-1.7f, 0, 0.1f}},
                                      {"r_shin", {0.05f, 0, 0}},
                                      {"r_foot", {0.5f, 0, 0}}})},
                      {620, Pose(st, swing)},
                      {900, Pose(st, {})}}});
    // Keeps crouch's left leg and head, straightens the spine to 0.05 and stretches the right leg
    // out nearly straight (shin 0.05).
    const PoseOverrides sweep = Merge(crouch, {{"spine", {0.05f, 0, 0}},
                                               {"r_thigh", {-1.0f, 0, 0}},
                                               {"r_shin", {0.05f, 0, 0}},
                                               {"r_foot", {0.6f, 0, 0}}});
    moves.push_back({"low_kick",
                     550.0f,
                     {{0, Pose(st, crouch), down},
                      {150, Pose(st, sweep), down},
                      {300, Pose(st, sweep), down},
                      {550, Pose(st, crouch), down}}});
    // tuck is reused as the first and last key of jump_kick and at 680 in dragon_punch, so those
    // moves meet the jump's airborne pose.
    const PoseOverrides tuck = {{"l_thigh", {-1.1f, 0, 0}},       {"l_shin", {1.6f, 0, 0}},
                                {"r_thigh", {-0.9f, 0, 0}},       {"r_shin", {1.4f, 0, 0}},
                                {"l_upperarm", {-1.4f, 0, 0.3f}}, {"r_upperarm", {-1.4f, 0, -0.3f}}};
    // A jump: knees tucked up in the air, legs reaching down again for the
    // landing; its arc lifts the body, the animation never does.
    moves.push_back({"jump",
                     667.0f,
                     {{0, Pose(st, {})}, {150, Pose(st, tuck)}, {500, Pose(st, tuck)}, {667, Pose(st, {})}}});
    // The special: a low lunge that ends in a long straight punch, the rear
    // leg pushing off; the dash leans forward with one long stride.
    const PoseOverrides lunge = {
        {"spine", {0.35f, 0, 0}},         {"chest", {0, 0.6f, 0}},    {"head", {-0.3f, 0, 0}},
        {"r_upperarm", {-1.7f, 0, 0.1f}}, {"r_forearm", {0, 0, 0}},   {"l_upperarm", {-0.2f, 0, 0.5f}},
        {"l_forearm", {-1.6f, 0, 0}},     {"l_thigh", {-0.9f, 0, 0}}, {"l_shin", {0.9f, 0, 0}},
        {"r_thigh", {0.4f, 0, 0}},        {"r_shin", {0.3f, 0, 0}},   {"r_foot", {0.2f, 0, 0}}};
    // The wind-up uses crouched legs but drops the body only 20, not the full 29.4, and the lunge
    // holds a 12 drop until the last key.
    moves.push_back({"rush_punch",
                     800.0f,
                     {{0, Pose(st, {})},
                      {150,
                       Pose(st, Merge(crouch, {{"chest", {0, -0.5f, 0}},
                                               {"r_upperarm", {-0.4f, 0, -0.2f}},
                                               {"r_forearm", {-2.1f, 0, 0}}})),
                       Vec3{0, -20, 0}},
                      {240, Pose(st, lunge), Vec3{0, -12, 0}},
                      {520, Pose(st, lunge), Vec3{0, -12, 0}},
                      {800, Pose(st, {})}}});
    // Only the middle key of the dash lowers the body, by 6.
    const PoseOverrides stride = {{"spine", {0.3f, 0, 0}},
                                  {"l_thigh", {-0.8f, 0, 0}},
                                  {"l_shin", {0.5f, 0, 0}},
                                  {"r_thigh", {0.5f, 0, 0}},
                                  {"r_shin", {0.4f, 0, 0}}};
    moves.push_back(
        {"dash", 300.0f, {{0, Pose(st, {})}, {120, Pose(st, stride), Vec3{0, -6, 0}}, {300, Pose(st, {})}}});
    // Every key keeps the crouch and the full drop, so the recoil never lifts the body off the
    // crouch.
    moves.push_back({"crouch_hit",
                     500.0f,
                     {{0, Pose(st, crouch), down},
                      {120,
                       Pose(st, Merge(crouch, {{"spine", {-0.35f, 0, 0}},
                                               {"head", {-0.5f, 0, 0}},
                                               {"l_upperarm", {0.2f, 0, 0.6f}},
                                               {"r_upperarm", {0.2f, 0, -0.6f}}})),
                       down},
                      {500, Pose(st, crouch), down}}});
    // Flat on the back: the whole body turns about the hips, the legs bend
    // back so they lie along the floor.
    const PoseOverrides lying = {
        {"hips", {-1.45f, 0, 0}},         {"spine", {0, 0, 0}},          {"head", {0.3f, 0, 0}},
        {"l_upperarm", {-0.3f, 0, 0.9f}}, {"l_forearm", {-0.4f, 0, 0}},  {"r_upperarm", {-0.3f, 0, -0.9f}},
        {"r_forearm", {-0.4f, 0, 0}},     {"l_thigh", {-0.3f, 0, 0.1f}}, {"l_shin", {0.5f, 0, 0}},
        {"r_thigh", {-0.1f, 0, -0.1f}},   {"r_shin", {0.2f, 0, 0}}};
    // Hips rest at y 95, so this offset leaves them 13 above their rest base and 25 back. The last
    // keys of knockdown and thrown and the first key of get_up all use lying with this offset, so
    // get_up starts where either ends.
    const Vec3 floor{0, -82, -25};
    moves.push_back({"knockdown",
                     900.0f,
                     {{0, Pose(st, {})},
                      {250,
                       Pose(st, {{"hips", {-0.6f, 0, 0}},
                                 {"head", {-0.4f, 0, 0}},
                                 {"l_upperarm", {0.3f, 0, 0.9f}},
                                 {"r_upperarm", {0.3f, 0, -0.9f}}}),
                       Vec3{0, -30, -15}},
                      {500, Pose(st, lying), floor},
                      {900, Pose(st, lying), floor}}});
    // The middle key is a crouch with the spine at 0.5 and a drop of 40, then the plain stance.
    moves.push_back({"get_up",
                     700.0f,
                     {{0, Pose(st, lying), floor},
                      {350, Pose(st, Merge(crouch, {{"spine", {0.5f, 0, 0}}})), Vec3{0, -40, 0}},
                      {700, Pose(st, {})}}});
    // The raised arm leans out, clear of the head.
    const PoseOverrides raised = {{"r_upperarm", {-2.9f, 0, -0.55f}},
                                  {"r_forearm", {-0.3f, 0, 0}},
                                  {"l_upperarm", {0.1f, 0, 0.5f}},
                                  {"l_forearm", {-1.2f, 0, 0}},
                                  {"head", {-0.2f, 0, 0}},
                                  {"l_thigh", {0, 0, 0.15f}},
                                  {"r_thigh", {0, 0, -0.15f}},
                                  {"l_shin", {0, 0, 0}},
                                  {"r_shin", {0, 0, 0}},
                                  {"l_foot", {0, 0, 0}},
                                  {"r_foot", {0, 0, 0}}};
    // raised sets shins, feet and thigh bends to zero, replacing the stance's soft knees, so the
    // legs straighten; the 800 key differs only by bending the right forearm to -0.6.
    moves.push_back({"victory",
                     1200.0f,
                     {{0, Pose(st, {})},
                      {400, Pose(st, raised)},
                      {800, Pose(st, Merge(raised, {{"r_forearm", {-0.6f, 0, 0}}}))},
                      {1200, Pose(st, raised)}}});
    // The jump kick: the rear leg stabs down and forward from the tuck, so it
    // reaches a crouching opponent below.
    const PoseOverrides airKick = {{"spine", {-0.3f, 0, 0}},   {"head", {0.2f, 0, 0}},
                                   {"r_thigh", {-0.8f, 0, 0}}, {"r_shin", {0.05f, 0, 0}},
                                   {"r_foot", {0.6f, 0, 0}},   {"l_thigh", {-1.2f, 0, 0}},
                                   {"l_shin", {1.7f, 0, 0}}};
    // Starts and ends in tuck rather than the stance, so it fits inside the airborne part of a
    // jump.
    moves.push_back(
        {"jump_kick",
         550.0f,
         {{0, Pose(st, tuck)}, {100, Pose(st, airKick)}, {380, Pose(st, airKick)}, {550, Pose(st, tuck)}}});
    // Landing: the knees give, then the guard again.
    moves.push_back({"jump_land", 200.0f, {{0, Pose(st, crouch), down}, {200, Pose(st, {})}}});
    // The uppercut rises from a crouch with the fist driven straight up.
    const PoseOverrides upper = {
        {"spine", {-0.15f, 0, 0}},         {"chest", {0, 0.4f, 0}},       {"head", {0.1f, 0, 0}},
        {"r_upperarm", {-2.75f, 0, 0.1f}}, {"r_forearm", {-0.35f, 0, 0}}, {"l_thigh", {-0.35f, 0, 0}},
        {"l_shin", {0.35f, 0, 0}},         {"r_thigh", {0.1f, 0, 0}},     {"r_shin", {0.1f, 0, 0}}};
    // The first two keys carry the crouch drop and the 280 key has none, so the body rises 29.4
    // between 170 and 280 while the fist goes up.
    moves.push_back(
        {"uppercut",
         700.0f,
         {{0, Pose(st, crouch), down},
          {170, Pose(st, Merge(crouch, {{"r_upperarm", {-0.3f, 0, -0.2f}}, {"r_forearm", {-2.2f, 0, 0}}})),
           down},
          {280, Pose(st, upper)},
          {450, Pose(st, upper)},
          {700, Pose(st, {})}}});
    // The dragon punch: down low (unhittable), then the body rises after the
    // fist, one knee up; its arc lifts it off the floor and sets it down.
    const PoseOverrides rising = {
        {"spine", {-0.2f, 0, 0}},     {"chest", {0, 0.5f, 0}},    {"r_upperarm", {-2.9f, 0, 0.1f}},
        {"r_forearm", {-0.2f, 0, 0}}, {"l_thigh", {-1.1f, 0, 0}}, {"l_shin", {1.4f, 0, 0}},
        {"r_thigh", {0.1f, 0, 0}},    {"r_shin", {0.3f, 0, 0}},   {"r_foot", {0.4f, 0, 0}}};
    // The two crouched keys carry the drop, the later keys have none; the 680 tuck is the jump's
    // pose.
    moves.push_back(
        {"dragon_punch",
         800.0f,
         {{0, Pose(st, crouch), down},
          {110, Pose(st, Merge(crouch, {{"r_upperarm", {-0.6f, 0, -0.2f}}, {"r_forearm", {-2.0f, 0, 0}}})),
           down},
          {200, Pose(st, rising)},
          {480, Pose(st, rising)},
          {680, Pose(st, tuck)},
          {800, Pose(st, {})}}});
    // Hit in the air: thrown back, arms flung out, legs trailing.
    moves.push_back({"air_hit",
                     500.0f,
                     {{0, Pose(st, {})},
                      {150, Pose(st, {{"hips", {-0.5f, 0, 0}},
                                      {"spine", {-0.3f, 0, 0}},
                                      {"head", {-0.4f, 0, 0}},
                                      {"l_upperarm", {0.3f, 0, 0.9f}},
                                      {"r_upperarm", {0.3f, 0, -0.9f}},
                                      {"l_thigh", {-0.6f, 0, 0}},
                                      {"l_shin", {0.8f, 0, 0}},
                                      {"r_thigh", {-0.3f, 0, 0}},
                                      {"r_shin", {0.5f, 0, 0}}})},
                      {500, Pose(st, {{"hips", {-0.6f, 0, 0}},
                                      {"spine", {-0.2f, 0, 0}},
                                      {"head", {-0.3f, 0, 0}},
                                      {"l_upperarm", {0.3f, 0, 0.9f}},
                                      {"r_upperarm", {0.3f, 0, -0.9f}},
                                      {"l_thigh", {-0.7f, 0, 0}},
                                      {"l_shin", {0.9f, 0, 0}},
                                      {"r_thigh", {-0.4f, 0, 0}},
                                      {"r_shin", {0.6f, 0, 0}}})}}});
    // The throw: both hands take the opponent's chest on the grab frame, lift
    // it with the body leaning back, then slam it down in front.
    const PoseOverrides grab = {{"spine", {0.2f, 0, 0}},
                                {"head", {-0.1f, 0, 0}},
                                {"l_upperarm", {-1.45f, 0, 0.25f}},
                                {"l_forearm", {-0.5f, 0, 0}},
                                {"r_upperarm", {-1.45f, 0, -0.25f}},
                                {"r_forearm", {-0.5f, 0, 0}}};
    // The lift key also moves the body 6 back in z, leaning away with both arms high.
    const PoseOverrides lift = {{"spine", {-0.25f, 0, 0}},         {"head", {-0.2f, 0, 0}},
                                {"l_upperarm", {-2.5f, 0, 0.3f}},  {"l_forearm", {-0.6f, 0, 0}},
                                {"r_upperarm", {-2.5f, 0, -0.3f}}, {"r_forearm", {-0.6f, 0, 0}},
                                {"l_thigh", {-0.35f, 0, 0}},       {"l_shin", {0.5f, 0, 0}}};
    // Ends in a crouch with the spine forward 0.6 and the arms lowered in front.
    const PoseOverrides slam = Merge(crouch, {{"spine", {0.6f, 0, 0}},
                                              {"head", {-0.4f, 0, 0}},
                                              {"l_upperarm", {-1.0f, 0, 0.3f}},
                                              {"l_forearm", {-0.3f, 0, 0}},
                                              {"r_upperarm", {-1.0f, 0, -0.3f}},
                                              {"r_forearm", {-0.3f, 0, 0}}});
    // The slam keys carry the crouch drop, held from 520 to 700 before the stance returns.
    moves.push_back({"throw",
                     1000.0f,
                     {{0, Pose(st, {})},
                      {80, Pose(st, grab)},
                      {300, Pose(st, lift), Vec3{0, 0, -6}},
                      {520, Pose(st, slam), down},
                      {700, Pose(st, slam), down},
                      {1000, Pose(st, {})}}});
    // Taken by the chest: lifted with the legs hanging, then flat on the back
    // where the knockdown lies, so the get-up follows without a jump.
    const PoseOverrides held = {{"spine", {-0.3f, 0, 0}},         {"head", {-0.4f, 0, 0}},
                                {"l_upperarm", {0.2f, 0, 0.9f}},  {"l_forearm", {-0.6f, 0, 0}},
                                {"r_upperarm", {0.2f, 0, -0.9f}}, {"r_forearm", {-0.6f, 0, 0}}};
    // hanging keeps every joint of held and adds the hips and loose legs.
    const PoseOverrides hanging = Merge(held, {{"hips", {-0.45f, 0, 0}},
                                               {"l_thigh", {0.3f, 0, 0.1f}},
                                               {"l_shin", {0.4f, 0, 0}},
                                               {"r_thigh", {-0.2f, 0, -0.1f}},
                                               {"r_shin", {0.7f, 0, 0}}});
    // The 220 key raises the body 28 and moves it 4 forward in z; from 440 on it matches the
    // knockdown's lying pose and floor offset.
    moves.push_back({"thrown",
                     900.0f,
                     {{0, Pose(st, held)},
                      {220, Pose(st, hanging), Vec3{0, 28, 4}},
                      {440, Pose(st, lying), floor},
                      {900, Pose(st, lying), floor}}});
}

// Builds the first five moves in order, then hands guard to AddFightMoves, which reuses it for
// crouch_block.
std::vector<Move> MakeMoves() {
    const auto& st = Stance();
    std::vector<Move> moves;
    moves.push_back({"idle",
                     1300.0f,
                     {{0, Pose(st, {})},
                      {650, Pose(st, {{"spine", {0.1f, 0, 0}},
                                      {"chest", {0.05f, 0, 0}},
                                      {"head", {-0.08f, 0, 0}},
                                      {"l_forearm", {-2.35f, 0, 0}},
                                      {"r_forearm", {-2.35f, 0, 0}}})},
                      {1300, Pose(st, {})}}});
    moves.push_back({"punch",
                     650.0f,
                     {{0, Pose(st, {})},
                      {180, Pose(st, {{"chest", {0, -0.3f, 0}},
                                      {"r_upperarm", {-0.6f, 0, -0.1f}},
                                      {"r_forearm", {-1.9f, 0, 0}}})},
                      {330, Pose(st, {{"spine", {0.15f, 0, 0}},
                                      {"chest", {0, 0.45f, 0}},
                                      {"r_upperarm", {-1.6f, 0, 0.05f}},
                                      {"r_forearm", {-0.05f, 0, 0}},
                                      {"l_upperarm", {-0.6f, 0, 0.15f}},
                                      {"l_forearm", {-1.8f, 0, 0}}})},
                      {650, Pose(st, {})}}});
    // chamber is used at 250 and 750, either side of the extended kick at 480.
    const PoseOverrides chamber = {{"spine", {-0.1f, 0, 0}},
                                   {"r_thigh", {-1.3f, 0, 0}},
                                   {"r_shin", {1.7f, 0, 0}},
                                   {"r_foot", {0, 0, 0}}};
    moves.push_back({"kick",
                     1000.0f,
                     {{0, Pose(st, {})},
                      {250, Pose(st, chamber)},
                      {480, Pose(st, {{"spine", {-0.25f, 0, 0}},
                                      {"chest", {-0.05f, 0, 0}},
                                      {"r_thigh", {-1.55f, 0, 0}},
                                      {"r_shin", {0.1f, 0, 0}},
                                      {"r_foot", {0.6f, 0, 0}}})},
                      {750, Pose(st, chamber)},
                      {1000, Pose(st, {})}}});
    moves.push_back({"hit",
                     600.0f,
                     {{0, Pose(st, {})},
                      {140, Pose(st, {{"spine", {-0.35f, 0, 0}},
                                      {"chest", {-0.2f, 0, 0}},
                                      {"head", {-0.45f, 0, 0}},
                                      {"l_upperarm", {0.2f, 0, 0.6f}},
                                      {"l_forearm", {-0.8f, 0, 0}},
                                      {"r_upperarm", {0.2f, 0, -0.6f}},
                                      {"r_forearm", {-0.8f, 0, 0}}})},
                      {350, Pose(st, {{"spine", {-0.2f, 0, 0}}, {"head", {-0.2f, 0, 0}}})},
                      {600, Pose(st, {})}}});
    // Forearms up in front of the face, weight back.
    const PoseOverrides guard = {{"spine", {-0.1f, 0, 0}},           {"head", {0.15f, 0, 0}},
                                 {"l_upperarm", {-1.1f, 0, 0.35f}},  {"l_forearm", {-2.3f, 0, 0}},
                                 {"r_upperarm", {-1.1f, 0, -0.35f}}, {"r_forearm", {-2.3f, 0, 0}}};
    // guard is held from 100 to 300, with the stance at both ends.
    moves.push_back(
        {"block",
         400.0f,
         {{0, Pose(st, {})}, {100, Pose(st, guard)}, {300, Pose(st, guard)}, {400, Pose(st, {})}}});
    AddFightMoves(moves, guard);
    return moves;
}

}  // namespace

// Built on first call and kept for the program's life; callers hold a reference to it.
const std::vector<JointDef>& Skeleton() {
    static const std::vector<JointDef> skeleton = MakeSkeleton();
    return skeleton;
}

// Linear search that returns the first joint with that name, or -1 when none matches; Pose and
// AddBox use the result as an index.
int JointIndex(const std::string& name) {
    const auto& s = Skeleton();
    for (std::size_t i = 0; i < s.size(); ++i)
        if (s[i].name == name) return static_cast<int>(i);
    return -1;
}

// Adds only offsets up the parent chain, with no rotation: l_hand gives (19, 88, 0) from hips 95,
// spine 10, chest 20, shoulder (10, 16), upper arm 9, forearm -28 and hand -25. A joint of -1
// gives the origin.
Vec3 RestPosition(int joint) {
    Vec3 p{0, 0, 0};
    for (int j = joint; j >= 0; j = Skeleton()[j].parent) {
        p.x += Skeleton()[j].offset.x;
        p.y += Skeleton()[j].offset.y;
        p.z += Skeleton()[j].offset.z;
    }
    return p;
}

// Boxes are placed at the skeleton's rest positions in world coordinates; 6 body boxes plus 8 per
// side make 22 boxes, so 528 vertices and 264 triangles.
HumanoidMesh BuildMesh() {
    HumanoidMesh mesh;
    mesh.groups = {{"skin", kSkin}, {"suit", kSuit}};
    // Heights follow the rest joints: hips 84 to 100 around the hips at 95, chest 126 to 146 up to
    // the neck at 146, head from 153.
    const BoxShape body[] = {
        {kY, 84, 100, 0, 0, 15, 9, 14, 9, "hips", kSuit},
        {kY, 100, 126, 0, 0, 13, 8, 15, 9, "spine", kSuit},
        {kY, 126, 146, 0, 0, 17, 10, 15, 8, "chest", kSuit},
        {kY, 144, 154, 0, 0, 4, 4, 4, 4, "neck", kSkin},
        {kY, 153, 176, 0, 0, 9, 10, 8.5f, 9, "head", kSkin},
        {kZ, 9, 13, 0, 163, 1.5f, 1.5f, 1.2f, 1.2f, "head", kSkin},  // nose: shows which way it faces
    };
    for (const auto& b : body) AddBox(mesh, b);
    for (int side = 0; side < 2; ++side) {
        const float sx = side == 0 ? 1.0f : -1.0f;
        const std::string p = side == 0 ? "l_" : "r_";
        // The names live for the whole loop body, so the c_str() pointers in limbs stay valid
        // while AddBox reads them.
        const std::string names[] = {p + "shoulder", p + "upperarm", p + "forearm", p + "hand",
                                     p + "thigh",    p + "shin",     p + "foot",    p + "toe"};
        // Arm boxes sit at x 19 and leg boxes at x 9 on each side, matching the rest x of the
        // upper arm and thigh; the thigh box runs 92 to 49 past the thigh joint at 90 down to the
        // shin at 49.
        const BoxShape limbs[] = {
            {kX, 8 * sx, 20 * sx, 140, 0, 5, 5, 4.5f, 4.5f, names[0].c_str(), kSuit},
            {kY, 142, 113, 19 * sx, 0, 4.5f, 4.5f, 3.8f, 3.8f, names[1].c_str(), kSuit},
            {kY, 113, 89, 19 * sx, 0, 3.8f, 3.8f, 3.0f, 3.0f, names[2].c_str(), kSuit},
            {kY, 89, 78, 19 * sx, 0, 3.5f, 4, 3.5f, 4, names[3].c_str(), kSkin},
            {kY, 92, 49, 9 * sx, 0, 7, 7, 5.5f, 5.5f, names[4].c_str(), kSuit},
            {kY, 49, 8, 9 * sx, 0, 5.5f, 5.5f, 4, 4, names[5].c_str(), kSuit},
            {kZ, -5, 12, 9 * sx, 4.5f, 4.5f, 4.5f, 4.5f, 4, names[6].c_str(), kSuit},
            {kZ, 12, 17, 9 * sx, 3, 4.5f, 3, 4, 2.5f, names[7].c_str(), kSuit},
        };
        for (const auto& b : limbs) AddBox(mesh, b);
    }
    return mesh;
}

// Built once on first call, in the order MakeMoves appends them.
const std::vector<Move>& Moves() {
    static const std::vector<Move> moves = MakeMoves();
    return moves;
}

// Linear search by name; an unknown name gets the first move, idle, rather than an error.
const Move& MoveNamed(const std::string& name) {
    for (const auto& m : Moves())
        if (m.name == name) return m;
    return Moves().front();
}

}  // namespace assetgen
