/*
 * Tests CZelvansParticleSystem against the fake platform clock and the seeded particle generator,
 * whose sequence is pinned in kFirstDraws so that birth values can be checked exactly.
 * ParticleFixture seeds the generator, registers a system in a world, calls Init and then sets
 * nonzero life, size, alpha and speed; Step advances the clock and then calls Update. Update emits
 * particlesPerSec times the elapsed seconds, carries the fractional remainder to the next step,
 * and ages or frees living particles. Show with a duration tapers emission to zero over a period
 * and then deactivates the system, while Show(-1) keeps it running until Hide.
 */
#include <zelvans/particles.h>
#include <zelvans/timer.h>
#include <zelvans/world.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "scene/particle_random.h"
#include "test_paths.h"

namespace {

using zelvans::testing::ScopedFakePlatform;

// The generator's first outputs from state 1, worked out by hand:
// state1 = 1 * 214013 + 2531011 = 2745024, 2745024 >> 16 = 41;
// state2 = 2745024 * 214013 + 2531011 mod 2^32 = 1210316419, >> 16 = 18467; ...
const int kFirstDraws[28] = {41,    18467, 6334,  26500, 19169, 15724, 11478, 29358, 26962, 24464,
                             5705,  28145, 23281, 16827, 9961,  491,   2995,  11942, 4827,  5436,
                             32391, 14604, 3902,  153,   292,   12382, 17421, 18716};

// Maps a draw from 0 to 32767 onto 0 to 1, the same scaling ParticleRandom applies to its integer
// draw.
double R(int draw) {
    return draw / 32767.0;
}

// A particle system in a world, driven by the fake platform's clock.
struct ParticleFixture : ::testing::Test {
    ScopedFakePlatform platform;
    CZelvansWorld world;
    CZelvansParticleSystem* system = nullptr;

    void SetUp() override {
        // Reseeding in every fixture makes each test's first birth consume draws from the start of
        // kFirstDraws.
        zelvans::SeedParticleRandom(1);
        // The name "1" is stored behind the system's prefix, giving "Particle System1".
        ASSERT_EQ(world.AddParticleSystem("1", &system), ZELVANS_OK);
        ASSERT_NE(system, nullptr);
        // The four start values are written after Init, so they hold for every test unless the
        // test overrides them.
        system->Init();
        system->lifeStart = 10.0f;
        system->sizeStart = 1.0f;
        system->alphaStart = 1.0f;
        system->speedStart = 1.0f;
    }

    // Counts slots whose IsAlive holds, independently of numAlive, which trails the true count
    // after a step with births.
    unsigned Living() const {
        unsigned n = 0;
        for (const CZelvansParticle& p : system->particles) n += p.IsAlive() ? 1 : 0;
        return n;
    }

