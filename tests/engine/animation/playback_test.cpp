// Ring evaluation, playback, blending and the world's per-frame operations.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <zelvans/animation.h>
#include <zelvans/joint.h>
#include <zelvans/model.h>
#include <zelvans/result.h>
#include <zelvans/timer.h>
#include <zelvans/world.h>

#include "animation/pose.h"
#include "animation_test_util.h"
#include "fake_platform.h"

namespace {

using animtest::Insert;
using zelvans::testing::ScopedFakePlatform;

float Eval(JointTrack& track, float s, float t) {
    float out[3] = {-999, -999, -999};
    zelvans::EvaluateRing(track.positionCursor, track.positionKeys, track.numPositionKeys, s, t, out);
    return out[0];
}

TEST(Evaluate, BeforeBetweenAndAfterKeys) {
    JointTrack track;
    Insert(track, KEY_POSITION, 100, 10);
    Insert(track, KEY_POSITION, 300, 30);
    Insert(track, KEY_POSITION, 700, 70);
    struct Case {
        float time, scale, expected;
    } cases[] = {
        {0, 1, 10},    // before the first key: the first key holds
        {100, 1, 10},  // on the first key
        {200, 1, 20},  // between keys 0 and 1
        {500, 1, 50},  // between keys 1 and 2
        {700, 1, 70},  // on the last key
        {400, 2, 20},  // key times scaled by 2: 400 ms is 200 in key time
    };
    for (const Case& c : cases) {
        track.Rewind();
        EXPECT_FLOAT_EQ(Eval(track, c.scale, c.time), c.expected) << c.time << " x" << c.scale;
    }
}

TEST(Evaluate, CursorContinuesForwardAndExtrapolatesInsteadOfSearching) {
    JointTrack track;
    Insert(track, KEY_POSITION, 100, 10);
    Insert(track, KEY_POSITION, 300, 30);
    track.Rewind();
    EXPECT_FLOAT_EQ(Eval(track, 1, 250), 25);
    EXPECT_EQ(track.positionCursor->key->time, 300.0f);
    // Past the last key the walk wraps, stops after n steps and extrapolates
    // from the pair it reached.
    EXPECT_FLOAT_EQ(Eval(track, 1, 350), 35);
    // An earlier time without a rewind does not move the cursor back.
    EXPECT_FLOAT_EQ(Eval(track, 1, 50), 5);
    // From a rewound cursor, a time past the end wraps round to the first key.
    track.Rewind();
    EXPECT_FLOAT_EQ(Eval(track, 1, 350), 10);
}

// A two-joint model whose root moves along x from 0 to 100 over 0..1000 ms
// and whose child turns about x from 0 to 1 rad.
struct Rig {
    ScopedFakePlatform fake;
    CZelvansModelAnimated model;
    CZelvansTimer timer{"rig"};
    CZelvansAnimationData* walk = nullptr;

