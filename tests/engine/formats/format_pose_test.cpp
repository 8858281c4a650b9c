// Poses of imported MilkShape and BVH files against a plain evaluation of each
// format's own convention (format_poses.h): every joint's world position, and
// the skinned vertices of MilkShape models, at key times and between them, for
// the real files made by other tools and for generated files that stress
// what real files vary: mixed rotation orders, position channels below the
// root, children listed before parents, keys off the frame grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <zelvans/animation.h>
#include <zelvans/joint.h>
#include <zelvans/model.h>
#include <zelvans/result.h>
#include <zelvans/world.h>

#include "fake_platform.h"
#include "format_poses.h"
#include "ms3d_fixture.h"
#include "test_paths.h"

namespace {

using zelvans::testing::BvhReference;
using zelvans::testing::Ms3dReference;
using zelvans::testing::Point3;

// Share of the skeleton's size allowed at key times and between keys.
constexpr double kAtKeys = 0.001;
constexpr double kBetweenKeys = 0.005;

double Distance(const Point3& a, const Point3& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

Point3 JointPoint(const CZelvansJoint& joint, double scale) {
    const float* m = joint.finalMatrix.m;
    return {m[12] / scale, m[13] / scale, m[14] / scale};
}

// The renderer's skinning rule: weights times offsets through finalMatrix.
Point3 SkinnedPoint(const CZelvansModelAnimated& model, const AnimatedVertex& v, double scale) {
    Vector sum;
    for (unsigned k = 0; k < v.numInfluences && k < 4; ++k) {
        Vector p(v.influences[k].offset[0], v.influences[k].offset[1], v.influences[k].offset[2], 0.0f);
        p.Transform(model.joints[v.influences[k].jointIndex]->finalMatrix);
        sum.MultAddValue(p, v.influences[k].weight);
    }
    return {sum.x / scale, sum.y / scale, sum.z / scale};
}

// Key times, and three points between each pair of neighbouring ones.
std::vector<std::pair<double, bool>> SampleTimes(const Ms3dReference& file, double durationMs) {
    std::vector<std::pair<double, bool>> times{{0.0, false}};
    const std::vector<double> keys = file.KeyTimes();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] >= 0 && keys[i] <= durationMs) times.push_back({keys[i], true});
        const double next = i + 1 < keys.size() ? keys[i + 1] : durationMs;
        for (double f : {0.25, 0.5, 0.75}) {
            const double t = keys[i] + (next - keys[i]) * f;
            if (t > keys[i] && t <= durationMs) times.push_back({t, false});
        }
    }
    std::sort(times.begin(), times.end());
    return times;
}

// The bone of the file's vertex at a rest location (the import may split
// vertices, so their numbers need not match), or -1.
int FileBoneAt(const Ms3dReference& file, const Point3& rest) {
    for (const Ms3dReference::Vertex& v : file.vertices)
        if (Distance(v.location, rest) <= 1e-4 * (1.0 + Distance(v.location, Point3{}))) return v.joint;
    return -1;
}

struct Ms3dMiss {
    double atKeys = 0, betweenKeys = 0, vertices = 0;  // shares of the skeleton's size
};

// Imports the file at `height`, plays its animation and measures the largest
// distances from the reference, as shares of the skeleton's size.
Ms3dMiss MeasureMs3d(const std::string& path, float height) {
    Ms3dMiss miss;
    Ms3dReference file;
    EXPECT_TRUE(file.Parse(zelvans::testing::ReadFileBytes(path)));
    zelvans::testing::ScopedFakePlatform fake;
    CZelvansWorld world;
    EXPECT_EQ(world.AddMilkShapeModel(path.c_str(), height), ZELVANS_OK);
    if (world.numModels != 1) return miss;
    auto& model = *static_cast<CZelvansModelAnimated*>(world.models[0]);
    CZelvansAnimationData* animation = model.animations[0];
    const auto times = SampleTimes(file, animation->duration);
    double size = 0;
    for (const auto& t : times) size = std::max(size, zelvans::testing::Extent(file.JointPositions(t.first)));
    EXPECT_GT(size, 0.0);
    model.LoadFrame(animation, 0);
    for (const auto& [t, atKey] : times) {
        model.RestartAnimation(0);
        EXPECT_EQ(model.AdvanceAnimation(static_cast<float>(t)), ZELVANS_OK);
        const std::vector<Point3> expected = file.JointPositions(t);
        for (unsigned j = 0; j < model.numJoints; ++j) {
            const int k = file.JointNamed(model.joints[j]->name);
            EXPECT_GE(k, 0) << model.joints[j]->name;
            if (k < 0) continue;
            const double d = Distance(JointPoint(*model.joints[j], model.scale), expected[k]) / size;
            double& worst = atKey ? miss.atKeys : miss.betweenKeys;
            worst = std::max(worst, d);
        }
        for (std::uint32_t i = 0; i < model.numVertices; ++i) {
            const AnimatedVertex& v = model.vertices[i];
            if (v.jointIndex == NO_INDEX) continue;
            const Point3 rest{v.location[0] / model.scale, v.location[1] / model.scale,
                              v.location[2] / model.scale};
            const int k = FileBoneAt(file, rest);
            EXPECT_GE(k, 0) << "vertex " << i;
            if (k < 0) continue;
            const double d = Distance(SkinnedPoint(model, v, model.scale), file.Skin(k, rest, t)) / size;
            miss.vertices = std::max(miss.vertices, d);
        }
    }
    return miss;
}

