// The demo assets load through the engine's own importers with the counts
// they were generated with.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include <zelvans/animation.h>
#include <zelvans/joint.h>
#include <zelvans/light.h>
#include <zelvans/model.h>
#include <zelvans/particles.h>
#include <zelvans/world.h>

#include "formats/fsm/fsm_file.h"
#include "formats/fsm/fsm_graph.h"
#include "run_command.h"

namespace {

// Starts the world before each test and shuts it down afterwards, so every test begins with no
// models. A failed startup stops the test inside SetUp.
class WorldTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(ZelvansStartup(&world), 0u); }
    void TearDown() override { ZelvansShutdown(); }
    template <typename T>
    T* Last() {
        // Casts the most recently added model to T without checking its real type, and returns
        // null when there is none. Callers use it straight after an Add call to reach the model
        // just loaded.
        return world->numModels ? static_cast<T*>(world->models[world->numModels - 1]) : nullptr;
    }
    CZelvansWorld* world = nullptr;
};

TEST_F(WorldTest, FighterImportsWithSkeletonMaterialsAndItsMoves) {
    // 18 is the wanted height; the Y spread of the vertices checked below confirms the scaling.
    ASSERT_EQ(world->AddMilkShapeModel(AssetPath("fighter.ms3d").c_str(), 18.0f), 0u);
    CZelvansModelAnimated* m = Last<CZelvansModelAnimated>();
    EXPECT_EQ(m->numVertices, 528u);
    EXPECT_EQ(m->numTriangles, 264u);
    EXPECT_EQ(m->numGroups, 2u);
    EXPECT_EQ(m->numMaterials, 2u);
    EXPECT_EQ(m->numJoints, 21u);
    EXPECT_STREQ(m->materials[1].textureFile, "fighter_suit_blue.bmp");
    float low = 1e9f, high = -1e9f;
    for (unsigned i = 0; i < m->numVertices; ++i) {
        low = std::min(low, m->vertices[i].location[1]);
        high = std::max(high, m->vertices[i].location[1]);
    }
    EXPECT_NEAR(high - low, 18.0f, 0.05f) << "scaled to the wanted height";
    // FindJoint gives joint indices: r_hand's stored parent index must equal r_forearm's index.
    EXPECT_EQ(m->joints[m->FindJoint("r_hand")]->parentIndex, m->FindJoint("r_forearm"));
    ASSERT_NE(m->animations[0], nullptr);
    EXPECT_GT(m->animations[0]->duration, 3000.0f);

    for (const char* move : {"idle.zva", "punch.zva", "kick.zva", "hit.zva", "block.zva"}) {
        SCOPED_TRACE(move);
        CZelvansAnimationData* a = nullptr;
        ASSERT_EQ(m->LoadAnimationFromFile(AssetPath(move).c_str(), 0, &a), 0u);
        EXPECT_EQ(a->numJoints, 21u);
        EXPECT_GE(a->tracks[0]->numRotationKeys, 3u);
        // Every move starts and ends in the same guard, so transitions line up.
        ASSERT_EQ(m->LoadFrame(a, 0), 0u);
        ASSERT_EQ(m->SetTransformValues(a, 0.0f), 0u);
        const float startArm = m->joints[m->FindJoint("r_upperarm")]->rotation[0].current;
        ASSERT_EQ(m->SetTransformValues(a, a->duration), 0u);
        EXPECT_FLOAT_EQ(m->joints[m->FindJoint("r_upperarm")]->rotation[0].current, startArm);
    }
}