    Rig() {
        animtest::AddChain(model, 2);
        model.joints[1]->translation[1].initial = 5.0f;
        model.InitJoints(0);
        model.timer = &timer;
        walk = animtest::NewAnimation(model, "walk");
        Insert(*walk->tracks[0], KEY_POSITION, 0, 0);
        Insert(*walk->tracks[0], KEY_POSITION, 1000, 100);
        Insert(*walk->tracks[1], KEY_ROTATION, 0, 0);
        Insert(*walk->tracks[1], KEY_ROTATION, 1000, 1);
    }
    ~Rig() { model.timer = nullptr; }
    float RootX() const { return model.joints[0]->finalMatrix.m[12]; }
};

TEST(Playback, NothingPlaysUntilLoadFrameChoosesAnAnimation) {
    Rig rig;
    EXPECT_EQ(rig.model.AdvanceAnimation(10), ZELVANS_FAIL);
    EXPECT_EQ(rig.model.LoadFrame(rig.walk, 123.0f), ZELVANS_OK);
    EXPECT_EQ(rig.model.currentAnimation, 0);
    EXPECT_EQ(rig.model.AdvanceAnimation(250), ZELVANS_OK);
    EXPECT_FLOAT_EQ(rig.RootX(), 25);
}

// Posing at a time the host passes: the same pose as playback at that clock
// reading, in any order of times, wrapping past the end; the clock untouched.
TEST(PoseAt, AnyTimeInAnyOrderGivesPlaybacksPoseWithoutTheClock) {
    Rig rig;
    const double clockBefore = rig.model.GetTickCount();
    const struct {
        float time, rootX;
    } cases[] = {{750, 75}, {250, 25}, {1000, 100}, {0, 0}, {1250, 25}, {2500, 50}, {500, 50}};
    for (const auto& c : cases) {
        ASSERT_EQ(zelvans::PoseAnimationAt(rig.model, 0, c.time), ZELVANS_OK) << c.time;
        EXPECT_FLOAT_EQ(rig.RootX(), c.rootX) << c.time;
    }
    EXPECT_EQ(rig.model.currentAnimation, 0);
    EXPECT_EQ(rig.model.GetTickCount(), clockBefore);
    // The child's turn matches what AdvanceAnimation gives at that reading.
    zelvans::PoseAnimationAt(rig.model, 0, 400);
    const Matrix posed = rig.model.joints[1]->finalMatrix;
    rig.model.LoadFrame(rig.walk, 0);
    rig.model.AdvanceAnimation(400);
    EXPECT_EQ(std::memcmp(&posed, &rig.model.joints[1]->finalMatrix, sizeof posed), 0);
}

TEST(PoseAt, EmptySlotsAndBadTimesChangeNothing) {
    Rig rig;
    zelvans::PoseAnimationAt(rig.model, 0, 300);
    for (const auto& c : {std::make_pair(1u, 10.0f), std::make_pair(300u, 10.0f), std::make_pair(0u, -1.0f),
                          std::make_pair(0u, std::nanf(""))}) {
        EXPECT_EQ(zelvans::PoseAnimationAt(rig.model, c.first, c.second), ZELVANS_FAIL) << c.first;
        EXPECT_FLOAT_EQ(rig.RootX(), 30);
    }
}

// A host may build an animation with joints but no track table: its joints
// stand at rest instead of being read through a null table.
TEST(Playback, AnAnimationWithoutATrackTablePosesTheRest) {
    Rig rig;
    rig.model.LoadFrame(rig.walk, 0);
    for (unsigned i = 0; i < rig.walk->numJoints; ++i) delete rig.walk->tracks[i];
    delete[] rig.walk->tracks;
    rig.walk->tracks = nullptr;
    EXPECT_EQ(rig.model.AdvanceAnimation(500), ZELVANS_OK);
    EXPECT_FLOAT_EQ(rig.RootX(), 0);
    EXPECT_FLOAT_EQ(rig.model.joints[1]->finalMatrix.m[13], 5);
}

TEST(Playback, NegativeTimeReadsTheTimerAndGivenTimeIgnoresIt) {
    Rig rig;
    rig.model.LoadFrame(rig.walk, 0);
    rig.model.StartAnimation();
    rig.fake->AdvanceMs(400);
    ASSERT_EQ(rig.model.AdvanceAnimation(-1.0f), ZELVANS_OK);
    EXPECT_NEAR(rig.RootX(), 40, 1e-3);
    ASSERT_EQ(rig.model.AdvanceAnimation(600.0f), ZELVANS_OK);
    EXPECT_NEAR(rig.RootX(), 60, 1e-3);
    // The child follows its parent and turns by its own key.
    const Matrix& child = rig.model.joints[1]->finalMatrix;
    EXPECT_NEAR(child.m[12], 60, 1e-3);
    EXPECT_NEAR(child.m[13], 5, 1e-4);
    EXPECT_NEAR(child.m[5], std::cos(0.6f), 1e-5);
}

TEST(Playback, LoopEdgeWithTimeScaleTwo) {
    Rig rig;
    rig.model.timeScale = 2.0f;
    rig.model.LoadFrame(rig.walk, 0);
    rig.model.StartAnimation();
    rig.fake->AdvanceMs(1500);
    ASSERT_EQ(rig.model.AdvanceAnimation(1999), ZELVANS_OK);
    EXPECT_NEAR(rig.RootX(), 99.95f, 1e-3);
    EXPECT_NEAR(rig.timer.GetTime(), 1500, 1e-3) << "1999 ms still plays: no reset";
    ASSERT_EQ(rig.model.AdvanceAnimation(2000), ZELVANS_OK);
    EXPECT_NEAR(rig.RootX(), 100, 1e-3) << "the end itself plays";
    ASSERT_EQ(rig.model.AdvanceAnimation(2001), ZELVANS_OK);
    EXPECT_FLOAT_EQ(rig.RootX(), 0) << "past the end: rewind and pose time 0";
    EXPECT_NEAR(rig.timer.GetTime(), 0, 1e-3) << "and the clock restarts";
    rig.fake->AdvanceMs(200);
    rig.model.AdvanceAnimation(-1);
    EXPECT_NEAR(rig.RootX(), 10, 1e-3);
}

TEST(Playback, JointsWithoutKeysTakeRestTranslationAndNoRotation) {
    Rig rig;
    rig.model.joints[0]->translation[2].initial = 4.0f;  // root has no z keys, but a position ring
    CZelvansAnimationData* still = animtest::NewAnimation(rig.model, "still");
    rig.model.LoadFrame(still, 0);
    ASSERT_EQ(rig.model.AdvanceAnimation(100), ZELVANS_OK);
    EXPECT_FLOAT_EQ(rig.model.joints[0]->finalMatrix.m[14], 4.0f);
    EXPECT_FLOAT_EQ(rig.model.joints[1]->finalMatrix.m[13], 5.0f);
    EXPECT_FLOAT_EQ(rig.model.joints[1]->finalMatrix.m[5], 1.0f);
}

TEST(Playback, PausedTimerHoldsThePose) {
    Rig rig;
    rig.model.LoadFrame(rig.walk, 0);
    rig.model.StartAnimation();
    rig.fake->AdvanceMs(300);
    rig.model.PauseAnimation();
    rig.fake->AdvanceMs(300);
    rig.model.AdvanceAnimation(-1);
    EXPECT_NEAR(rig.RootX(), 30, 1e-3);
    rig.model.UnpauseAnimation();
    rig.fake->AdvanceMs(100);
    rig.model.AdvanceAnimation(-1);
    EXPECT_NEAR(rig.RootX(), 40, 1e-3);
    EXPECT_NEAR(rig.model.GetTickCount(), 400, 1e-3);
}

TEST(Playback, EmptiedSlotsAndMissingTimerAreHarmless) {
    Rig rig;
    rig.model.LoadFrame(rig.walk, 0);
    rig.model.AdvanceAnimation(500);
    ASSERT_EQ(rig.model.RemoveAnimation("walk"), ZELVANS_OK);
    const Matrix before = rig.model.joints[0]->finalMatrix;
    EXPECT_EQ(rig.model.AdvanceAnimation(100), ZELVANS_FAIL);
    EXPECT_EQ(rig.model.RestartAnimation(1), ZELVANS_OK);
    EXPECT_EQ(rig.model.BlendAnimation(0, 1, 1, 1, 0.5f, 0), ZELVANS_OK);
    EXPECT_EQ(rig.model.BlendAnimation(200, 255, 1, 1, 0.5f, 0), ZELVANS_OK);
    EXPECT_EQ(std::memcmp(before.m, rig.model.joints[0]->finalMatrix.m, sizeof before.m), 0);

    // Without a timer: clock operations do nothing and -1 poses time 0.
    CZelvansAnimationData* again = animtest::NewAnimation(rig.model, "again");
    Insert(*again->tracks[0], KEY_POSITION, 0, 3);
    Insert(*again->tracks[0], KEY_POSITION, 1000, 13);
    rig.model.timer = nullptr;
    EXPECT_EQ(rig.model.StartAnimation(), ZELVANS_OK);
    EXPECT_EQ(rig.model.PauseAnimation(), ZELVANS_OK);
    EXPECT_EQ(rig.model.UnpauseAnimation(), ZELVANS_OK);
    EXPECT_EQ(rig.model.GetTickCount(), 0.0);
    rig.model.LoadFrame(again, 0);
    EXPECT_EQ(rig.model.AdvanceAnimation(-1), ZELVANS_OK);
    EXPECT_FLOAT_EQ(rig.RootX(), 3);
    EXPECT_EQ(rig.model.AdvanceAnimation(5000), ZELVANS_OK);  // restart without a clock
    EXPECT_FLOAT_EQ(rig.RootX(), 3);
}

TEST(Playback, SlotsFrom128OnDoNotPlay) {
    Rig rig;
    rig.model.currentAnimation = 128;
    EXPECT_EQ(rig.model.AdvanceAnimation(0), ZELVANS_FAIL);
}

TEST(Playback, SetTransformValuesWritesCurrentsOfKeyedChannelsOnly) {
    Rig rig;
    rig.model.joints[0]->rotation[1].current = 0.25f;
    ASSERT_EQ(rig.model.SetTransformValues(rig.walk, 500), ZELVANS_OK);
    EXPECT_FLOAT_EQ(rig.model.joints[0]->translation[0].current, 50);
    EXPECT_FLOAT_EQ(rig.model.joints[0]->rotation[1].current, 0.25f);
    EXPECT_FLOAT_EQ(rig.model.joints[1]->rotation[0].current, 0.5f);
    EXPECT_FLOAT_EQ(rig.model.joints[0]->absoluteMatrix.m[12], 50) << "UpdateJoint ran";
    EXPECT_EQ(rig.model.SetTransformValues(nullptr, 0), ZELVANS_OK);
}

// Rig with a second animation: root at x = 200 constant, no rotation keys.
struct BlendRig : Rig {
    CZelvansAnimationData* hold = nullptr;
    BlendRig() {
        hold = animtest::NewAnimation(model, "hold");
        Insert(*hold->tracks[0], KEY_POSITION, 0, 200);
        Insert(*hold->tracks[0], KEY_POSITION, 1000, 200);
    }
};

TEST(Blend, WeightZeroIsTheFirstAtItsOffsetAndRewindsTheSecond) {
    BlendRig rig;
    rig.model.StartAnimation();  // now = 0: the second stays where it was rewound to
    rig.hold->tracks[0]->positionCursor = rig.hold->tracks[0]->positionKeys->next;
    ASSERT_EQ(rig.model.BlendAnimation(0, 1, 1, 1, 0.0f, 400.0f), ZELVANS_OK);
    EXPECT_NEAR(rig.RootX(), 40, 1e-3);
    EXPECT_EQ(rig.hold->tracks[0]->positionCursor, rig.hold->tracks[0]->positionKeys);
    EXPECT_EQ(rig.model.currentAnimation, 255) << "blending leaves the current animation";
}

TEST(Blend, WeightOneIsTheSecondAndHalfMixesWithZeroAnglesForEmptyRings) {
    BlendRig rig;
    rig.model.StartAnimation();
    rig.fake->AdvanceMs(500);
    rig.model.BlendAnimation(0, 1, 1, 1, 1.0f, 0);
    EXPECT_NEAR(rig.RootX(), 200, 1e-3);
    EXPECT_NEAR(rig.model.joints[1]->finalMatrix.m[5], 1.0f, 1e-6);

    BlendRig half;
    half.model.StartAnimation();
    half.fake->AdvanceMs(500);
    half.model.BlendAnimation(0, 1, 1, 1, 0.5f, 0);
    EXPECT_NEAR(half.RootX(), 0.5f * 50 + 0.5f * 200, 1e-3);
    // Child: 0.5 rad from the first, nothing from the second's empty ring.
    EXPECT_NEAR(half.model.joints[1]->finalMatrix.m[5], std::cos(0.25f), 1e-5);
}

TEST(Blend, FirstAnimationAnglesAboveSixPointTwoFiveWrap) {
    struct Case {
        float angle, expected;
    } cases[] = {{6.27f, 6.2831855f - 6.27f}, {6.25f, 6.25f}, {1.0f, 1.0f}};
    for (const Case& c : cases) {
        BlendRig rig;
        CZelvansAnimationData* turn = animtest::NewAnimation(rig.model, "turn");
        Insert(*turn->tracks[1], KEY_ROTATION, 0, c.angle);
        rig.model.BlendAnimation(turn->index, 1, 1, 1, 0.0f, 0);
        Matrix expected;
        MatrixRotationX(&expected, c.expected);
        for (int i = 0; i < 12; ++i)
            EXPECT_NEAR(rig.model.joints[1]->finalMatrix.m[i], expected.m[i], 1e-5)
                << c.angle << " element " << i;
        // The rule is the first animation's only.
        BlendRig second;
        CZelvansAnimationData* turn2 = animtest::NewAnimation(second.model, "turn");
        Insert(*turn2->tracks[1], KEY_ROTATION, 0, c.angle);
        second.model.BlendAnimation(1, turn2->index, 1, 1, 1.0f, 0);
        MatrixRotationX(&expected, c.angle);
        EXPECT_NEAR(second.model.joints[1]->finalMatrix.m[6], expected.m[6], 1e-5);
    }
}

// A dynamic model that counts its updates, to watch the world's loops.
class CountingDynamic final : public CZelvansModelDynamic {
public:
    int updates = 0;
    void Update() override { ++updates; }
};

struct WorldRig {
    ScopedFakePlatform fake;
    CZelvansWorld world;
    CZelvansModelAnimated animated;
    CountingDynamic dynamic;
    CZelvansTimer animatedTimer{"a"};
    CZelvansTimer dynamicTimer{"d"};
    CZelvansAnimationData* walk = nullptr;