void ExpectMs3dPoses(const std::string& path, float height) {
    const Ms3dMiss miss = MeasureMs3d(path, height);
    std::printf("%s: joints at keys %.3g %%, between keys %.3g %%, vertices %.3g %% of the skeleton's size\n",
                path.c_str(), 100 * miss.atKeys, 100 * miss.betweenKeys, 100 * miss.vertices);
    EXPECT_LE(miss.atKeys, kAtKeys);
    EXPECT_LE(miss.betweenKeys, kBetweenKeys);
    EXPECT_LE(miss.vertices, kBetweenKeys);
}

struct BvhPoses {
    double size = 0;
    double miss = 0;             // largest distance, share of the size
    std::vector<double> lowest;  // lowest joint height of each frame, engine's pose
};

BvhPoses MeasureBvh(const std::string& path) {
    BvhPoses out;
    BvhReference file;
    EXPECT_TRUE(file.Parse(zelvans::testing::ReadText(path)));
    zelvans::testing::ScopedFakePlatform fake;
    CZelvansWorld world;
    EXPECT_EQ(world.AddSkeletonAnimation(path.c_str(), ZELVANS_FAIL, nullptr, 1), ZELVANS_OK);
    if (world.numModels != 1) return out;
    auto& model = *static_cast<CZelvansModelAnimated*>(world.models[0]);
    EXPECT_EQ(model.numJoints, file.joints.size());
    if (model.numJoints != file.joints.size() || model.numAnimations != 1) return out;
    for (int f = 0; f < file.frames; ++f)
        out.size = std::max(out.size, zelvans::testing::Extent(file.JointPositions(f)));
    for (int f = 0; f < file.frames; ++f) {
        EXPECT_EQ(world.LoadKeyFrame(model.animations[0], static_cast<unsigned>(f)), ZELVANS_OK);
        const std::vector<Point3> expected = file.JointPositions(f);
        double lowest = 1e30;
        for (unsigned j = 0; j < model.numJoints; ++j) {
            const Point3 p = JointPoint(*model.joints[j], 1.0);
            out.miss = std::max(out.miss, Distance(p, expected[j]) / out.size);
            lowest = std::min(lowest, p.y);
        }
        out.lowest.push_back(lowest);
    }
    return out;
}

class BvhRealPoses : public ::testing::TestWithParam<const char*> {};

TEST_P(BvhRealPoses, EveryJointAtEveryFrameWhereTheFileMeansIt) {
    ZELVANS_REQUIRE_REAL_FILE(path, std::string("bvh/") + GetParam());
    const BvhPoses poses = MeasureBvh(path);
    std::printf("%s: joints miss by up to %.3g %% of the skeleton's size\n", GetParam(), 100 * poses.miss);
    EXPECT_LE(poses.miss, kAtKeys);
}

INSTANTIATE_TEST_SUITE_P(Files, BvhRealPoses,
                         ::testing::Values("walk01.bvh", "rotation_first_root.bvh", "cmu_12_01_walk.bvh",
                                           "dataset-1_punch_normal_001.bvh"));

// A walk keeps its feet on a floor: the lowest joint's height hardly moves.
class BvhWalks : public ::testing::TestWithParam<const char*> {};