    // The clock moves first so that Update sees the elapsed time and emits for it.
    void Step(double ms) {
        platform->AdvanceMs(ms);
        system->Update();
    }
};

TEST(ParticleRandom, MatchesTheGeneratorsKnownSequence) {
    zelvans::SeedParticleRandom(1);
    // ASSERT stops at the first mismatch, so a wrong generator reports one position instead of 28.
    for (int expected : kFirstDraws) ASSERT_EQ(zelvans::ParticleRandomInt(), expected);
    zelvans::SeedParticleRandom(1);
    // After reseeding, the first draw 41 comes back scaled by 32767.
    EXPECT_FLOAT_EQ(zelvans::ParticleRandom(), 41.0f / 32767.0f);
}

TEST_F(ParticleFixture, NameTimerAndMaterials) {
    EXPECT_STREQ(system->name, "Particle System1");
    EXPECT_EQ(system->kind, MODEL_KIND_DYNAMIC);
    ASSERT_NE(system->timer, nullptr);
    EXPECT_STREQ(system->timer->name, "Particle System1");
    // The system's timer carries the system's name and is registered with the world's timer list.
    EXPECT_EQ(world.timers->count, 1u);
    EXPECT_EQ(world.totalVertices, 0u);
    EXPECT_FLOAT_EQ(system->spread, 100.0f);
    EXPECT_EQ(system->numMaterials, 0u);
    CZelvansModelDynamic* found = nullptr;
    // The world finds the system under its full prefixed name and returns the same object.
    ASSERT_EQ(world.GetModel("Particle System1", &found), ZELVANS_OK);
    EXPECT_EQ(found, system);

    const std::string longName(100, 'q');
    CZelvansParticleSystem named(longName.c_str());
    // A 100-character name leaves 63 characters, with the prefix kept at the front.
    EXPECT_EQ(std::strlen(named.name), 63u);
    EXPECT_EQ(std::string(named.name).rfind("Particle System", 0), 0u);
}

TEST_F(ParticleFixture, EmitsTwoOrThreePerStepAveragingTwoAndAHalf) {
    // 100 per second over 25 ms steps is 2.5 births per step.
    system->particlesPerSec = 100;
    unsigned previous = 0;
    std::vector<unsigned> births;
    for (int step = 0; step < 40; ++step) {
        Step(25.0);
        const unsigned living = Living();
        births.push_back(living - previous);
        previous = living;
    }
    // The carried half makes each step emit 2 or 3, and 40 steps add up to exactly 100 living
    // particles.
    for (unsigned b : births) EXPECT_TRUE(b == 2 || b == 3) << b;
    EXPECT_EQ(previous, 100u);  // 40 steps x 2.5
    // numAlive is tallied before the step's births are added, so it trails the living count by the
    // births of the last step.
    EXPECT_EQ(system->numAlive, 100u - births.back());
}

TEST_F(ParticleFixture, GoldenFirstParticles) {
    // lifeVariation adds R(draw) x 2 to lifeStart, and speedStart 10 scales the direction vector.
    system->lifeVariation = 2.0f;
    system->speedStart = 10.0f;
    system->spread = 1.0f;
    system->particlesPerSec = 80;  // 80 x 0.025 = 2 births
    Step(25.0);
    ASSERT_EQ(Living(), 2u);
    // Each birth draws 14 numbers: life, alpha, blue, green, red, three colour
    // ends, size, three gravity axes, phi, theta.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // Each birth consumes 14 draws, so particle i starts reading the table 14 x i entries in.
        const int* d = kFirstDraws + 14 * i;
        const CZelvansParticle& p = system->particles[i];
        EXPECT_NEAR(p.life, 10.0 + R(d[0]) * 2.0, 1e-5);
        const double phi = R(d[12]) * 6.28318;
        const double theta = R(d[13]) * 3.14159;
        // phi turns around the y axis and theta is measured from it, so y takes cos(theta) and x
        // and z share sin(theta).
        EXPECT_NEAR(p.velocity.x, std::sin(theta) * std::cos(phi) * 10.0, 1e-4);
        EXPECT_NEAR(p.velocity.y, std::cos(theta) * 10.0, 1e-4);
        EXPECT_NEAR(p.velocity.z, std::sin(theta) * std::sin(phi) * 10.0, 1e-4);
        // A particle born in a step has not aged during that step.
        EXPECT_EQ(p.age, 0.0f);
        EXPECT_EQ(p.owner, system);
    }
    // Particle 0: life 10.0025025, velocity from phi 4.4643 and theta 1.6133.
    EXPECT_NEAR(system->particles[0].life, 10.0025025f, 1e-5);
    // cos(1.6133) is about -0.04253, times speed 10.
    EXPECT_NEAR(system->particles[0].velocity.y, -0.4253f, 1e-3);
    // Particle 1 reads draw 9961: 9961 / 32767 = 0.30399, times 2 is 0.60799, plus 10.
    EXPECT_NEAR(system->particles[1].life, 10.607991f, 1e-5);
}