    WorldRig() {
        animtest::AddChain(animated, 1);
        animated.kind = MODEL_KIND_ANIMATED;
        animated.timer = &animatedTimer;
        walk = animtest::NewAnimation(animated, "walk");
        Insert(*walk->tracks[0], KEY_POSITION, 0, 0);
        Insert(*walk->tracks[0], KEY_POSITION, 1000, 100);
        animated.LoadFrame(walk, 0);
        dynamic.kind = MODEL_KIND_DYNAMIC;
        dynamic.timer = &dynamicTimer;
        world.models[0] = &animated;
        world.models[2] = &dynamic;
        world.numModels = 2;
    }
    ~WorldRig() {
        // The rig owns these; keep the world from tearing them down.
        world.models[0] = world.models[2] = nullptr;
        world.numModels = 0;
        animated.timer = nullptr;
        dynamic.timer = nullptr;
    }
    float X() const { return animated.joints[0]->finalMatrix.m[12]; }
};

// Playback walks a flat copy of the rings. A model played with
// AdvanceAnimation against the same keys evaluated on plain rings, through
// key edits, removals, rewinds and times that go back: the same matrices to
// the bit and the same public cursors. With rings of different key times;
// with every ring on the same times (walked once for all); and the same with
// some rings missing.
enum class KeyLayout { kMixed, kShared, kSharedWithGaps };

class FlatKeysTwin : public ::testing::TestWithParam<KeyLayout> {
protected:
    static constexpr unsigned kJoints = 12;