// The fighter's own MilkShape animation, read by MilkShape's rules, shows
// the same idle and punch as the animation files the demo plays, key poses
// and the motion between them alike.
TEST_F(WorldTest, FightersOwnAnimationPosesAsTheMoveFiles) {
    ASSERT_EQ(world->AddMilkShapeModel(AssetPath("fighter.ms3d").c_str(), 18.0f), 0u);
    CZelvansModelAnimated* m = Last<CZelvansModelAnimated>();
    CZelvansAnimationData* own = m->animations[0];
    // The tolerance is 0.5% of this height, 0.09 units.
    const float height = 18.0f;
    // Idle starts at frame 0, punch at frame 40 (30 frames a second).
    const struct {
        const char* file;
        float startMs;
    } moves[] = {{"idle.zva", 0.0f}, {"punch.zva", 40 * 1000.0f / 30.0f}};
    for (const auto& move : moves) {
        SCOPED_TRACE(move.file);
        CZelvansAnimationData* file = nullptr;
        ASSERT_EQ(m->LoadAnimationFromFile(AssetPath(move.file).c_str(), 0, &file), 0u);
        float worst = 0.0f;
        // Steps of duration / 40 give about 41 samples. Float accumulation decides whether the
        // last one falls exactly on the duration.
        for (float t = 0.0f; t <= file->duration; t += file->duration / 40.0f) {
            std::vector<float> expected;
            // Each sample restarts the move file from frame 0, so the pose does not depend on
            // earlier samples. Elements 12 to 14 of each joint's final matrix are the reference
            // positions.
            m->LoadFrame(file, 0);
            ASSERT_EQ(m->AdvanceAnimation(t), 0u);
            for (unsigned j = 0; j < m->numJoints; ++j)
                for (int axis = 0; axis < 3; ++axis)
                    expected.push_back(m->joints[j]->finalMatrix.m[12 + axis]);
            // The same model then plays its own animation from the move's offset, and the worst
            // per-axis gap over all joints and samples is kept.
            m->LoadFrame(own, 0);
            ASSERT_EQ(m->AdvanceAnimation(move.startMs + t), 0u);
            for (unsigned j = 0; j < m->numJoints; ++j)
                for (int axis = 0; axis < 3; ++axis)
                    worst = std::max(
                        worst, std::fabs(m->joints[j]->finalMatrix.m[12 + axis] - expected[3 * j + axis]));
        }
        EXPECT_LE(worst, 0.005f * height);
    }
}

