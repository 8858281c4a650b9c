// Motion-capture animations (one key per frame in plain arrays) played by the
// clock: the pose at a frame's time is the one LoadKeyFrame gives for that
// frame, and between frames every channel moves linearly.
#include <gtest/gtest.h>

#include <zelvans/animation.h>
#include <zelvans/joint.h>
#include <zelvans/model.h>
#include <zelvans/result.h>
#include <zelvans/timer.h>
#include <zelvans/world.h>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "animation_test_util.h"
#include "fake_platform.h"
#include "test_paths.h"

namespace {

using zelvans::testing::ScopedFakePlatform;

// One frame of the two-joint file: root x y z position and z x y angles
// (degrees), then the arm's z x y angles.
using Frame = std::vector<float>;

// The header declares one frame line per element of frames with a 0.1 s frame time, so frame f
// falls at f × 100 ms. SetUp expects this hierarchy to import as three joints.
std::string TwoJointBvh(const std::vector<Frame>& frames) {
    std::string s =
        "HIERARCHY\nROOT Hips\n{\n OFFSET 0 1 0\n"
        " CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation\n"
        " JOINT Arm\n {\n  OFFSET 0 2 0\n  CHANNELS 3 Zrotation Xrotation Yrotation\n"
        "  End Site\n  {\n   OFFSET 0 1 0\n  }\n }\n}\n"
        "MOTION\nFrames: " +
        std::to_string(frames.size()) + "\nFrame Time: 0.1\n";
    char number[32];
    for (const Frame& frame : frames) {
        for (float value : frame) {
            // %g writes the shortest form of the value followed by a space, e.g. 0.5 gives "0.5 "
            // and -20 gives "-20 ". Every value in kFrames and in their halves, such as 7.5 or
            // 67.5, has few enough digits to be printed exactly.
            std::snprintf(number, sizeof number, "%g ", value);
            s += number;
        }
        s += "\n";
    }
    return s;
}

// Four frames 100 ms apart, none of them the rest pose.
const std::vector<Frame> kFrames = {
    {0.5f, 1, 0, 5, 0, 0, 0, 10, 0},
    {1, 2, 3, 10, 20, 30, 40, -20, 5},
    {3, 1, -2, 30, -10, 45, 90, 10, -15},
    {2, 2, 2, 60, 0, 90, 45, 45, 45},
};

// The frames halfway between neighbouring frames of kFrames.
std::vector<Frame> Halfways() {
    // Each output frame averages two neighbours channel by channel. The first value of the first
    // output is (0.5 + 1) / 2 = 0.75, and four input frames give three outputs. Posing output
    // frame f therefore gives the pose linear playback should show 50 ms after frame f.
    std::vector<Frame> out;
    for (std::size_t f = 0; f + 1 < kFrames.size(); ++f) {
        Frame mid;
        for (std::size_t k = 0; k < kFrames[f].size(); ++k)
            mid.push_back((kFrames[f][k] + kFrames[f + 1][k]) / 2);
        out.push_back(mid);
    }
    return out;
}

std::vector<Matrix> FinalMatrices(const CZelvansModelAnimated& model) {
    std::vector<Matrix> out;
    // Joint matrices in joint index order, so two poses compare joint by joint.
    for (unsigned j = 0; j < model.numJoints; ++j) out.push_back(model.joints[j]->finalMatrix);
    return out;
}

// Largest difference of two poses, each element measured against its size.
double PoseMiss(const std::vector<Matrix>& a, const std::vector<Matrix>& b) {
    // Poses with different joint counts give a huge miss, so every tolerance check fails.
    if (a.size() != b.size()) return 1e30;
    double miss = 0;
    for (std::size_t j = 0; j < a.size(); ++j) {
        for (int e = 0; e < 16; ++e) {
            // Dividing by 1 + |b| makes the difference relative for large elements and nearly
            // absolute near zero. For b = 100 and a = 100.001 the miss is about 0.001 / 101 ≈
            // 1e-5.
            const double d =
                std::fabs(static_cast<double>(a[j].m[e]) - b[j].m[e]) / (1.0 + std::fabs(b[j].m[e]));
            miss = std::max(miss, d);
        }
    }
    return miss;
}

constexpr double kSameFloats = 1e-5;

class FramePlayback : public ::testing::Test {
protected:
    ScopedFakePlatform fake;
    CZelvansWorld world;
    CZelvansModelAnimated* model = nullptr;
    CZelvansAnimationData* motion = nullptr;