    void SetUp() override {
        for (CZelvansModelAnimated* m : {&played, &expected}) {
            animtest::AddChain(*m, kJoints);
            for (unsigned j = 0; j < kJoints; ++j) {
                m->joints[j]->rotationOrder = static_cast<std::uint8_t>(1 + j % 6);
                // Rest positions of their own, for the joints without position keys.
                for (int a = 0; a < 3; ++a)
                    m->joints[j]->translation[a].initial = 0.25f * static_cast<float>(j + a);
            }
            m->InitJoints(0);
        }
        animation = animtest::NewAnimation(played, "twin");
        animation->duration = 2000.0f;
        for (unsigned j = 0; j < kJoints; ++j) twins.push_back(std::make_unique<JointTrack>());
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> value(-3.0f, 3.0f);
        const bool gaps = GetParam() != KeyLayout::kShared;
        for (unsigned j = 0; j < kJoints; ++j) {
            // Every joint keyed every 100 ms; when mixed, joint 3 on its own
            // times; with gaps (mixed too), joint 0 with no position ring,
            // joint 5 with no rotation ring, joint 7 with no ring at all.
            if (gaps && j == 7) continue;
            const float step = GetParam() == KeyLayout::kMixed && j == 3 ? 70.0f : 100.0f;
            for (float t = 0.0f; t <= 1000.0f; t += step) {
                if (!gaps || j != 0) Both(j, KEY_POSITION, t, value(rng), value(rng), value(rng));
                if (!gaps || j != 5) Both(j, KEY_ROTATION, t, value(rng), value(rng), value(rng));
            }
        }
        played.LoadFrame(animation, 0);
        for (auto& twin : twins) twin->Rewind();
    }