TEST_P(BvhWalks, LowestJointStaysNearTheFloor) {
    ZELVANS_REQUIRE_REAL_FILE(path, std::string("bvh/") + GetParam());
    const BvhPoses poses = MeasureBvh(path);
    ASSERT_FALSE(poses.lowest.empty());
    double mean = 0;
    for (double y : poses.lowest) mean += y;
    mean /= static_cast<double>(poses.lowest.size());
    double spread = 0;
    for (double y : poses.lowest) spread = std::max(spread, std::fabs(y - mean));
    std::printf("%s: lowest joint at %.3g, moving by up to %.3g %% of the skeleton's size\n", GetParam(),
                mean, 100 * spread / poses.size);
    EXPECT_LE(spread, 0.04 * poses.size);
}

INSTANTIATE_TEST_SUITE_P(Files, BvhWalks, ::testing::Values("walk01.bvh", "cmu_12_01_walk.bvh"));

TEST(Ms3dRealPoses, NeheModelJointsAndSkinWhereTheFileMeansThem) {
    ZELVANS_REQUIRE_REAL_FILE(path, "ms3d/nehe_model.ms3d");
    ExpectMs3dPoses(path, 10.0f);
}

TEST(Ms3dRealPoses, WusonHasNoSkeletonToPose) {
    ZELVANS_REQUIRE_REAL_FILE(path, "ms3d/Wuson.ms3d");
    Ms3dReference file;
    ASSERT_TRUE(file.Parse(zelvans::testing::ReadFileBytes(path)));
    EXPECT_FALSE(file.Animated());
}

// Every rotation order, position channels below the root listed among the
// rotations, End Sites, angles up to almost half a turn.
std::string MixedOrderBvh() {
    std::string s =
        "HIERARCHY\nROOT Pelvis\n{\n OFFSET 1 2 3\n CHANNELS 6 Xposition Yposition Zposition Yrotation "
        "Xrotation Zrotation\n"
        " JOINT A\n {\n  OFFSET 0 5 0\n  CHANNELS 3 Xrotation Yrotation Zrotation\n"
        "  JOINT B\n  {\n   OFFSET 1 4 0\n   CHANNELS 6 Zrotation Xposition Yrotation Yposition Xrotation "
        "Zposition\n"
        "   JOINT C\n   {\n    OFFSET 0 3 1\n    CHANNELS 3 Yrotation Zrotation Xrotation\n"
        "    End Site\n    {\n     OFFSET 0 2 0\n    }\n   }\n  }\n }\n"
        " JOINT D\n {\n  OFFSET -2 -1 0\n  CHANNELS 3 Zrotation Xrotation Yrotation\n"
        "  JOINT E\n  {\n   OFFSET 0 -4 0\n   CHANNELS 3 Xrotation Zrotation Yrotation\n"
        "   JOINT F\n   {\n    OFFSET 0 -4 1\n    CHANNELS 3 Zrotation Yrotation Xrotation\n"
        "    End Site\n    {\n     OFFSET 0 0 2\n    }\n   }\n  }\n }\n}\n";
    const int frames = 12;
    s += "MOTION\nFrames: " + std::to_string(frames) + "\nFrame Time: 0.04\n";
    unsigned seed = 12345;
    auto next = [&seed](double lo, double hi) {
        seed = seed * 1103515245u + 12345u;
        return lo + (hi - lo) * ((seed >> 8) & 0xFFFF) / 65535.0;
    };
    char number[32];
    for (int f = 0; f < frames; ++f) {
        // Pelvis 6, A 3, B 6, C 3, D 3, E 3, F 3.
        const bool position[] = {1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 1};
        for (int v = 0; v < 27; ++v) {
            const bool isPosition = v < 15 && position[v];
            std::snprintf(number, sizeof number, "%.4f ", isPosition ? next(-6, 6) : next(-170, 170));
            s += number;
        }
        s += "\n";
    }
    return s;
}

TEST(BvhGeneratedPoses, MixedOrdersAndPositionChannelsBelowTheRoot) {
    const std::string path = zelvans::testing::TempPath("mixed.bvh");
    const std::string text = MixedOrderBvh();
    ASSERT_TRUE(zelvans::testing::WriteFileBytes(path, std::vector<unsigned char>(text.begin(), text.end())));
    const BvhPoses poses = MeasureBvh(path);
    EXPECT_LE(poses.miss, kAtKeys);
}

