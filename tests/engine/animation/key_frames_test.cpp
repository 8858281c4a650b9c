// Key rings, the animation table and the key-frame editing operations.
#include <gtest/gtest.h>

#include <zelvans/animation.h>
#include <zelvans/joint.h>
#include <zelvans/model.h>
#include <zelvans/result.h>
#include <zelvans/timer.h>
#include <cmath>

#include "animation_test_util.h"
#include "fake_platform.h"

namespace {

using animtest::Insert;
using animtest::RingTimes;

// Walks exactly `count` steps along `next` from `first`. It checks that the numbers run 0, 1, 2
// and so on, that each node's successor points back to it, and that key times rise strictly. With
// a count of 0 it only checks that `first` is not null and that the walk ends where it began.
void ExpectRingConsistent(const KeyNode* first, std::uint32_t count) {
    ASSERT_NE(first, nullptr);
    const KeyNode* node = first;
    for (std::uint32_t i = 0; i < count; ++i, node = node->next) {
        EXPECT_EQ(node->number, i);
        EXPECT_EQ(node->next->previous, node);
        if (i > 0) {
            // Node 0 is skipped because its `previous` is the last node of the ring, which always
            // has the largest time.
            EXPECT_LT(node->previous->key->time, node->key->time);
        }
    }
    // A ring longer or shorter than `count` fails here, since the walk would stop on some other
    // node.
    EXPECT_EQ(node, first) << "ring does not close after count nodes";
}

// Every insertion order, whether shuffled, ascending or descending, must end up as one ascending
// ring with fresh numbering.
TEST(KeyRing, InsertKeepsTimeOrderAndNumbering) {
    struct Case {
        std::vector<float> times;
        std::vector<float> expected;
    } cases[] = {
        {{300, 100, 200, 400}, {100, 200, 300, 400}},
        {{100, 200, 300}, {100, 200, 300}},
        {{300, 200, 100}, {100, 200, 300}},
        {{0, 1000, 500, 250, 750}, {0, 250, 500, 750, 1000}},
    };
    for (const Case& c : cases) {
        JointTrack track;
        // Each value is the time divided by 10, so the key at 300 holds 30; only the times are
        // compared below.
        for (float t : c.times) Insert(track, KEY_POSITION, t, t / 10);
        ASSERT_EQ(track.numPositionKeys, c.expected.size());
        EXPECT_EQ(RingTimes(track.positionKeys, track.numPositionKeys), c.expected);
        ExpectRingConsistent(track.positionKeys, track.numPositionKeys);
        // The cursor stays on the first key ever made.
        EXPECT_EQ(track.positionCursor->key->time, c.times[0]);
        // Position inserts must leave the rotation ring empty and null.
        EXPECT_EQ(track.numRotationKeys, 0u);
        EXPECT_EQ(track.rotationKeys, nullptr);
    }
}

// A second insert within about 5e-5 of an existing time replaces that key's value instead of
// adding a node. This is checked on a one-key ring and on the middle of a three-key ring.
TEST(KeyRing, KeyAtAnExistingTimeOverwritesWithOneOrManyKeys) {
    for (int keys : {1, 3}) {
        JointTrack track;
        // The three-key ring holds times 0, 100 and 200, all with value 1.
        for (int i = 0; i < keys; ++i) Insert(track, KEY_ROTATION, 100.0f * i, 1.0f);
        Insert(track, KEY_ROTATION, keys == 1 ? 0.00005f : 100.00005f, 7.0f, 8.0f, 9.0f);
        ASSERT_EQ(track.numRotationKeys, static_cast<std::uint32_t>(keys == 1 ? 1 : 3));
        // The overwritten node is the only node, or the node at 100, which is the head's
        // successor.
        const KeyNode* target = keys == 1 ? track.rotationKeys : track.rotationKeys->next;
        EXPECT_EQ(target->key->value[0], 7.0f);
        EXPECT_EQ(target->key->value[2], 9.0f);
    }
    // Times 2e-4 apart are different keys.
    JointTrack track;
    Insert(track, KEY_POSITION, 10.0f, 1);
    Insert(track, KEY_POSITION, 10.0002f, 2);
    EXPECT_EQ(track.numPositionKeys, 2u);
}

TEST(KeyRing, RemoveRelinksRenumbersAndMovesCursorOffRemovedKey) {
    JointTrack track;
    for (float t : {0.0f, 100.0f, 200.0f, 300.0f}) Insert(track, KEY_POSITION, t, t);
    // The cursor is moved by hand onto the key that is about to be removed.
    track.positionCursor = track.positionKeys->next;  // on 100

    // No key sits at 50, so nothing is removed and the ring is unchanged.
    EXPECT_FALSE(track.RemoveKey(KEY_POSITION, 50.0f));
    EXPECT_TRUE(track.RemoveKey(KEY_POSITION, 100.0f));
    // Removing the cursor's own key moves the cursor to the head of the ring, which is the key at
    // 0 at this point.
    EXPECT_EQ(track.positionCursor, track.positionKeys);
    EXPECT_TRUE(track.RemoveKey(KEY_POSITION, 0.0f));  // the first: its successor becomes first
    // `Renumber` is called before the consistency check, which needs the remaining nodes numbered
    // 0 and 1.
    track.Renumber();
    EXPECT_EQ(RingTimes(track.positionKeys, track.numPositionKeys), (std::vector<float>{200, 300}));
    ExpectRingConsistent(track.positionKeys, 2);
    EXPECT_TRUE(track.RemoveKey(KEY_POSITION, 300.0f));
    EXPECT_TRUE(track.RemoveKey(KEY_POSITION, 200.0f));
    // Removing the last two keys leaves the count at 0 and both the head and the cursor null.
    EXPECT_EQ(track.numPositionKeys, 0u);
    EXPECT_EQ(track.positionKeys, nullptr);
    EXPECT_EQ(track.positionCursor, nullptr);
    // An emptied ring takes keys again.
    Insert(track, KEY_POSITION, 5.0f, 1);
    EXPECT_EQ(track.numPositionKeys, 1u);
    EXPECT_EQ(track.positionCursor, track.positionKeys);
}

TEST(KeyRing, BuildRingTakesArrayOrderAndEmptyArrayChangesNothing) {
    JointTrack track;
    const Key keys[3] = {{0, {1, 2, 3}}, {500, {4, 5, 6}}, {900, {7, 8, 9}}};
    // An empty array still reports success but builds no ring.
    EXPECT_TRUE(track.BuildRing(KEY_ROTATION, keys, 0));
    EXPECT_EQ(track.rotationKeys, nullptr);
    // The array is already in ascending time order (0, 500, 900), and the ring takes it in that
    // order with the cursor on the head.
    ASSERT_TRUE(track.BuildRing(KEY_ROTATION, keys, 3));
    EXPECT_EQ(track.numRotationKeys, 3u);
    EXPECT_EQ(track.rotationCursor, track.rotationKeys);
    ExpectRingConsistent(track.rotationKeys, 3);
    // The head's predecessor is the last array element, value 9, which closes the ring.
    EXPECT_EQ(track.rotationKeys->previous->key->value[2], 9.0f);
}

TEST(KeyRing, ValueChangedComparesWithLatestEarlierKey) {
    JointTrack track;
    const float a[3] = {1, 2, 3};
    const float b[3] = {1, 2, 4};
    EXPECT_TRUE(track.ValueChanged(KEY_POSITION, 50, a));  // fewer than two keys
    track.InsertKey(KEY_POSITION, 0, a);
    // One key at 0 holding the same value `a` still counts as a change.
    EXPECT_TRUE(track.ValueChanged(KEY_POSITION, 50, a));
    track.InsertKey(KEY_POSITION, 100, b);
    // The latest key before 50 is the one at 0, holding `a`, so `a` is unchanged while `b` differs
    // in its third value.
    EXPECT_FALSE(track.ValueChanged(KEY_POSITION, 50, a));
    EXPECT_TRUE(track.ValueChanged(KEY_POSITION, 50, b));
    // At 150 the latest earlier key is the one at 100, holding `b`.
    EXPECT_FALSE(track.ValueChanged(KEY_POSITION, 150, b));
    EXPECT_TRUE(track.ValueChanged(KEY_POSITION, 0, a));  // no key before time 0
}

// Once a kind has a frame array, the ring operations treat that kind as having no ring: they
// report size 0, refuse to insert, remove or find keys, and leave the key count alone.
TEST(KeyRing, FrameArraysHideRingsFromRingOperations) {
    JointTrack track;
    // Four value-initialised keys, with the count set to match by hand.
    track.rotationFrames = new Key[4]();
    track.numRotationKeys = 4;
    const float v[3] = {1, 1, 1};
    EXPECT_EQ(track.RingSize(KEY_ROTATION), 0u);
    EXPECT_FALSE(track.InsertKey(KEY_ROTATION, 0, v));
    EXPECT_FALSE(track.RemoveKey(KEY_ROTATION, 0));
    EXPECT_FALSE(track.HasKeyAt(KEY_ROTATION, 0));
    EXPECT_EQ(track.numRotationKeys, 4u);
    EXPECT_TRUE(track.InsertKey(KEY_POSITION, 0, v));  // the other kind still has a ring
}

class AnimationTable : public ::testing::Test {
protected:
    CZelvansModelAnimated model;
    // Every test in this fixture starts from a chain of three joints.
    void SetUp() override { animtest::AddChain(model, 3); }
};

// New animations fill the lowest empty slot, and each gets one track per joint whose `jointIndex`
// matches its position. Removing slot 0 frees it, so the next animation lands there again.
TEST_F(AnimationTable, AddNewAnimationFillsFirstEmptySlotWithTracksForEveryJoint) {
    CZelvansAnimationData* a[3] = {};
    // The names "x" repeat; only "walk" is looked up later.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(model.AddNewAnimation(i == 0 ? "walk" : "x", 0, &a[i]), ZELVANS_OK);
    EXPECT_EQ(a[0]->index, 0);
    EXPECT_EQ(a[2]->index, 2);
    EXPECT_EQ(a[0]->numJoints, 3);
    EXPECT_EQ(a[0]->model, &model);
    EXPECT_EQ(a[0]->tracks[2]->jointIndex, 2);
    // A freshly made animation reads a duration of 1000.
    EXPECT_EQ(a[0]->duration, 1000.0f);
    EXPECT_EQ(model.RemoveAnimation("walk"), ZELVANS_OK);
    EXPECT_EQ(model.numAnimations, 2);
    CZelvansAnimationData* again = nullptr;
    ASSERT_EQ(model.AddNewAnimation("again", 0, &again), ZELVANS_OK);
    EXPECT_EQ(again->index, 0);
    EXPECT_EQ(model.animations[0], again);
}

TEST_F(AnimationTable, FullTableFails) {
    CZelvansAnimationData* a = nullptr;
    // Each add must succeed until all `MAX_ANIMATIONS` slots are taken.
    for (unsigned i = 0; i < MAX_ANIMATIONS; ++i) ASSERT_EQ(model.AddNewAnimation("a", 0, &a), ZELVANS_OK);
    // `a` is reset so the failed call can be seen leaving it null.
    a = nullptr;
    EXPECT_EQ(model.AddNewAnimation("b", 0, &a), ZELVANS_FAIL);
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(model.numAnimations, 0) << "256 animations wrap the 8-bit count";
    // The highest slot, 255, is filled by the last successful add.
    EXPECT_NE(model.animations[255], nullptr);
}

// `FindAnimation` matches names without regard to case, while `RemoveAnimation` and
// `RenameAnimation` need an exact match.
TEST_F(AnimationTable, FindIgnoresCaseRemoveAndRenameDoNot) {
    animtest::NewAnimation(model, "Idle");
    animtest::NewAnimation(model, "Punch");
    // `slot` starts at 7 so that both a hit (1) and a miss (255) can be seen overwriting it.
    unsigned char slot = 7;
    EXPECT_EQ(model.FindAnimation("PUNCH", slot), ZELVANS_OK);
    EXPECT_EQ(slot, 1);
    EXPECT_EQ(model.FindAnimation("kick", slot), ZELVANS_FAIL);
    EXPECT_EQ(slot, 255);
    EXPECT_EQ(model.RemoveAnimation("punch"), ZELVANS_FAIL);
    EXPECT_EQ(model.RenameAnimation("idle", "x"), ZELVANS_FAIL);
    // After this rename both slots are named "Punch".
    EXPECT_EQ(model.RenameAnimation("Idle", "Punch"), ZELVANS_OK);  // duplicates allowed
    EXPECT_STREQ(model.animations[0]->name, "Punch");
    // With two animations named "Punch", removal takes slot 0 and leaves slot 1 in place.
    EXPECT_EQ(model.RemoveAnimation("Punch"), ZELVANS_OK);
    EXPECT_EQ(model.animations[0], nullptr);
    EXPECT_NE(model.animations[1], nullptr);

    // A model with no animations also writes 255 on a miss.
    CZelvansModelAnimated empty;
    EXPECT_EQ(empty.FindAnimation("x", slot), ZELVANS_FAIL);
    EXPECT_EQ(slot, 255);
}

// Names longer than 63 characters are cut to 63, both at creation and on rename.
TEST_F(AnimationTable, LongNamesKeepSixtyThreeCharacters) {
    const std::string longName(80, 'n');
    CZelvansAnimationData* a = animtest::NewAnimation(model, longName.c_str());
    EXPECT_EQ(std::string(a->name), std::string(63, 'n'));
    // The old name passed here is the animation's own name buffer.
    model.RenameAnimation(a->name, longName.c_str());
    EXPECT_EQ(std::strlen(a->name), 63u);
}

TEST_F(AnimationTable, FrameTimesFollowFramesAndDuration) {
    CZelvansAnimationData* a = animtest::NewAnimation(model, "a");
    // On a fresh animation, frame 30 maps to the whole 1000 ms duration.
    EXPECT_EQ(a->FrameTime(30), 1000.0f);
    a->numFrames = 24;
    a->duration = 800;
    // With 24 frames over 800 ms each frame is 800 / 24, about 33.33 ms. So frame 7 is about
    // 233.33 ms, and frame 24 is 800 ms.
    for (unsigned f : {0u, 1u, 7u, 24u}) EXPECT_NEAR(a->FrameTime(f), f * 33.3333333, 1e-3) << f;
}

// Sets the current x translation and x rotation of joint `j`, which is enough to make
// `ValueChanged` see a difference.
void SetJoint(CZelvansModelAnimated& model, unsigned j, float tx, float rx) {
    model.joints[j]->translation[0].current = tx;
    model.joints[j]->rotation[0].current = rx;
}

TEST_F(AnimationTable, SetKeyFrameOnBlankAnimationKeysEveryJoint) {
    CZelvansAnimationData* a = animtest::NewAnimation(model, "a");
    // Frame 3 maps to 100 ms (3 × 1000 / 30), and every joint gets one key of each kind there.
    ASSERT_EQ(model.SetKeyFrame(a, 3), ZELVANS_OK);
    for (unsigned j = 0; j < 3; ++j) {
        EXPECT_EQ(a->tracks[j]->numPositionKeys, 1u);
        EXPECT_EQ(a->tracks[j]->numRotationKeys, 1u);
        EXPECT_FLOAT_EQ(a->tracks[j]->positionKeys->key->time, 100.0f);
    }
    // `QueryKeyFrame` reports 1 for a frame holding keys and 0 for any other frame.
    EXPECT_EQ(model.QueryKeyFrame(a, 3), 1);
    EXPECT_EQ(model.QueryKeyFrame(a, 4), 0);
}

TEST_F(AnimationTable, SetKeyFrameWithOneKeyPerRingKeysEveryJointEvenUnchanged) {
    CZelvansAnimationData* a = animtest::NewAnimation(model, "a");
    model.SetKeyFrame(a, 0);
    // With one key per ring, `ValueChanged` reports a change, so every joint gets a key at frame
    // 10 even though nothing moved.
    ASSERT_EQ(model.SetKeyFrame(a, 10), ZELVANS_OK);
    for (unsigned j = 0; j < 3; ++j) EXPECT_EQ(a->tracks[j]->numPositionKeys, 2u);
}

TEST_F(AnimationTable, SetKeyFrameKeysOnlyChangesWhenRingsHoldTwoKeys) {
    CZelvansAnimationData* a = animtest::NewAnimation(model, "a");
    model.SetKeyFrame(a, 0);
    model.SetKeyFrame(a, 10);
    // Nothing moved since frame 10: no key, failure.
    EXPECT_EQ(model.SetKeyFrame(a, 20), ZELVANS_FAIL);
    EXPECT_EQ(model.QueryKeyFrame(a, 20), 0);
    EXPECT_EQ(a->tracks[0]->numPositionKeys, 2u);

    // Joint 2 moves: only its position is keyed; the joints before it saw no
    // key frame at 20 when their turn came.
    SetJoint(model, 2, 5.0f, 0.0f);
    EXPECT_EQ(model.SetKeyFrame(a, 20), ZELVANS_OK);
    EXPECT_EQ(a->tracks[0]->numPositionKeys, 2u);
    // Joint 2's x translation changed, so only its position ring gains a key, giving 3 keys. Its
    // rotation ring stays at 2.
    EXPECT_EQ(a->tracks[2]->numPositionKeys, 3u);
    EXPECT_EQ(a->tracks[2]->numRotationKeys, 2u);

    // At an existing key frame every joint gets that kind's key, overwriting.
    SetJoint(model, 0, 9.0f, 0.0f);
    // Frame 10 already holds keys, so every joint's position key there is overwritten and no new
    // node is added.
    EXPECT_EQ(model.SetKeyFrame(a, 10), ZELVANS_OK);
    EXPECT_EQ(a->tracks[0]->numPositionKeys, 2u);
    // The head's successor is the key at frame 10, and it now holds joint 0's new x of 9.
    EXPECT_EQ(a->tracks[0]->positionKeys->next->key->value[0], 9.0f);
}

TEST_F(AnimationTable, SetKeyFrameWithoutTracksFails) {
    CZelvansModelAnimated bare;
    CZelvansAnimationData* a = animtest::NewAnimation(bare, "a");
    // A model with no joints gives an animation with no tracks, so there is nothing to key.
    EXPECT_EQ(bare.SetKeyFrame(a, 0), ZELVANS_FAIL);
    EXPECT_EQ(bare.SetKeyFrame(nullptr, 0), ZELVANS_FAIL);
}

TEST_F(AnimationTable, RemoveKeyFrameRemovesBothKindsEverywhere) {
    CZelvansAnimationData* a = animtest::NewAnimation(model, "a");
    // Frames 0 and 5 key both kinds on every joint. At frame 10 joint 0 is keyed first, so joints
    // 1 and 2 then find a key frame at 10 and take position keys too.
    model.SetKeyFrame(a, 0);
    model.SetKeyFrame(a, 5);
    SetJoint(model, 0, 1.0f, 0.0f);
    model.SetKeyFrame(a, 10);  // positions only: no angle changed
    // Frame 7 holds no keys, so removal fails.
    EXPECT_EQ(model.RemoveKeyFrame(a, 7), ZELVANS_FAIL);
    ASSERT_EQ(model.RemoveKeyFrame(a, 0), ZELVANS_OK);
    for (unsigned j = 0; j < 3; ++j) {
        const JointTrack& t = *a->tracks[j];
        // After frame 0 goes, positions remain at frames 5 and 10, rotations only at frame 5, and
        // the nodes are renumbered from 0.
        EXPECT_EQ(t.numPositionKeys, 2u);
        EXPECT_EQ(t.numRotationKeys, 1u);
        EXPECT_EQ(t.positionKeys->number, 0u);
        EXPECT_EQ(t.positionKeys->next->number, 1u);
        EXPECT_FLOAT_EQ(t.positionKeys->key->time, a->FrameTime(5));
        EXPECT_FLOAT_EQ(t.rotationKeys->key->time, a->FrameTime(5));
    }
    EXPECT_EQ(model.QueryKeyFrame(a, 0), 0);
}

TEST_F(AnimationTable, SnapShotWritesSixValuesPerJoint) {
    SetJoint(model, 1, 3.0f, 0.5f);
    model.joints[2]->rotation[2].current = -1.0f;
    // The buffer has room for 3 joints × 6 values plus one guard value, filled with 99.
    std::vector<float> values(3 * 6 + 1, 99.0f);
    EXPECT_EQ(model.SnapShotCurrentFrame(nullptr, values.data()), ZELVANS_OK);
    // Each joint writes its x, y, z translation and then its x, y, z rotation. So joint 1's
    // translation x is at index 6 and its rotation x is at index 9.
    EXPECT_EQ(values[6], 3.0f);
    EXPECT_EQ(values[9], 0.5f);
    // Joint 2's z rotation is at 2 × 6 + 5 = 17, and the guard at 18 is left untouched.
    EXPECT_EQ(values[17], -1.0f);
    EXPECT_EQ(values[18], 99.0f);
}

// A frame-array animation with `frames` frames of one rotation per joint.
CZelvansAnimationData* FrameArrayAnimation(CZelvansModelAnimated& model, unsigned frames) {
    // Frame f of every joint sits at f × 40 ms with an x rotation of 0.1 × f.
    CZelvansAnimationData* a = animtest::NewAnimation(model, "mocap");
    for (unsigned j = 0; j < a->numJoints; ++j) {
        JointTrack& t = *a->tracks[j];
        t.numRotationKeys = frames;
        t.rotationFrames = new Key[frames];
        for (unsigned f = 0; f < frames; ++f) t.rotationFrames[f] = Key{f * 40.0f, {0.1f * f, 0.0f, 0.0f}};
    }
    JointTrack& root = *a->tracks[0];
    root.numPositionKeys = frames;
    root.positionFrames = new Key[frames];
    // Only the root gets position frames: frame f places it at (f, 2, 3).
    for (unsigned f = 0; f < frames; ++f) root.positionFrames[f] = Key{f * 40.0f, {float(f), 2.0f, 3.0f}};
    return a;
}

TEST_F(AnimationTable, LoadKeyFramePosesFrameArraysAndSetsPausedClock) {
    zelvans::testing::ScopedFakePlatform fake;
    CZelvansTimer timer("t");
    model.timer = &timer;
    model.InitJoints(0);
    CZelvansAnimationData* a = FrameArrayAnimation(model, 4);
    // The clock is paused so the time `LoadKeyFrame` sets can be read back exactly.
    timer.Pause();
    ASSERT_EQ(model.LoadKeyFrame(a, 2), ZELVANS_OK);
    // Frame 2 gives a root x of 2 and a joint 1 rotation of 0.2. The root's final matrix carries
    // translation (2, 2), so the joint matrices are rebuilt as well.
    EXPECT_FLOAT_EQ(model.joints[0]->translation[0].current, 2.0f);
    EXPECT_FLOAT_EQ(model.joints[1]->rotation[0].current, 0.2f);
    EXPECT_FLOAT_EQ(model.joints[0]->finalMatrix.m[12], 2.0f);
    EXPECT_FLOAT_EQ(model.joints[0]->finalMatrix.m[13], 2.0f);
    // The clock is set to frame 2's time, 2 × 40 = 80 ms.
    EXPECT_DOUBLE_EQ(timer.GetTime(), 80.0);
    model.timer = nullptr;
}

TEST_F(AnimationTable, LoadKeyFrameBeyondLastOrWithoutArraysChangesNothing) {
    CZelvansAnimationData* rings = animtest::NewAnimation(model, "rings");
    // This animation has a ring key at frame 0 but no frame arrays, so `LoadKeyFrame` has nothing
    // to pose from.
    model.SetKeyFrame(rings, 0);
    CZelvansAnimationData* arrays = FrameArrayAnimation(model, 4);
    model.joints[0]->translation[0].current = 42.0f;
    // Frame 4 is one past the last of 4 frames. Every call here reports success yet leaves the
    // root's x at 42.
    EXPECT_EQ(model.LoadKeyFrame(arrays, 4), ZELVANS_OK);
    EXPECT_EQ(model.LoadKeyFrame(arrays, 0xFFFFFFFFu), ZELVANS_OK);
    EXPECT_EQ(model.LoadKeyFrame(rings, 0), ZELVANS_OK);
    EXPECT_EQ(model.LoadKeyFrame(nullptr, 0), ZELVANS_OK);
    EXPECT_EQ(model.joints[0]->translation[0].current, 42.0f);
    // Ring operations see frame-array animations as having no rings.
    EXPECT_EQ(model.SetKeyFrame(arrays, 1), ZELVANS_FAIL);
    EXPECT_EQ(model.QueryKeyFrame(arrays, 1), 0);
}

TEST_F(AnimationTable, LoadKeyFrameCopesWithFewerTracksThanJoints) {
    CZelvansAnimationData* a = FrameArrayAnimation(model, 3);
    // The animation was built for 3 joints, so joints 3 and 4 have no track and must be skipped,
    // not read.
    animtest::AddChain(model, 2);  // joints 3 and 4 have no track
    model.joints[4]->translation[0].current = 7.0f;
    EXPECT_EQ(model.LoadKeyFrame(a, 1), ZELVANS_OK);
    EXPECT_FLOAT_EQ(model.joints[0]->translation[0].current, 1.0f);
    EXPECT_EQ(model.joints[4]->translation[0].current, 7.0f);
}

}  // namespace