    void Both(unsigned j, unsigned kind, float t, float x, float y, float z) {
        animtest::Insert(*animation->tracks[j], kind, t, x, y, z);
        animtest::Insert(*twins[j], kind, t, x, y, z);
    }

    // The twin rings' values at t (the rest position and no turn where a
    // ring is missing), their cursors moved as playback moves them.
    void EvaluateTwins(float t, float positions[][3], float angles[][3]) {
        for (unsigned j = 0; j < kJoints; ++j) {
            JointTrack& twin = *twins[j];
            if (twin.RingSize(KEY_POSITION) != 0) {
                zelvans::EvaluateRing(twin.positionCursor, twin.positionKeys, twin.numPositionKeys, 1.0f, t,
                                      positions[j]);
            } else {
                for (int a = 0; a < 3; ++a) positions[j][a] = expected.joints[j]->translation[a].initial;
            }
            if (twin.RingSize(KEY_ROTATION) != 0) {
                zelvans::EvaluateRing(twin.rotationCursor, twin.rotationKeys, twin.numRotationKeys, 1.0f, t,
                                      angles[j]);
            } else {
                angles[j][0] = angles[j][1] = angles[j][2] = 0.0f;
            }
        }
    }

    // Plays both at t and compares every joint matrix and cursor.
    void PlayAndCompare(float t) {
        ASSERT_EQ(played.AdvanceAnimation(t), 0u);
        zelvans::LocalPoses poses;
        EvaluateTwins(t, poses.positions, poses.angles);
        Compare(poses, t);
    }