TEST_F(ParticleFixture, BirthValuesFollowTheSettings) {
    system->colorStart.SetValue(0.2f, 0.4f, 0.6f, 0.0f);
    system->colorEnd.SetValue(1.0f, 1.0f, 1.0f, 0.0f);
    system->alphaStart = 2.0f;  // limited to 1
    system->alphaEnd = 0.0f;
    system->sizeStart = 9.0f;  // limited to 4
    system->sizeEnd = 1.0f;
    system->gravityStart.SetValue(0.0f, -1.0f, 0.0f, 0.0f);  // -9.8 limited to -4.9
    system->gravityEnd.SetValue(0.0f, 0.0f, 0.0f, 0.0f);
    system->emitterPosition.SetValue(1.0f, 2.0f, 3.0f, 0.0f);
    // 40 per second over 25 ms is exactly one birth.
    system->particlesPerSec = 40;
    Step(25.0);
    ASSERT_EQ(Living(), 1u);
    const CZelvansParticle& p = system->particles[0];
    // No variation term appears in the life, so it is exactly lifeStart.
    EXPECT_FLOAT_EQ(p.life, 10.0f);
    EXPECT_FLOAT_EQ(p.alpha, 1.0f);
    // Each delta is (end - clamped start) / life per second: (0 - 1) / 10 = -0.1.
    EXPECT_FLOAT_EQ(p.alphaDelta, -0.1f);
    EXPECT_FLOAT_EQ(p.size, 4.0f);
    // (1 - 4) / 10 = -0.3, using the clamped start of 4 rather than 9.
    EXPECT_FLOAT_EQ(p.sizeDelta, -0.3f);
    EXPECT_FLOAT_EQ(p.color.x, 0.2f);
    EXPECT_FLOAT_EQ(p.color.z, 0.6f);
    // (1 - 0.4) / 10 = 0.06 on the green channel.
    EXPECT_FLOAT_EQ(p.colorDelta.y, 0.06f);
    // A gravity y of -1 scales to -9.8 and clamps to -4.9; its delta is (0 + 4.9) / 10 = 0.49.
    EXPECT_FLOAT_EQ(p.gravity.y, -4.9f);
    EXPECT_FLOAT_EQ(p.gravityDelta.y, 0.49f);
    // A particle is born at the emitter, and previousPosition starts there too.
    EXPECT_FLOAT_EQ(p.position.x, 1.0f);
    EXPECT_FLOAT_EQ(p.previousPosition.z, 3.0f);
}

TEST_F(ParticleFixture, LifeLimits) {
    system->particlesPerSec = 40;
    system->lifeStart = 20.0f;
    Step(25.0);
    // A life setting of 20 is clamped down to 15.
    EXPECT_FLOAT_EQ(system->particles[0].life, 15.0f);
    system->lifeStart = 0.0f;
    Step(25.0);
    // A life setting of 0 is raised to 0.1 seconds.
    EXPECT_FLOAT_EQ(system->particles[1].life, 0.1f);
    // The 0.1-second particle dies within six more 25 ms steps and is free again.
    system->particlesPerSec = 0;
    // Six 25 ms steps make 150 ms, more than the 100 ms the short particle lives.
    for (int i = 0; i < 6; ++i) Step(25.0);
    EXPECT_FALSE(system->particles[1].IsAlive());
    // A dead particle is marked with life -1.
    EXPECT_EQ(system->particles[1].life, -1.0f);
    EXPECT_TRUE(system->particles[0].IsAlive());
}

TEST_F(ParticleFixture, StillParticleStaysAtTheEmitter) {
    // With zero speed and no gravity set, the particle has nothing to move it away from the
    // emitter.
    system->speedStart = 0.0f;
    system->emitterPosition.SetValue(4.0f, 5.0f, 6.0f, 0.0f);
    system->particlesPerSec = 40;
    Step(25.0);
    system->particlesPerSec = 0;
    for (int i = 0; i < 10; ++i) Step(25.0);
    const CZelvansParticle& p = system->particles[0];
    ASSERT_TRUE(p.IsAlive());
    EXPECT_FLOAT_EQ(p.position.x, 4.0f);
    EXPECT_FLOAT_EQ(p.position.y, 5.0f);
    EXPECT_FLOAT_EQ(p.position.z, 6.0f);
    // Ten 25 ms steps after the birth step add 0.25 seconds of age.
    EXPECT_NEAR(p.age, 0.25f, 1e-5);
}