// Each joint's rotation order follows its CHANNELS line, the first listed
// outermost; End Sites keep the default.
TEST(BvhGeneratedPoses, JointsRecordTheirChannelsRotationOrder) {
    const std::string text = MixedOrderBvh();
    const std::string path = zelvans::testing::TempPath("orders.bvh");
    ASSERT_TRUE(zelvans::testing::WriteFileBytes(path, std::vector<unsigned char>(text.begin(), text.end())));
    zelvans::testing::ScopedFakePlatform fake;
    CZelvansWorld world;
    ASSERT_EQ(world.AddSkeletonAnimation(path.c_str(), ZELVANS_FAIL, nullptr, 1), ZELVANS_OK);
    auto& model = *static_cast<CZelvansModelAnimated*>(world.models[0]);
    // Pelvis YXZ, A XYZ, B ZYX, C YZX, end, D ZXY, E XZY, F ZYX, end.
    const unsigned char expected[] = {3, 1, 6, 4, 1, 5, 2, 6, 1};
    ASSERT_EQ(model.numJoints, sizeof expected);
    for (unsigned j = 0; j < model.numJoints; ++j)
        EXPECT_EQ(model.joints[j]->rotationOrder, expected[j]) << j;
}

// Listed hand first, root last; rest rotations on every joint; rotation and
// position keys at their own times, off the 24 fps frame grid, starting after
// 0 and ending before the animation's end; large turns between keys.
animtest::Ms3dRecipe ChildrenFirstCharacter() {
    using J = animtest::Ms3dRecipe::J;
    animtest::Ms3dRecipe s;
    s.fps = 24.0f;
    s.frames = 48;  // 2 s
    J hand{"hand",
           "forearm",
           {0.3f, -0.4f, 0.9f},
           {0, -3, 0.5f},
           {{0.13f, 0.2f, -1.1f, 0.4f}, {0.61f, -1.9f, 0.8f, 2.2f}, {1.37f, 0.1f, 0.3f, -0.2f}},
           {}};
    J forearm{"forearm",
              "upper",
              {-0.2f, 0.1f, 0.5f},
              {0, -4, 0},
              {{0.05f, 0, 0, 0}, {0.9f, 2.3f, -0.6f, 0.4f}, {1.71f, -0.5f, 1.2f, 0.1f}},
              {{0.2f, 0.5f, 0.0f, -0.3f}, {1.1f, -0.4f, 0.7f, 0.2f}}};
    J head{"head", "Root", {0.1f, 0.2f, 0.0f}, {0, 6, 0}, {{0.5f, 0.4f, 0.9f, -0.3f}}, {}};
    J upper{"upper",
            "root",
            {1.2f, 0.3f, -0.7f},
            {2, 5, 0},
            {{0.0f, 0.1f, 0.2f, 0.3f}, {0.74f, -2.4f, 1.0f, 0.5f}, {1.5f, 0.6f, -0.9f, 1.6f}},
            {{0.33f, 0.0f, 1.0f, 0.0f}}};
    J root{"Root",
           "",
           {0.0f, 0.5f, 0.1f},
           {0, 8, 0},
           {{0.25f, 0, 0, 0}, {1.25f, 0.3f, -0.8f, 0.2f}},
           {{0.1f, 0, 0, 0}, {0.8f, 1.5f, -0.5f, 2.0f}, {1.6f, -1.0f, 0.2f, 0.5f}}};
    // Turned at rest and never keyed: it must keep its rest turn in play.
    J tip{"tip", "hand", {0.4f, -0.3f, 0.2f}, {0.5f, -1, 0}, {}, {}};
    s.joints = {tip, hand, forearm, head, upper, root};
    // Two vertices on each joint, one unskinned; one triangle per pair.
    const int joints = static_cast<int>(s.joints.size());
    for (int j = 0; j < joints; ++j) {
        s.vertices.push_back({0.5f * j, 10.0f - j, 0.2f, j});
        s.vertices.push_back({-0.5f * j, 12.0f - j, -0.3f, j});
    }
    s.vertices.push_back({0, 0, 0, -1});
    s.groups = {{"body", {}, 0}};
    for (int j = 0; j < joints; ++j) {
        s.triangles.push_back({2 * j, 2 * j + 1, 2 * joints});
        s.groups[0].triangles.push_back(j);
    }
    s.materials = {""};
    return s;
}

TEST(Ms3dGeneratedPoses, ChildrenFirstRestRotationsAndKeysOffTheFrames) {
    const std::string path = zelvans::testing::TempPath("children_first.ms3d");
    ASSERT_TRUE(zelvans::testing::WriteFileBytes(path, animtest::WriteMs3d(ChildrenFirstCharacter())));
    ExpectMs3dPoses(path, 7.0f);
}