    // Blends the animation with itself at `now` (the first at now + offset,
    // half and half) and compares with the twins walked to the first time,
    // then the second, their values mixed as the blend mixes them.
    void BlendWithItselfAndCompare(float now, float offset) {
        CZelvansTimer clock{"blend"};
        clock.Pause();
        clock.pausedTime = now;
        played.timer = &clock;
        const unsigned char slot = animation->index;
        const unsigned long result = played.BlendAnimation(slot, slot, 1.0f, 1.0f, 0.5f, offset);
        played.timer = nullptr;
        ASSERT_EQ(result, 0u);
        zelvans::LocalPoses first, second, poses;
        EvaluateTwins(now + offset, first.positions, first.angles);
        EvaluateTwins(now, second.positions, second.angles);
        for (unsigned j = 0; j < kJoints; ++j) {
            for (int a = 0; a < 3; ++a) {
                const float turn =
                    first.angles[j][a] > 6.25f ? 6.2831855f - first.angles[j][a] : first.angles[j][a];
                poses.positions[j][a] = 0.0f + first.positions[j][a] * 0.5f + second.positions[j][a] * 0.5f;
                poses.angles[j][a] = 0.0f + turn * 0.5f + second.angles[j][a] * 0.5f;
            }
        }
        Compare(poses, now);
    }

    void Compare(const zelvans::LocalPoses& poses, float t) {
        zelvans::PoseJoints(expected, poses, kJoints);
        for (unsigned j = 0; j < kJoints; ++j) {
            EXPECT_EQ(std::memcmp(played.joints[j]->finalMatrix.m, expected.joints[j]->finalMatrix.m,
                                  sizeof(Matrix)),
                      0)
                << "joint " << j << " at " << t;
            const JointTrack& track = *animation->tracks[j];
            const JointTrack& twin = *twins[j];
            for (auto cursors : {std::make_pair(track.positionCursor, twin.positionCursor),
                                 std::make_pair(track.rotationCursor, twin.rotationCursor)}) {
                ASSERT_EQ(cursors.first == nullptr, cursors.second == nullptr) << "joint " << j;
                if (cursors.first != nullptr) {
                    EXPECT_EQ(cursors.first->key->time, cursors.second->key->time)
                        << "joint " << j << " at " << t;
                }
            }
        }
    }