// The demo's staging: two fighters 8.4 apart facing each other, with the
// boxes the host gives them. At the peak of each attack the weapon reaches a
// hurt box; in guard it does not.
TEST_F(WorldTest, AttacksAtTheirPeakReachTheOpponentsHurtBoxes) {
    struct Case {
        const char* move;
        const char* weapon;
        float peakMs;
        float w, h, d, ty, tz;
    };
    const Case cases[] = {{"punch.zva", "r_hand", 330, 10, 14, 10, -13, 0},
                          {"kick.zva", "r_foot", 480, 10, 10, 24, -8.5f, 6}};
    // Every box size and offset is scaled by 18 / 176 ≈ 0.102, so the punch box's width of 10
    // becomes about 1.02.
    const float s = 18.0f / 176.0f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.move);
        ASSERT_EQ(world->AddMilkShapeModel(AssetPath("fighter.ms3d").c_str(), 18.0f), 0u);
        CZelvansModelAnimated* a = Last<CZelvansModelAnimated>();
        ASSERT_EQ(world->AddMilkShapeModel(AssetPath("opponent.ms3d").c_str(), 18.0f), 0u);
        CZelvansModelAnimated* d = Last<CZelvansModelAnimated>();
        // The fighters stand at -4.2 and 4.2, 8.4 apart, each turned 90 degrees about Y toward the
        // other.
        a->position.location = Vector(-4.2f, 0, 0, 0);
        a->position.orientation = Vector(0, 90, 0, 0);
        d->position.location = Vector(4.2f, 0, 0, 0);
        d->position.orientation = Vector(0, -90, 0, 0);
        const std::uint8_t weapon = a->FindJoint(c.weapon);
        // The attacker's box sits on its weapon joint, shifted by the case's ty and tz offsets.
        ASSERT_EQ(a->AddOBB(weapon, weapon, c.w * s, c.h * s, c.d * s, true), 0u);
        Vector t(0, c.ty * s, c.tz * s, 0), r(0, 0, 0, 0);
        a->AdjustOBBTranslationRotation(weapon, weapon, t, r);
        const std::uint8_t spine = d->FindJoint("spine"), hips = d->FindJoint("hips");
        // Two hurt boxes: one on the spine, and one on the hips lowered by 16 scaled units.
        ASSERT_EQ(d->AddOBB(spine, spine, 42 * s, 47 * s, 24 * s, false), 0u);
        ASSERT_EQ(d->AddOBB(hips, hips, 34 * s, 24 * s, 26 * s, false), 0u);
        Vector th(0, -16 * s, 0, 0);
        d->AdjustOBBTranslationRotation(hips, hips, th, r);
        CZelvansAnimationData* attack = nullptr;
        CZelvansAnimationData* idle = nullptr;
        ASSERT_EQ(a->LoadAnimationFromFile(AssetPath(c.move).c_str(), 0, &attack), 0u);
        ASSERT_EQ(d->LoadAnimationFromFile(AssetPath("idle.zva").c_str(), 0, &idle), 0u);
        a->LoadFrame(attack, 0);
        d->LoadFrame(idle, 0);
        // Both models take their pose at time 0 before the guard check, which passes no point to
        // receive the contact.
        ASSERT_EQ(d->AdvanceAnimation(0.0f), 0u);
        ASSERT_EQ(a->AdvanceAnimation(0.0f), 0u);
        EXPECT_EQ(d->CheckCollsion(a->obbs[0], nullptr), 0) << "in guard the weapon is short of the body";
        ASSERT_EQ(a->AdvanceAnimation(c.peakMs), 0u);
        Vector point;
        EXPECT_EQ(d->CheckCollsion(a->obbs[0], &point), 1) << "the weapon reaches the body at the peak";
        // The contact point must lie between x = 2 and x = 6.4, around the defender standing at
        // 4.2.
        EXPECT_GT(point.x, 2.0f);
        EXPECT_LT(point.x, 6.4f);
        // Called once for each of the two models this case added, before the next case adds its
        // own pair.
        world->DeleteModel("");
        world->DeleteModel("");
    }
}

TEST_F(WorldTest, BvhClipImportsTheSameSkeletonWithEndSites) {
    ASSERT_EQ(world->AddSkeletonAnimation(AssetPath("fighter_punch.bvh").c_str(), 0xF0000000u, nullptr, 1),
              0u);
    CZelvansModelAnimated* m = Last<CZelvansModelAnimated>();
    EXPECT_EQ(m->numJoints, 26u);  // 21 joints and 5 end sites
    ASSERT_EQ(m->numAnimations, 1u);
    CZelvansAnimationData* a = m->animations[0];
    EXPECT_NEAR(a->framesPerSecond, 30.0f, 1e-3);
    // 20 frames at 30 fps; the first track carries one position key per frame.
    EXPECT_FLOAT_EQ(a->numFrames, 20.0f);
    EXPECT_EQ(a->tracks[0]->numPositionKeys, 20u);
    EXPECT_STREQ(m->joints[m->FindJoint("dummy5")]->name, "dummy5");
}

TEST_F(WorldTest, StagePropImportsAsThreeGroups) {
    ASSERT_EQ(world->Add3DSModel(AssetPath("lantern.3ds").c_str(), 13.0f), 0u);
    CZelvansModelAnimated* m = Last<CZelvansModelAnimated>();
    EXPECT_EQ(m->numGroups, 3u);
    EXPECT_EQ(m->numMaterials, 3u);
    EXPECT_EQ(m->numTriangles, 36u);
    // Z-up in the file, Y-up in the engine: the lamp is on top.
    EXPECT_NEAR(m->boundingBox.max.y, 13.0f, 1e-3);
}