// Listed children first, the joints still take slots with every parent
// below its children, vertices keep their bones, the bounds right after the
// import hold the rest pose's skin, and the saved model file loads again.
TEST(Ms3dGeneratedPoses, ChildrenFirstFileTakesParentFirstSlotsAndSavesAsAModelFile) {
    const animtest::Ms3dRecipe recipe = ChildrenFirstCharacter();
    const std::string path = zelvans::testing::TempPath("children_first.ms3d");
    ASSERT_TRUE(zelvans::testing::WriteFileBytes(path, animtest::WriteMs3d(recipe)));
    zelvans::testing::ScopedFakePlatform fake;
    CZelvansWorld world;
    ASSERT_EQ(world.AddMilkShapeModel(path.c_str(), 7.0f), ZELVANS_OK);
    auto& model = *static_cast<CZelvansModelAnimated*>(world.models[0]);
    ASSERT_EQ(model.numJoints, recipe.joints.size());
    for (unsigned j = 0; j < model.numJoints; ++j) {
        const CZelvansJoint& joint = *model.joints[j];
        EXPECT_EQ(joint.index, j);
        if (joint.parentIndex != NO_INDEX) {
            EXPECT_LT(joint.parentIndex, j) << joint.name;
        }
        for (unsigned c = 0; c < joint.numChildren; ++c)
            EXPECT_EQ(model.joints[joint.children[c]]->parentIndex, j);
    }
    EXPECT_STREQ(model.joints[0]->name, "Root");
    EXPECT_EQ(model.joints[0]->parentIndex, NO_INDEX);
    EXPECT_EQ(model.joints[model.FindJoint("hand")]->parentIndex, model.FindJoint("forearm"));
    EXPECT_EQ(model.joints[model.FindJoint("head")]->parentIndex, 0) << "parent names ignore case";
    // The file's vertices keep their slots; corners split off them are
    // appended and carry the same skin as the vertex at their place.
    ASSERT_GE(model.numVertices, recipe.vertices.size());
    for (std::uint32_t i = 0; i < recipe.vertices.size(); ++i) {
        const int bone = recipe.vertices[i].bone;
        const AnimatedVertex& v = model.vertices[i];
        if (bone < 0) {
            EXPECT_EQ(v.jointIndex, NO_INDEX);
            continue;
        }
        EXPECT_STREQ(model.joints[v.jointIndex]->name,
                     recipe.joints[static_cast<std::size_t>(bone)].name.c_str())
            << i;
        EXPECT_EQ(v.influences[0].jointIndex, v.jointIndex);
    }
    for (std::uint32_t i = static_cast<std::uint32_t>(recipe.vertices.size()); i < model.numVertices; ++i) {
        const AnimatedVertex& copy = model.vertices[i];
        bool found = false;
        for (std::uint32_t k = 0; k < recipe.vertices.size() && !found; ++k) {
            const AnimatedVertex& v = model.vertices[k];
            found = std::memcmp(v.location, copy.location, sizeof v.location) == 0 &&
                    v.jointIndex == copy.jointIndex;
        }
        EXPECT_TRUE(found) << "split corner " << i << " has no original with its place and bone";
    }
    // Every vertex is used by a triangle of the group: the bounds are theirs.
    Box expected;
    expected.InverseSuperSize();
    for (std::uint32_t i = 0; i < model.numVertices; ++i) {
        const float* p = model.vertices[i].location;
        expected.Resize(Vector(p[0], p[1], p[2], 0.0f));
    }
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR((&model.boundingBox.min.x)[axis], (&expected.min.x)[axis], 1e-4f) << axis;
        EXPECT_NEAR((&model.boundingBox.max.x)[axis], (&expected.max.x)[axis], 1e-4f) << axis;
    }

    const std::string saved = zelvans::testing::TempPath("children_first.zvm");
    ASSERT_EQ(world.SaveModel(model.name, saved.c_str(), 0), 1u);
    CZelvansModel* loaded = nullptr;
    ASSERT_EQ(world.LoadModel(saved.c_str(), &loaded, 0), ZELVANS_OK);
    auto& again = *static_cast<CZelvansModelAnimated*>(loaded);
    ASSERT_EQ(again.numJoints, model.numJoints);
    for (unsigned j = 0; j < again.numJoints; ++j) {
        EXPECT_STREQ(again.joints[j]->name, model.joints[j]->name);
        for (int i = 12; i < 15; ++i)
            EXPECT_NEAR(again.joints[j]->absoluteMatrix.m[i], model.joints[j]->absoluteMatrix.m[i], 1e-4f)
                << j;
    }
}

}  // namespace