    CZelvansModelAnimated played, expected;
    CZelvansAnimationData* animation = nullptr;
    std::vector<std::unique_ptr<JointTrack>> twins;
};

TEST_P(FlatKeysTwin, FramesForwardBackAndPastTheLastKey) {
    for (float t :
         {0.0f, 16.0f, 33.0f, 50.0f, 100.0f, 99.0f, 250.0f, 20.0f, 640.0f, 999.0f, 1000.0f, 1500.0f, 10.0f})
        PlayAndCompare(t);
}

TEST_P(FlatKeysTwin, KeyEditsBetweenFramesAreSeen) {
    PlayAndCompare(150.0f);
    Both(0, KEY_POSITION, 200.0f, 9.0f, 9.0f, 9.0f);  // a new value at an existing time
    PlayAndCompare(170.0f);
    Both(1, KEY_ROTATION, 175.0f, 1.0f, 2.0f, 3.0f);  // a new key between two
    PlayAndCompare(180.0f);
    ASSERT_TRUE(animation->tracks[2]->RemoveKey(KEY_POSITION, 300.0f));
    ASSERT_TRUE(twins[2]->RemoveKey(KEY_POSITION, 300.0f));
    PlayAndCompare(260.0f);
    PlayAndCompare(320.0f);
    animation->tracks[4]->Clear();  // rings gone: rest pose
    twins[4]->Clear();
    PlayAndCompare(330.0f);
    Both(7, KEY_ROTATION, 0.0f, 0.5f, 0.5f, 0.5f);  // a ring where there was none
    PlayAndCompare(340.0f);
}

TEST_P(FlatKeysTwin, RewoundAndMovedCursorsAreFollowed) {
    PlayAndCompare(450.0f);
    animation->tracks[0]->Rewind();
    twins[0]->Rewind();
    PlayAndCompare(460.0f);
    animation->tracks[9]->Rewind();
    twins[9]->Rewind();
    PlayAndCompare(465.0f);
    // A cursor put on another node of its ring by hand.
    animation->tracks[6]->positionCursor = animation->tracks[6]->positionKeys->next->next;
    twins[6]->positionCursor = twins[6]->positionKeys->next->next;
    PlayAndCompare(470.0f);
    // Every cursor put by hand on its ring's fourth node.
    for (unsigned j = 0; j < kJoints; ++j) {
        for (JointTrack* track : {animation->tracks[j], twins[j].get()}) {
            if (track->positionKeys != nullptr) track->positionCursor = track->positionKeys->next->next->next;
            if (track->rotationKeys != nullptr) track->rotationCursor = track->rotationKeys->next->next->next;
        }
    }
    PlayAndCompare(380.0f);
    played.RestartAnimation(0);
    for (auto& twin : twins) twin->Rewind();
    PlayAndCompare(30.0f);
}

// A move blended with itself (as a fighter holds a move): each ring walks to
// the first time, then on to the second, whichever way it is walked.
TEST_P(FlatKeysTwin, AnAnimationBlendedWithItselfWalksEachRingToBothTimes) {
    PlayAndCompare(100.0f);
    for (const auto& times : {std::make_pair(150.0f, 40.0f), std::make_pair(300.0f, -120.0f),
                              std::make_pair(320.0f, 0.0f), std::make_pair(900.0f, 250.0f)})
        BlendWithItselfAndCompare(times.first, times.second);
    played.RestartAnimation(0);
    for (auto& twin : twins) twin->Rewind();
    BlendWithItselfAndCompare(60.0f, 30.0f);
}

std::string LayoutName(const ::testing::TestParamInfo<KeyLayout>& info) {
    const char* const names[] = {"Mixed", "Shared", "SharedWithGaps"};
    return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(KeyTimes, FlatKeysTwin,
                         ::testing::Values(KeyLayout::kMixed, KeyLayout::kShared, KeyLayout::kSharedWithGaps),
                         LayoutName);

// The copy belongs to the animation: one put in the place of a deleted one
// (possibly at the same address) plays its own keys.
TEST(FlatKeys, ANewAnimationInAFreedSlotPlaysItsOwnKeys) {
    CZelvansModelAnimated model;
    animtest::AddChain(model, 1);
    model.InitJoints(0);
    for (float expected : {1.0f, 2.0f, 3.0f}) {
        CZelvansAnimationData* animation = animtest::NewAnimation(model, "again");
        animation->duration = 1000.0f;
        animtest::Insert(*animation->tracks[0], KEY_POSITION, 0.0f, expected);
        animtest::Insert(*animation->tracks[0], KEY_POSITION, 1000.0f, expected);
        model.LoadFrame(animation, 0);
        ASSERT_EQ(model.AdvanceAnimation(500.0f), 0u);
        EXPECT_EQ(model.joints[0]->finalMatrix.m[12], expected);
        ASSERT_EQ(model.RemoveAnimation("again"), 0u);
    }
}

TEST(WorldLoop, AdvanceNeedsStartAndFollowsTheMask) {
    WorldRig rig;
    rig.fake->AdvanceMs(300);
    EXPECT_EQ(rig.world.AdvanceAllAnimation(12), ZELVANS_FAIL);
    EXPECT_EQ(rig.dynamic.updates, 0);

    EXPECT_EQ(rig.world.StartAllAnimation(12), ZELVANS_OK);
    EXPECT_EQ(rig.world.animating, 1u);
    rig.fake->AdvanceMs(250);
    EXPECT_EQ(rig.world.AdvanceAllAnimation(12), ZELVANS_OK);
    EXPECT_NEAR(rig.X(), 25, 1e-3);
    EXPECT_EQ(rig.dynamic.updates, 1);

    EXPECT_EQ(rig.world.AdvanceAllAnimation(0x104), ZELVANS_OK);  // only the low byte counts
    EXPECT_EQ(rig.dynamic.updates, 1);
    EXPECT_EQ(rig.world.AdvanceAllAnimation(8), ZELVANS_OK);
    EXPECT_EQ(rig.dynamic.updates, 2);

    EXPECT_EQ(rig.world.PauseAllAnimation(12, false), ZELVANS_OK);
    rig.fake->AdvanceMs(250);
    EXPECT_EQ(rig.world.AdvanceAllAnimation(12), ZELVANS_OK);
    EXPECT_NEAR(rig.X(), 25, 1e-3) << "paused timers hold the animation still";
    EXPECT_EQ(rig.dynamic.updates, 3);
    EXPECT_EQ(rig.dynamicTimer.pauseCount, 1);

    EXPECT_EQ(rig.world.PauseAllAnimation(12, true), ZELVANS_OK);
    EXPECT_EQ(rig.world.AdvanceAllAnimation(12), ZELVANS_FAIL);
    EXPECT_EQ(rig.dynamic.updates, 3);

    EXPECT_EQ(rig.world.UnpauseAllAnimation(4), ZELVANS_OK);
    EXPECT_EQ(rig.dynamicTimer.pauseCount, 1) << "mask 4 leaves dynamic models";
    rig.fake->AdvanceMs(100);
    EXPECT_EQ(rig.world.AdvanceAllAnimation(4), ZELVANS_OK);
    EXPECT_NEAR(rig.X(), 35, 1e-3);
}

TEST(WorldLoop, UnpausingARunningWorldLeavesEveryClockWhereItIs) {
    WorldRig rig;
    EXPECT_EQ(rig.world.StartAllAnimation(12), ZELVANS_OK);
    rig.fake->AdvanceMs(400);
    EXPECT_EQ(rig.world.UnpauseAllAnimation(12), ZELVANS_OK);
    EXPECT_NEAR(rig.animatedTimer.GetTime(), 400, 1e-3);
    EXPECT_NEAR(rig.dynamicTimer.GetTime(), 400, 1e-3);
    EXPECT_EQ(rig.world.AdvanceAllAnimation(4), ZELVANS_OK);
    EXPECT_NEAR(rig.X(), 40, 1e-3);
}

TEST(WorldLoop, StartWithMaskZeroStartsNoModelButSetsAnimating) {
    WorldRig rig;
    rig.fake->AdvanceMs(500);
    EXPECT_EQ(rig.world.StartAllAnimation(0), ZELVANS_OK);
    EXPECT_EQ(rig.world.animating, 1u);
    EXPECT_NEAR(rig.animatedTimer.GetTime(), 500, 1e-3);
    EXPECT_EQ(rig.world.StartAllAnimation(4), ZELVANS_OK);
    EXPECT_NEAR(rig.animatedTimer.GetTime(), 0, 1e-3);
    EXPECT_NEAR(rig.dynamicTimer.GetTime(), 500, 1e-3);
}

TEST(WorldLoop, WorldLoadKeyFrameForwardsToTheAnimationsModel) {
    WorldRig rig;
    CZelvansAnimationData* a = animtest::NewAnimation(rig.animated, "mocap");
    a->tracks[0]->numPositionKeys = 2;
    a->tracks[0]->positionFrames = new Key[2]{{0, {1, 0, 0}}, {40, {9, 0, 0}}};
    EXPECT_EQ(rig.world.LoadKeyFrame(a, 1), ZELVANS_OK);
    EXPECT_FLOAT_EQ(rig.animated.joints[0]->translation[0].current, 9.0f);
    EXPECT_EQ(rig.world.LoadKeyFrame(nullptr, 1), ZELVANS_OK);
}

}  // namespace
