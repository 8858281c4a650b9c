// The per-frame posing paths (row-wise products, rotations that mix two rows,
// batched sines and cosines, rotations applied straight to the parent's rows,
// inline box corners and planes) against a plain evaluation written
// out here: full 4x4 products element by element, one matrix per axis, and
// the public Vector and Plane operations. Random poses; every element within
// 1e-5.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include <zelvans/animation.h>
#include <zelvans/joint.h>
#include <zelvans/math.h>
#include <zelvans/model.h>
#include <zelvans/obb.h>
#include <zelvans/timer.h>

#include "animation/pose.h"
#include "animation/rotation_order.h"
#include "fake_platform.h"
#include "math/sin_cos.h"

namespace {

constexpr float kTolerance = 1e-5f;

// out = a then b applied first, element by element (the textbook definition).
Matrix PlainProduct(const Matrix& a, const Matrix& b) {
    Matrix out;
    for (unsigned i = 0; i < 4; ++i) {
        for (unsigned j = 0; j < 4; ++j) {
            float sum = 0.0f;
            for (unsigned k = 0; k < 4; ++k) sum += b.m[4 * i + k] * a.m[4 * k + j];
            out.m[4 * i + j] = sum;
        }
    }
    return out;
}

Matrix AxisRotation(unsigned axis, float angle) {
    Matrix r;
    if (axis == 0) MatrixRotationX(&r, angle);
    if (axis == 1) MatrixRotationY(&r, angle);
    if (axis == 2) MatrixRotationZ(&r, angle);
    return r;
}

// The joint's local matrix: its three axis rotations in the order's sequence,
// then the translation.
Matrix PlainLocal(unsigned char order, const float rotation[3], const float position[3]) {
    static const unsigned kSequences[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2},
                                              {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    Matrix m;
    for (unsigned axis : kSequences[order - 1]) m = PlainProduct(m, AxisRotation(axis, rotation[axis]));
    MatrixTranslation(&m, position[0], position[1], position[2]);
    return m;
}

void ExpectMatrixNear(const Matrix& actual, const Matrix& expected, const char* what, unsigned index) {
    for (int i = 0; i < 16; ++i) {
        const float scale = std::fmax(1.0f, std::fabs(expected.m[i]));
        ASSERT_NEAR(actual.m[i], expected.m[i], kTolerance * scale)
            << what << " " << index << " element " << i;
    }
}

Matrix RandomMatrix(std::mt19937& rng) {
    std::uniform_real_distribution<float> value(-10.0f, 10.0f);
    Matrix m;
    for (float& e : m.m) e = value(rng);
    return m;
}

TEST(PoseReference, MatrixProductMatchesTheElementwiseDefinitionBitForBit) {
    std::mt19937 rng(7);
    for (int trial = 0; trial < 200; ++trial) {
        const Matrix a = RandomMatrix(rng), b = RandomMatrix(rng);
        const Matrix expected = PlainProduct(a, b);
        Matrix out;
        MatrixMultiply(&out, &a, &b);
        Matrix self = a;
        self *= b;
        for (int i = 0; i < 16; ++i) {
            ASSERT_EQ(out.m[i], expected.m[i]) << trial;
            ASSERT_EQ(self.m[i], expected.m[i]) << trial;
        }
    }
}

TEST(PoseReference, MatrixMultiplyIntoAnInputKeepsItsPartialSums) {
    // With out == a, each element read after it was written uses the new value.
    Matrix a;
    for (int i = 0; i < 16; ++i) a.m[i] = static_cast<float>(i + 1);
    Matrix b = a;
    Matrix expected = a;
    for (unsigned i = 0; i < 4; ++i) {
        for (unsigned j = 0; j < 4; ++j) {
            float& e = expected.m[4 * i + j];
            e = 0.0f;
            for (unsigned k = 0; k < 4; ++k) e += b.m[4 * i + k] * expected.m[4 * k + j];
        }
    }
    MatrixMultiply(&a, &a, &b);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(a.m[i], expected.m[i]) << i;
}

TEST(PoseReference, RotationOrdersMatchFullProductsOnAnyMatrix) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> angle(-7.0f, 7.0f);
    for (int trial = 0; trial < 300; ++trial) {
        const unsigned char order = static_cast<unsigned char>(1 + trial % 6);
        const float rotation[3] = {angle(rng), angle(rng), angle(rng)};
        const Matrix start = RandomMatrix(rng);
        Matrix fast = start;
        zelvans::ApplyRotationOrder(order, rotation[0], rotation[1], rotation[2], &fast);
        static const unsigned kSequences[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2},
                                                  {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
        Matrix plain = start;
        for (unsigned axis : kSequences[order - 1])
            plain = PlainProduct(plain, AxisRotation(axis, rotation[axis]));
        ExpectMatrixNear(fast, plain, "trial", static_cast<unsigned>(trial));
    }
}

// Angles of every size the posing meets and beyond, odd counts (the last few
// go through a padded group), and the values the library must decide.
TEST(PoseReference, BatchedSinesAndCosinesMatchTheLibrary) {
    std::mt19937 rng(13);
    std::vector<float> angles;
    for (float range : {1.0f, 7.0f, 100.0f, 8192.0f, 1e6f}) {
        std::uniform_real_distribution<float> angle(-range, range);
        for (int i = 0; i < 1001; ++i) angles.push_back(angle(rng));
    }
    const float inf = std::numeric_limits<float>::infinity();
    for (float special :
         {0.0f, -0.0f, 0.7853982f, 1.5707964f, 3.1415927f, -3.1415927f, 8192.0f, 8192.5f, inf, -inf,
          std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::denorm_min()})
        angles.push_back(special);
    for (std::size_t count :
         {angles.size(), std::size_t{0}, std::size_t{1}, std::size_t{3}, std::size_t{6}}) {
        std::vector<float> sines(count), cosines(count);
        zelvans::SinCosMany(angles.data(), count, sines.data(), cosines.data());
        for (std::size_t i = 0; i < count; ++i) {
            const float x = angles[i];
            const float librarySin = std::sin(x), libraryCos = std::cos(x);
            if (std::isnan(librarySin)) {
                EXPECT_TRUE(std::isnan(sines[i]) && std::isnan(cosines[i])) << x;
                continue;
            }
            // Three units in the last place of a value of size 1.
            EXPECT_NEAR(sines[i], librarySin, 3.6e-7f) << x;
            EXPECT_NEAR(cosines[i], libraryCos, 3.6e-7f) << x;
        }
    }
}

// Rollback across machines needs the same poses everywhere: a fixed scene,
// played and blended, gives these exact bits on every path (the portable
// build runs this test too). Any change to the posing arithmetic changes
// them, and with them every recorded match.
TEST(PoseReference, PosesHaveTheSameBitsOnEveryPath) {
    zelvans::testing::ScopedFakePlatform fake;
    CZelvansTimer timer{"bits"};
    std::mt19937 rng(41);
    // From the generator's own integers: the distributions differ between
    // standard libraries.
    const auto uniform = [&rng](float low, float high) {
        return low + (high - low) * static_cast<float>(rng() % 1000001u) / 1000000.0f;
    };
    constexpr unsigned kJoints = 40;
    CZelvansModelAnimated model;
    for (unsigned j = 0; j < kJoints; ++j) {
        CZelvansJoint* joint = nullptr;
        ASSERT_EQ(model.AddNewJoint(&joint, j == 0 ? NO_INDEX : static_cast<unsigned>(rng() % j)), 0u);
        joint->rotationOrder = static_cast<std::uint8_t>(1 + rng() % 6);
    }
    model.InitJoints(0);
    for (const char* name : {"first", "second"}) {
        CZelvansAnimationData* animation = nullptr;
        ASSERT_EQ(model.AddNewAnimation(name, 0, &animation), 0u);
        animation->duration = 1000.0f;
        for (unsigned j = 0; j < kJoints; ++j) {
            for (float t = 0.0f; t <= 1000.0f; t += 1000.0f / 30.0f) {
                const float position[3] = {uniform(-10, 10), uniform(-10, 10), uniform(-10, 10)};
                const float rotation[3] = {uniform(-7, 7), uniform(-7, 7), uniform(-7, 7)};
                animation->tracks[j]->InsertKey(KEY_POSITION, t, position);
                animation->tracks[j]->InsertKey(KEY_ROTATION, t, rotation);
            }
        }
    }
    model.timer = &timer;
    model.StartAnimation();
    model.LoadFrame(model.animations[0], 0);
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a over every matrix after every step
    const auto addPose = [&] {
        for (unsigned j = 0; j < kJoints; ++j) {
            unsigned char bytes[sizeof(Matrix)];
            std::memcpy(bytes, model.joints[j]->finalMatrix.m, sizeof bytes);
            for (unsigned char b : bytes) hash = (hash ^ b) * 1099511628211ull;
        }
    };
    for (int frame = 0; frame < 50; ++frame) {
        ASSERT_EQ(model.AdvanceAnimation(frame * 1000.0f / 60.0f), 0u);
        addPose();
        fake->AdvanceMs(1000.0 / 60.0);
        ASSERT_EQ(model.BlendAnimation(0, 1, 1.0f, 1.25f, frame / 50.0f, 40.0f), 0u);
        addPose();
    }
    EXPECT_EQ(hash, 0xe6f1756811da26d4ull) << std::hex << hash;
}

// Poses (and the hit boxes on them) must not depend on the processor: every
// path built here, at every offset into the batch, gives the portable
// path's bits. Angles cover all quadrants, the reduction's edge, and groups
// that mix reducible angles with ones reduced apart.
TEST(PoseReference, SineAndCosinePathsAgreeBitForBit) {
    std::mt19937 rng(29);
    std::vector<float> angles;
    for (float range : {0.8f, 3.2f, 7.0f, 100.0f, 8192.0f}) {
        std::uniform_real_distribution<float> angle(-range, range);
        for (int i = 0; i < 2000; ++i) angles.push_back(angle(rng));
    }
    for (int k = -64; k <= 64; ++k) {  // near multiples of pi/4, each side
        const float edge = static_cast<float>(k) * 0.78539816f;
        angles.insert(angles.end(), {edge, std::nextafter(edge, 100.0f), std::nextafter(edge, -100.0f)});
    }
    const float inf = std::numeric_limits<float>::infinity();
    angles.insert(angles.end(),
                  {1.0f, 8192.5f, 2.0f, -inf, 3.0f, 4.0f, std::numeric_limits<float>::quiet_NaN(), 5.0f, 6.0f,
                   1e7f, 0.0f, -0.0f, std::numeric_limits<float>::denorm_min()});

    const std::size_t n = angles.size();
    std::vector<float> portableSin(n), portableCos(n);
    ASSERT_TRUE(zelvans::SinCosManyOn(zelvans::SinCosPath::kPortable, angles.data(), n, portableSin.data(),
                                      portableCos.data()));
    const auto sameBits = [](float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    for (zelvans::SinCosPath path : {zelvans::SinCosPath::kSse2, zelvans::SinCosPath::kAvx2}) {
        for (std::size_t start : {std::size_t{0}, std::size_t{1}, std::size_t{3}, std::size_t{5}}) {
            const std::size_t count = n - start;
            std::vector<float> sines(count), cosines(count);
            if (!zelvans::SinCosManyOn(path, angles.data() + start, count, sines.data(), cosines.data()))
                continue;
            for (std::size_t i = 0; i < count; ++i) {
                const float x = angles[start + i];
                ASSERT_TRUE(sameBits(sines[i], portableSin[start + i]) ||
                            (std::isnan(x) && std::isnan(sines[i])))
                    << "path " << static_cast<int>(path) << " sin " << x;
                ASSERT_TRUE(sameBits(cosines[i], portableCos[start + i]) ||
                            (std::isnan(x) && std::isnan(cosines[i])))
                    << "path " << static_cast<int>(path) << " cos " << x;
            }
        }
    }
    // SinCosMany is one of those paths.
    std::vector<float> sines(n), cosines(n);
    zelvans::SinCosMany(angles.data(), n, sines.data(), cosines.data());
    for (std::size_t i = 0; i < n; ++i) {
        if (std::isnan(angles[i])) continue;
        ASSERT_TRUE(sameBits(sines[i], portableSin[i]) && sameBits(cosines[i], portableCos[i])) << angles[i];
    }
}

// A random tree of 60 joints (each parent before its child) with two keys per
// track, played at random times: every finalMatrix against the plain chain.
TEST(PoseReference, AdvanceAnimationMatchesThePlainChainOnRandomPoses) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> angle(-6.3f, 6.3f), offset(-10.0f, 10.0f), time(0.0f, 1000.0f);
    constexpr unsigned kJoints = 60;
    CZelvansModelAnimated model;
    unsigned parents[kJoints];
    for (unsigned j = 0; j < kJoints; ++j) {
        CZelvansJoint* joint = nullptr;
        parents[j] = j == 0 ? NO_INDEX : std::uniform_int_distribution<unsigned>(0, j - 1)(rng);
        ASSERT_EQ(model.AddNewJoint(&joint, parents[j]), 0u);
        joint->rotationOrder = static_cast<std::uint8_t>(1 + rng() % 6);
    }
    model.InitJoints(0);
    CZelvansAnimationData* animation = nullptr;
    ASSERT_EQ(model.AddNewAnimation("random", 0, &animation), 0u);
    animation->duration = 1000.0f;
    float keys[kJoints][2][2][3];  // joint, key (t = 0, t = 1000), position/rotation, axis
    for (unsigned j = 0; j < kJoints; ++j) {
        for (int k = 0; k < 2; ++k) {
            for (int axis = 0; axis < 3; ++axis) {
                keys[j][k][0][axis] = offset(rng);
                keys[j][k][1][axis] = angle(rng);
            }
            animation->tracks[j]->InsertKey(KEY_POSITION, 1000.0f * k, keys[j][k][0]);
            animation->tracks[j]->InsertKey(KEY_ROTATION, 1000.0f * k, keys[j][k][1]);
        }
    }
    model.LoadFrame(animation, 0);
    for (int trial = 0; trial < 20; ++trial) {
        const float t = time(rng);
        model.RestartAnimation(0);  // the cursors only move forward
        ASSERT_EQ(model.AdvanceAnimation(t), 0u);
        const float f = t / 1000.0f;
        Matrix plainFinal[kJoints];
        for (unsigned j = 0; j < kJoints; ++j) {
            float position[3], rotation[3];
            for (int axis = 0; axis < 3; ++axis) {
                position[axis] = keys[j][0][0][axis] + (keys[j][1][0][axis] - keys[j][0][0][axis]) * f;
                rotation[axis] = keys[j][0][1][axis] + (keys[j][1][1][axis] - keys[j][0][1][axis]) * f;
            }
            const Matrix local = PlainLocal(model.joints[j]->rotationOrder, rotation, position);
            plainFinal[j] = parents[j] == NO_INDEX ? local : PlainProduct(plainFinal[parents[j]], local);
            ExpectMatrixNear(model.joints[j]->finalMatrix, plainFinal[j], "joint", j);
        }
    }
}

// Boxes turned or not, on a turned and moved model: corners and planes against
// the public operations that define them.
TEST(PoseReference, BoxPosesMatchTransformAndSetFromPoints) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> angle(-3.2f, 3.2f), offset(-5.0f, 5.0f);
    for (int trial = 0; trial < 100; ++trial) {
        CZelvansOBB box;
        box.SetSize(0.5f + (trial % 7), 1.0f + (trial % 3), 0.25f + (trial % 5));
        box.translation.SetValue(offset(rng), offset(rng), offset(rng), 0.0f);
        if (trial % 2 == 1) box.rotation.SetValue(angle(rng), angle(rng), angle(rng), 0.0f);
        const Matrix joint = PlainProduct(AxisRotation(trial % 3, angle(rng)), RandomMatrix(rng));
        const Vector orientation(0.0f, 57.0f * angle(rng), 0.0f, 0.0f);
        const Vector location(offset(rng), offset(rng), offset(rng), 0.0f);
        box.UpdatePose(joint, &orientation, &location);

        Matrix world, turn;
        MatrixRotationY(&world, orientation.y * 0.017453292f);
        MatrixTranslation(&world, location.x, location.y, location.z);
        MatrixRotationYawPitchRoll(&turn, box.rotation.z, box.rotation.y, box.rotation.x);
        MatrixTranslation(&turn, box.translation.x, box.translation.y, box.translation.z);
        const Matrix placed = PlainProduct(world, PlainProduct(joint, turn));
        Vector corners[8];
        for (int i = 0; i < 8; ++i) {
            corners[i] = box.localCorners[i];
            corners[i].Transform(placed);
            const float scale =
                std::fmax(1.0f, std::fabs(corners[i].x) + std::fabs(corners[i].y) + std::fabs(corners[i].z));
            ASSERT_NEAR(box.corners[i].x, corners[i].x, kTolerance * scale) << trial;
            ASSERT_NEAR(box.corners[i].y, corners[i].y, kTolerance * scale) << trial;
            ASSERT_NEAR(box.corners[i].z, corners[i].z, kTolerance * scale) << trial;
        }
        for (int k = 0; k < 6; ++k) {
            Plane plane;
            plane.SetFromPoints(corners[OBB_FACES[k][0]], corners[OBB_FACES[k][1]], corners[OBB_FACES[k][3]]);
            ASSERT_NEAR(box.planes[k].normal.x, plane.normal.x, kTolerance) << trial << " face " << k;
            ASSERT_NEAR(box.planes[k].normal.y, plane.normal.y, kTolerance) << trial << " face " << k;
            ASSERT_NEAR(box.planes[k].normal.z, plane.normal.z, kTolerance) << trial << " face " << k;
            ASSERT_NEAR(box.planes[k].distance, plane.distance,
                        kTolerance * std::fmax(1.0f, std::fabs(plane.distance)))
                << trial << " face " << k;
        }
    }
}

// Two animations of two keys per track on a random tree, blended at random
// weights and times: every finalMatrix against the plain chain of the mixed
// positions and angles (the outgoing angles past 6.25 counted from a full
// turn). Joints past the second animation's tracks mix in their rest
// position and no turn.
TEST(PoseReference, BlendAnimationMatchesThePlainChainOnRandomPoses) {
    zelvans::testing::ScopedFakePlatform fake;
    CZelvansTimer timer{"blend"};
    std::mt19937 rng(19);
    std::uniform_real_distribution<float> angle(-6.3f, 6.6f), offset(-10.0f, 10.0f), unit(0.0f, 1.0f);
    constexpr unsigned kJoints = 37, kTracked = 30;
    CZelvansModelAnimated model;
    unsigned parents[kJoints];
    float rest[kJoints][3];
    for (unsigned j = 0; j < kJoints; ++j) {
        CZelvansJoint* joint = nullptr;
        parents[j] = j == 0 ? NO_INDEX : std::uniform_int_distribution<unsigned>(0, j - 1)(rng);
        ASSERT_EQ(model.AddNewJoint(&joint, parents[j]), 0u);
        joint->rotationOrder = static_cast<std::uint8_t>(1 + rng() % 6);
        for (int axis = 0; axis < 3; ++axis) joint->translation[axis].initial = rest[j][axis] = offset(rng);
    }
    model.InitJoints(0);
    float keys[2][kJoints][2][2][3];  // animation, joint, key (t = 0, t = 1000), position/rotation, axis
    for (int a = 0; a < 2; ++a) {
        CZelvansAnimationData* animation = nullptr;
        ASSERT_EQ(model.AddNewAnimation(a == 0 ? "from" : "to", 0, &animation), 0u);
        animation->duration = 1000.0f;
        for (unsigned j = 0; j < kJoints; ++j) {
            for (int k = 0; k < 2; ++k) {
                for (int axis = 0; axis < 3; ++axis) {
                    keys[a][j][k][0][axis] = offset(rng);
                    keys[a][j][k][1][axis] = angle(rng);
                }
                if (a == 1 && j >= kTracked) continue;
                animation->tracks[j]->InsertKey(KEY_POSITION, 1000.0f * k, keys[a][j][k][0]);
                animation->tracks[j]->InsertKey(KEY_ROTATION, 1000.0f * k, keys[a][j][k][1]);
            }
        }
    }
    // Later joints have no track in the second animation.
    for (unsigned j = kTracked; j < kJoints; ++j) {
        delete model.animations[1]->tracks[j];
        model.animations[1]->tracks[j] = nullptr;
    }
    model.animations[1]->numJoints = kTracked;
    model.timer = &timer;
    for (int trial = 0; trial < 20; ++trial) {
        const float weight = unit(rng), firstOffset = 300.0f * unit(rng);
        model.StartAnimation();
        fake->AdvanceMs(700.0 * unit(rng));
        model.LoadFrame(model.animations[1], 0);  // the cursors only move forward
        model.LoadFrame(model.animations[0], 0);
        ASSERT_EQ(model.BlendAnimation(0, 1, 1, 1, weight, firstOffset), 0u);
        const float now = static_cast<float>(model.GetTickCount());
        const float fractions[2] = {(now + firstOffset) / 1000.0f, now / 1000.0f};
        Matrix plainFinal[kJoints];
        for (unsigned j = 0; j < kJoints; ++j) {
            float position[3] = {0, 0, 0}, rotation[3] = {0, 0, 0};
            for (int a = 0; a < 2; ++a) {
                const float share = a == 0 ? 1.0f - weight : weight, f = fractions[a];
                for (int axis = 0; axis < 3; ++axis) {
                    float p = rest[j][axis], r = 0.0f;
                    if (a == 0 || j < kTracked) {
                        p = keys[a][j][0][0][axis] + (keys[a][j][1][0][axis] - keys[a][j][0][0][axis]) * f;
                        r = keys[a][j][0][1][axis] + (keys[a][j][1][1][axis] - keys[a][j][0][1][axis]) * f;
                    }
                    if (a == 0 && r > 6.25f) r = 6.2831855f - r;
                    position[axis] += p * share;
                    rotation[axis] += r * share;
                }
            }
            const Matrix local = PlainLocal(model.joints[j]->rotationOrder, rotation, position);
            plainFinal[j] = parents[j] == NO_INDEX ? local : PlainProduct(plainFinal[parents[j]], local);
            ExpectMatrixNear(model.joints[j]->finalMatrix, plainFinal[j], "joint", j);
        }
    }
    model.timer = nullptr;
}

}  // namespace
