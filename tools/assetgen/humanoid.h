// The demo fighter: a low-poly humanoid built from tapered boxes, its skeleton
// and its moves, described once and written out in every format the engine
// reads (MilkShape, animation files, BVH).
//
// Units are centimetres with Y up; the fighter faces +Z and stands on y = 0.
// Its right side is at negative x.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace assetgen {

struct Vec3 {
    float x, y, z;
};

struct JointDef {
    std::string name;
    int parent;   // -1 for the root
    Vec3 offset;  // rest translation relative to the parent
};

struct MeshVertex {
    Vec3 position;  // model space, rest pose
    Vec3 normal;
    float s, t;
    int joint;
};

struct MeshTriangle {
    int v[3];
    int group;
};

struct MeshGroup {
    std::string name;
    int material;
};

struct MaterialDef {
    std::string name;
    std::array<float, 4> ambient, diffuse, specular, emissive;
    float shininess;
    std::string texture;
};

struct HumanoidMesh {
    std::vector<MeshVertex> vertices;
    std::vector<MeshTriangle> triangles;
    std::vector<MeshGroup> groups;
};

// One key pose: a time in milliseconds from the start of the move and the
// local rotation (radians, x y z) of every joint.
struct KeyPose {
    float timeMs;
    std::vector<Vec3> rotations;  // one per joint
    Vec3 hips{0, 0, 0};           // translation of the root, added to its rest place
};

struct Move {
    std::string name;  // also the file stem of its animation file
    float durationMs;
    std::vector<KeyPose> keys;  // ascending time, first at 0, last at durationMs
};

const std::vector<JointDef>& Skeleton();
int JointIndex(const std::string& name);  // -1 when absent
// Rest position of a joint in model space.
Vec3 RestPosition(int joint);

HumanoidMesh BuildMesh();

// idle, punch, kick, hit, block first, then the rest of the fight's moves.
const std::vector<Move>& Moves();
const Move& MoveNamed(const std::string& name);

// Frames per second of every move and of the combined MilkShape animation.
constexpr float kFramesPerSecond = 30.0f;

}  // namespace assetgen