TEST_F(ParticleFixture, FullPoolEmitsNothingAndKeepsTheFraction) {
    system->lifeStart = 15.0f;
    system->particlesPerSec = 100010;  // 2500.25 per 25 ms step
    Step(25.0);
    // One step of 2500.25 births fills every slot.
    EXPECT_EQ(Living(), MAX_PARTICLES);
    // The second step finds no free slot, yet its quarter still adds to the carried fraction.
    Step(25.0);
    EXPECT_EQ(Living(), MAX_PARTICLES);
    EXPECT_EQ(system->numAlive, MAX_PARTICLES);
    EXPECT_NEAR(system->emitRemainder, 0.5f, 2e-3);  // two quarters kept
}

TEST_F(ParticleFixture, BurstFadesThenHides) {
    system->lifeStart = 2.0f;
    system->particlesPerSec = 1000;
    Step(0.0);
    system->Show(1000.0f);  // period 2 x 500 + 1000 = 2000 ms
    EXPECT_TRUE(system->active);
    unsigned previous = 0;
    unsigned lastBirths = 1000;
    for (int step = 1; step <= 19; ++step) {
        Step(100.0);
        ASSERT_TRUE(system->active) << step;
        const unsigned living = Living();
        const unsigned births = living - previous;
        previous = living;
        // Rate (1 - elapsed / 2000) x 1000 per second, 100 ms steps.
        const double expected = (1.0 - step * 100.0 / 2000.0) * 100.0;
        // A tolerance of one birth covers the fraction carried between steps.
        EXPECT_NEAR(births, expected, 1.01) << step;
        // Allowing one extra birth for the carry, emission never grows as the burst fades.
        EXPECT_LE(births, lastBirths + 1) << step;
        lastBirths = births;
    }
    // At step 19 the rate is 1 - 1900 / 2000 = 0.05 of 1000 per second, 5 per 100 ms step.
    EXPECT_LE(lastBirths, 6u);
    Step(100.0);
    Step(100.0);  // elapsed 2100 > 2000
    EXPECT_FALSE(system->active);
    // Once the period has expired, duration is reset to -1.
    EXPECT_FLOAT_EQ(system->duration, -1.0f);
}

TEST_F(ParticleFixture, ContinuousShowNeverHides) {
    system->particlesPerSec = 10;
    system->Show(-1.0f);
    // 50 seconds is far past any finite period, yet the system stays active.
    for (int i = 0; i < 50; ++i) Step(1000.0);
    EXPECT_TRUE(system->active);
    system->Hide();
    EXPECT_FALSE(system->active);
}

TEST(ParticleMaterials, AddAndSet) {
    CZelvansParticleSystem system("m");
    ASSERT_NE(system.materials, nullptr);
    // A name equal to an existing one apart from case returns OK without adding a second entry.
    EXPECT_EQ(system.AddMaterial("spark.bmp"), ZELVANS_OK);
    EXPECT_EQ(system.AddMaterial("SPARK.BMP"), ZELVANS_OK);
    EXPECT_EQ(system.numMaterials, 1u);
    // Seven more names fill the list to eight materials.
    for (int i = 1; i < 8; ++i) EXPECT_EQ(system.AddMaterial(("t" + std::to_string(i)).c_str()), ZELVANS_OK);
    EXPECT_EQ(system.numMaterials, 8u);
    // The list is full at eight, so a ninth is refused and the count does not change.
    EXPECT_EQ(system.AddMaterial("ninth"), ZELVANS_FAIL);
    EXPECT_EQ(system.numMaterials, 8u);

    system.materials[0].textureId = 42;
    // An unknown name still returns OK but sets textureId to -1.
    EXPECT_EQ(system.SetMaterial("missing"), ZELVANS_OK);
    EXPECT_EQ(system.textureId, -1);
    // The name match ignores case and copies the material's textureId.
    EXPECT_EQ(system.SetMaterial("Spark.Bmp"), ZELVANS_OK);
    EXPECT_EQ(system.textureId, 42);
}

}  // namespace