    // Returns a value, so gtest's ASSERT macros cannot be used here. Failures are recorded with
    // EXPECT, and the caller's null check stops the test. A null target name makes the import
    // create a new model, which is then looked up by the name given here.
    CZelvansModelAnimated* Import(const std::string& name, const std::string& text) {
        const std::string path = zelvans::testing::TempPath(name + ".bvh");
        EXPECT_TRUE(zelvans::testing::WriteFileBytes(path, animtest::FromText(text)));
        EXPECT_EQ(world.AddSkeletonAnimation(path.c_str(), ZELVANS_FAIL, nullptr, 1), ZELVANS_OK);
        CZelvansModelAnimated* imported = nullptr;
        EXPECT_EQ(world.GetModel(name.c_str(), &imported), ZELVANS_OK);
        return imported;
    }

    void SetUp() override {
        model = Import("mocap", TwoJointBvh(kFrames));
        ASSERT_NE(model, nullptr);
        ASSERT_EQ(model->numJoints, 3);
        motion = model->animations[0];
        ASSERT_NE(motion, nullptr);
        // Poses frame 0 before the clock is started, so playback begins from the first frame.
        model->LoadFrame(motion, 0);
        ASSERT_EQ(world.StartAllAnimation(4), ZELVANS_OK);
    }

    // The pose the clock gives now, through the world's per-frame step.
    std::vector<Matrix> Played() {
        EXPECT_EQ(world.AdvanceAllAnimation(4), ZELVANS_OK);
        return FinalMatrices(*model);
    }