TEST_F(WorldTest, LightAndParticleFilesRead) {
    CZelvansLight* key = nullptr;
    ASSERT_EQ(world->AddLight(AssetPath("key.light").c_str(), &key), 0u);
    EXPECT_STREQ(key->name, "KeyLight");
    EXPECT_EQ(key->type, 2u);
    // A w of 0 in homogeneous coordinates makes the key light a direction, while w = 1 places the
    // fill light at a point.
    EXPECT_FLOAT_EQ(key->lightPosition.w, 0.0f);
    EXPECT_FLOAT_EQ(key->diffuse.x, 0.95f);
    CZelvansLight* fill = nullptr;
    ASSERT_EQ(world->AddLight(AssetPath("fill.light").c_str(), &fill), 0u);
    EXPECT_EQ(fill->type, 4u);
    EXPECT_FLOAT_EQ(fill->lightPosition.w, 1.0f);
    EXPECT_FLOAT_EQ(fill->linearAttenuation, 0.002f);

    CZelvansParticleSystem* ps = nullptr;
    ASSERT_EQ(world->AddParticleSystem("1", &ps), 0u);
    // Init runs on the new system before its settings file is read.
    ps->Init();
    ASSERT_EQ(ps->LoadSetting(AssetPath("spark.particles").c_str()), 0u);
    EXPECT_FLOAT_EQ(ps->colorStart.y, 0.75f);
    EXPECT_FLOAT_EQ(ps->lifeStart, 0.5f);
    EXPECT_EQ(ps->particlesPerSec, 600);
}

TEST(GeneratedMoveGraph, OpensWithItsStatesShortcutAndAttachedEnds) {
    auto doc = std::make_unique<zelvans::fsm::FsmGraph>();
    const char* reason = "";
    ASSERT_TRUE(zelvans::fsm::LoadFsmFile(AssetPath("fighter.fsm"), *doc, &reason)) << reason;
    EXPECT_EQ(doc->numStates, 21u);
    EXPECT_EQ(doc->numShortcuts, 1u);
    EXPECT_EQ(doc->numTransitions, 76u);
    EXPECT_EQ(doc->numJoints, 21u);
    ASSERT_NE(doc->startingState, zelvans::fsm::kNone);
    EXPECT_STREQ(doc->states[doc->startingState].name, "Idle");
    int viaShortcut = 0;
    // Scans every slot up to kMaxTransitions and skips the unused ones. Each line needs a source
    // and a target, each either a state or a shortcut.
    for (int t = 0; t < zelvans::fsm::kMaxTransitions; ++t) {
        if (!doc->validTransition(t)) continue;
        const auto& tr = doc->transitions[t];
        EXPECT_TRUE(tr.fromState != zelvans::fsm::kNone || tr.fromShortcut != zelvans::fsm::kNone) << t;
        EXPECT_TRUE(tr.toState != zelvans::fsm::kNone || tr.toShortcut != zelvans::fsm::kNone) << t;
        viaShortcut += tr.toShortcut != zelvans::fsm::kNone;
    }
    EXPECT_EQ(viaShortcut, 1);
    const int punch = doc->findStateByName("Punch");
    ASSERT_NE(punch, zelvans::fsm::kNone);
    EXPECT_STREQ(doc->jointNames[doc->states[punch].attackingJoint], "r_hand");
    // The combo cancels the jab within a window; the command normal needs F+RK.
    bool combo = false, commandNormal = false;
    for (int t = 0; t < zelvans::fsm::kMaxTransitions; ++t) {
        if (!doc->validTransition(t)) continue;
        const auto& tr = doc->transitions[t];
        // Lines that start or end at a shortcut are skipped, because only states have names here.
        if (tr.fromState == zelvans::fsm::kNone || tr.toState == zelvans::fsm::kNone) continue;
        const std::string from = doc->states[tr.fromState].name, to = doc->states[tr.toState].name;
        // The combo is the Punch to HeavyPunch line whose active-time percentage is below 100.
        combo |= from == "Punch" && to == "HeavyPunch" && tr.activeTimePercentage < 100.0f;
        commandNormal |=
            from == "Idle" && to == "StepKick" && tr.joystickCommand == 4 && tr.buttonCommand == 128;
    }
    EXPECT_TRUE(combo);
    EXPECT_TRUE(commandNormal);
}

}  // namespace