    // Uses the model's own joints, so on the played model this overwrites its pose. The next
    // Played call recomputes the pose from the clock.
    std::vector<Matrix> Loaded(CZelvansModelAnimated& target, unsigned frame) {
        EXPECT_EQ(world.LoadKeyFrame(target.animations[0], frame), ZELVANS_OK);
        return FinalMatrices(target);
    }
};

TEST_F(FramePlayback, ClockOnAFrameTimePosesThatFrameNotTheRest) {
    // The rest pose, captured from absoluteMatrix before any step of the clock.
    std::vector<Matrix> rest;
    for (unsigned j = 0; j < model->numJoints; ++j) rest.push_back(model->joints[j]->absoluteMatrix);
    for (unsigned f = 0; f < kFrames.size(); ++f) {
        // The first check comes at 0 ms, and each later step adds 100 ms, landing on the next
        // frame's time.
        fake->AdvanceMs(f == 0 ? 0.0 : 100.0);
        const std::vector<Matrix> played = Played();
        // A miss above 0.01 shows that the pose at each frame's time differs from the rest pose.
        EXPECT_GT(PoseMiss(played, rest), 0.01) << "frame " << f;
        EXPECT_LE(PoseMiss(played, Loaded(*model, f)), kSameFloats) << "frame " << f;
    }
}

TEST_F(FramePlayback, BetweenFramesEveryChannelMovesLinearly) {
    CZelvansModelAnimated* halfway = Import("halfway", TwoJointBvh(Halfways()));
    ASSERT_NE(halfway, nullptr);
    // With 50 ms first and then 100 ms steps, the checks fall at 50, 150 and 250 ms, halfway
    // between frames f and f + 1.
    fake->AdvanceMs(50);
    for (unsigned f = 0; f + 1 < kFrames.size(); ++f) {
        EXPECT_LE(PoseMiss(Played(), Loaded(*halfway, f)), kSameFloats)
            << "between frames " << f << " and " << f + 1;
        fake->AdvanceMs(100);
    }
}

TEST_F(FramePlayback, LastFrameHoldsToTheEndThenTheAnimationStartsOver) {
    // At 350 ms, 50 ms past the last frame's time of 300 ms, the pose still holds frame 3.
    fake->AdvanceMs(350);
    EXPECT_LE(PoseMiss(Played(), Loaded(*model, 3)), kSameFloats);
    // Exactly the end still plays (given directly: the clock's tick length
    // is not a whole millisecond).
    ASSERT_EQ(model->AdvanceAnimation(400.0f), ZELVANS_OK);
    EXPECT_LE(PoseMiss(FinalMatrices(*model), Loaded(*model, 3)), kSameFloats);
    // This brings the clock to 401 ms, past the 400 ms end of four 100 ms frames. The test expects
    // the animation to restart on frame 0 with its count back at zero.
    fake->AdvanceMs(51);
    EXPECT_LE(PoseMiss(Played(), Loaded(*model, 0)), kSameFloats);
    EXPECT_NEAR(model->GetTickCount(), 0.0, 1e-6) << "the clock starts over";
    fake->AdvanceMs(100);
    EXPECT_LE(PoseMiss(Played(), Loaded(*model, 1)), kSameFloats);
}

TEST_F(FramePlayback, TimeScaleSlowsThePlayAndAPausedClockHoldsThePose) {
    // At timeScale 2, 400 ms of clock plays 200 ms of animation, which is frame 2's time.
    model->timeScale = 2.0f;
    fake->AdvanceMs(400);
    EXPECT_LE(PoseMiss(Played(), Loaded(*model, 2)), kSameFloats) << "frame 2 at twice its time";

    fake->AdvanceMs(100);
    const std::vector<Matrix> before = Played();
    ASSERT_EQ(world.PauseAllAnimation(4, false), ZELVANS_OK);
    // Clock time passed while paused must not move the pose or count toward playback.
    fake->AdvanceMs(1000);
    // A limit of 0 requires the held pose to be identical, not merely close.
    EXPECT_LE(PoseMiss(Played(), before), 0.0);
    ASSERT_EQ(world.UnpauseAllAnimation(4), ZELVANS_OK);
    fake->AdvanceMs(100);
    // The clock has counted 400 + 100 + 100 = 600 ms without the pause, which is 300 ms of
    // animation at scale 2: frame 3.
    EXPECT_LE(PoseMiss(Played(), Loaded(*model, 3)), kSameFloats)
        << "frame 3 at twice its time, pause left out";
}

TEST_F(FramePlayback, BlendMixesFrameArraysByWeight) {
    CZelvansModelAnimated* halfway = Import("halfway", TwoJointBvh(Halfways()));
    ASSERT_NE(halfway, nullptr);
    fake->AdvanceMs(100);
    // Both calls overwrite the played pose; the expected matrices are taken before any blend runs.
    const std::vector<Matrix> frame1 = Loaded(*model, 1), frame2 = Loaded(*model, 2);
    struct Case {
        float weight, firstOffset;
        std::vector<Matrix> expected;
        const char* label;
    } cases[] = {
        {0.0f, 100.0f, frame2, "weight 0: the first animation, offset"},
        {1.0f, 100.0f, frame1, "weight 1: the second animation, now"},
        {0.5f, 100.0f, Loaded(*halfway, 1), "half of frame 2 and half of frame 1"},
    };
    for (const Case& c : cases) {
        // Both inputs are animation 0. Per the case labels, a 100 ms offset makes the first read
        // 200 ms (frame 2), while the second reads the current 100 ms (frame 1).
        ASSERT_EQ(model->BlendAnimation(0, 0, 1.0f, 1.0f, c.weight, c.firstOffset), ZELVANS_OK);
        EXPECT_LE(PoseMiss(FinalMatrices(*model), c.expected), kSameFloats) << c.label;
    }
}

// Real captures from other tools: at every sampled frame's time the clock
// gives the pose LoadKeyFrame gives.
class BvhRealPlayback : public ::testing::TestWithParam<const char*> {};

TEST_P(BvhRealPlayback, FrameTimesPoseTheirFrames) {
    ZELVANS_REQUIRE_REAL_FILE(path, std::string("bvh/") + GetParam());
    ScopedFakePlatform fake;
    CZelvansWorld world;
    ASSERT_EQ(world.AddSkeletonAnimation(path.c_str(), ZELVANS_FAIL, nullptr, 1), ZELVANS_OK);
    ASSERT_EQ(world.numModels, 1u);
    auto& model = *static_cast<CZelvansModelAnimated*>(world.models[0]);
    CZelvansAnimationData* motion = model.animations[0];
    ASSERT_NE(motion, nullptr);
    model.LoadFrame(motion, 0);
    const unsigned frames = static_cast<unsigned>(motion->numFrames);
    ASSERT_GT(frames, 0u);
    // Sample frames for short files repeat or overshoot. With one frame the list is 0, 1, 0, 0, 0,
    // and the 1 is skipped by the check below.
    for (unsigned f : {0u, 1u, frames / 3, frames / 2, frames - 1}) {
        if (f >= frames) continue;
        // The time is given directly rather than through the clock. The looser 1e-4 tolerance
        // allows for longer real captures.
        ASSERT_EQ(model.AdvanceAnimation(motion->FrameTime(f)), ZELVANS_OK);
        // Captured before LoadKeyFrame overwrites the same finalMatrix fields.
        const std::vector<Matrix> played = FinalMatrices(model);
        ASSERT_EQ(world.LoadKeyFrame(motion, f), ZELVANS_OK);
        EXPECT_LE(PoseMiss(played, FinalMatrices(model)), 1e-4) << GetParam() << " frame " << f;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, BvhRealPlayback,
                         ::testing::Values("walk01.bvh", "rotation_first_root.bvh", "cmu_12_01_walk.bvh",
                                           "dataset-1_punch_normal_001.bvh"));

}  // namespace
