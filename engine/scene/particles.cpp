/*
 * Simulates particle systems. Each Update ages a fixed pool of particles and refills dead slots
 * through Birth from the system's start, end and variation settings. A slot counts as free while
 * its age is negative. The system derives dt from its timer, scales emission down during a burst,
 * and carries fractional births between updates. Every random value comes from a per-thread
 * generator in a fixed order.
 */
#include <zelvans/particles.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include <zelvans/model_names.h>
#include <zelvans/result.h>
#include <zelvans/timer.h>

#include "formats/names.h"
#include "scene/particle_random.h"

namespace zelvans {

namespace {

// There is one state per thread, so systems updated on different threads do not disturb each
// other's sequences.
thread_local std::uint32_t randomState = 1;

// This scale is applied to the gravity factors, both at birth and in each step.
constexpr float kGravity = 9.8f;
constexpr float kMinLife = 0.1f;
constexpr float kMaxLife = 15.0f;
constexpr float kMinSize = 0.1f;
constexpr float kMaxSize = 4.0f;
constexpr float kMaxGravity = 4.9f;

// Limits v to [low, high]; `high` itself is taken as "or more".
float Clamp(float v, float low, float high) {
    if (v < low) return low;
    if (v >= high) return high;
    return v;
}

// Truncates towards zero into an int; values no int holds (NaN, overflow)
// give 0 or the nearest limit instead of undefined behaviour.
std::int32_t TruncateToInt(double v) {
    // Only NaN compares unequal to itself.
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    return static_cast<std::int32_t>(v);
}

}  // namespace

int ParticleRandomInt() {
    // Unsigned arithmetic wraps modulo 2^32 by definition, so the same seed gives the same
    // sequence everywhere.
    randomState = randomState * 214013u + 2531011u;
    return static_cast<int>((randomState >> 16) & 0x7FFFu);
}

float ParticleRandom() {
    // For example, 32767 maps to 1.0 and 16384 to about 0.5.
    return static_cast<float>(ParticleRandomInt()) * (1.0f / 32767.0f);
}

void SeedParticleRandom(std::uint32_t seed) {
    randomState = seed;
}

}  // namespace zelvans

// Particle.

CZelvansParticle::CZelvansParticle() {
    Init(nullptr);
}

CZelvansParticle::~CZelvansParticle() = default;

void CZelvansParticle::Init(CZelvansParticleSystem* system) {
    // An age of -1 marks a free slot, which the birth loop in the system's Update fills.
    age = -1.0f;
    life = -1.0f;
    alpha = 0.0f;
    alphaDelta = 0.0f;
    size = 1.0f;
    sizeDelta = 1.0f;
    color.SetValue(0.3f, 0.3f, 0.3f, 0.0f);
    colorDelta.SetValue(0.0f, 0.0f, 0.0f, 0.0f);
    position.SetValue(0.0f, 0.0f, 0.0f, 0.0f);
    previousPosition.SetValue(0.0f, 0.0f, 0.0f, 0.0f);
    velocity.SetValue(0.0f, 0.0f, 0.0f, 0.0f);
    gravity.SetValue(1.0f, 1.0f, 1.0f, 0.0f);
    gravityDelta.SetValue(1.0f, 1.0f, 1.0f, 0.0f);
    owner = system;
}

bool CZelvansParticle::Update(float dt) {
    // The negated test also catches NaN. A free particle (age and life -1) resets here on every
    // step and never counts as alive. A live one with life 2, age 1.9 and dt 0.2 would reach 2.1,
    // so it is freed.
    if (!(age + dt < life)) {
        Init(owner);
        return false;
    }
    age += dt;
    previousPosition = position;
    // Position moves with the velocity from before this step's acceleration.
    position.x += velocity.x * dt;
    position.y += velocity.y * dt;
    position.z += velocity.z * dt;
    velocity.x += gravity.x * dt * zelvans::kGravity;
    velocity.y += gravity.y * dt * zelvans::kGravity;
    velocity.z += gravity.z * dt * zelvans::kGravity;
    alpha += alphaDelta * dt;
    color.x += colorDelta.x * dt;
    color.y += colorDelta.y * dt;
    color.z += colorDelta.z * dt;
    size += sizeDelta * dt;
    // Gravity itself drifts by its per-second delta, so it reaches its end value as age reaches
    // life.
    gravity.x += gravityDelta.x * dt;
    gravity.y += gravityDelta.y * dt;
    gravity.z += gravityDelta.z * dt;
    return true;
}

// Particle system.

namespace {

// A new particle's random life, look and motion, drawn in a fixed order so a
// seeded run is reproducible.
void Birth(CZelvansParticleSystem& s, CZelvansParticle& p) {
    using zelvans::ParticleRandom;
    // There are fourteen draws, in this order: life, alpha, three start colours (z, y, x), three
    // end colours, size, three gravity axes, then phi and theta. Reordering them changes every
    // seeded run.
    p.age = 0.0f;
    p.life = zelvans::Clamp(s.lifeStart + ParticleRandom() * s.lifeVariation, zelvans::kMinLife,
                            zelvans::kMaxLife);
    p.alpha = zelvans::Clamp(s.alphaStart + ParticleRandom() * s.alphaVariation, 0.0f, 1.0f);
    // The delta is per second, so alpha reaches alphaEnd just as age reaches life. With finite
    // settings, life is at least kMinLife, so the divisor is positive.
    p.alphaDelta = (s.alphaEnd - p.alpha) / p.life;

    p.color.z = s.colorStart.z + ParticleRandom() * s.colorVariation.z;
    p.color.y = s.colorStart.y + ParticleRandom() * s.colorVariation.y;
    p.color.x = s.colorStart.x + ParticleRandom() * s.colorVariation.x;
    p.color.w = 0.0f;
    // The end colour takes its own random offset, independent of the start colour's.
    p.colorDelta.x = (s.colorEnd.x + ParticleRandom() * s.colorVariation.x - p.color.x) / p.life;
    p.colorDelta.y = (s.colorEnd.y + ParticleRandom() * s.colorVariation.y - p.color.y) / p.life;
    p.colorDelta.z = (s.colorEnd.z + ParticleRandom() * s.colorVariation.z - p.color.z) / p.life;

    p.size = zelvans::Clamp(s.sizeStart + ParticleRandom() * s.sizeVariation, zelvans::kMinSize,
                            zelvans::kMaxSize);
    p.sizeDelta = (s.sizeEnd - p.size) / p.life;

    float* const gravity[3] = {&p.gravity.x, &p.gravity.y, &p.gravity.z};
    float* const gravityDelta[3] = {&p.gravityDelta.x, &p.gravityDelta.y, &p.gravityDelta.z};
    const float start[3] = {s.gravityStart.x, s.gravityStart.y, s.gravityStart.z};
    const float end[3] = {s.gravityEnd.x, s.gravityEnd.y, s.gravityEnd.z};
    for (int axis = 0; axis < 3; ++axis) {
        // For example, a start of 0.1 with no variation gives 0.98, which is kept. A start of 1
        // gives 9.8, which is clamped to 4.9, and the delta is measured from the clamped value.
        const float g = (start[axis] + ParticleRandom() * s.gravityVariation) * zelvans::kGravity;
        *gravity[axis] = zelvans::Clamp(g, -zelvans::kMaxGravity, zelvans::kMaxGravity);
        *gravityDelta[axis] = (end[axis] * zelvans::kGravity - *gravity[axis]) / p.life;
    }

    p.position = s.emitterPosition;
    p.previousPosition = s.emitterPosition;

    // Theta is measured from the y axis: spread 0.5 is a hemisphere above
    // the emitter, 1 a full sphere.
    const float phi = ParticleRandom() * 6.28318f;
    const float theta = ParticleRandom() * s.spread * 3.14159f;
    // The velocity has length speedStart in every direction.
    p.velocity.SetValue(std::sin(theta) * std::cos(phi) * s.speedStart, std::cos(theta) * s.speedStart,
                        std::sin(theta) * std::sin(phi) * s.speedStart, 0.0f);
    p.owner = &s;
}

// The timer's reading in milliseconds as the float the system stores; 0
// without a timer (a system outside a world). Differences of two stored
// floats are exact, so the steps' dt add up to the time that passed.
float TimerNow(CZelvansTimer* timer) {
    return timer ? static_cast<float>(timer->GetTime()) : 0.0f;
}

}  // namespace

CZelvansParticleSystem::CZelvansParticleSystem(const char* systemName)
    : lastUpdateTime(0.0f),
      lifeStart(0.0f),
      lifeVariation(0.0f),
      alphaStart(0.0f),
      alphaEnd(0.0f),
      alphaVariation(0.0f),
      sizeStart(0.0f),
      sizeEnd(0.0f),
      sizeVariation(0.0f),
      speedStart(0.0f),
      speedVariation(0.0f),
      gravityVariation(0.0f),
      spread(100.0f),
      emitterPosition(0.0f, 0.0f, 0.0f, 0.0f),
      gravityStart(0.0f, 0.0f, 0.0f, 0.0f),
      gravityEnd(0.0f, 0.0f, 0.0f, 0.0f),
      colorStart(0.0f, 0.0f, 0.0f, 0.0f),
      colorEnd(0.0f, 0.0f, 0.0f, 0.0f),
      colorVariation(0.0f, 0.0f, 0.0f, 0.0f),
      particlesPerSec(0),
      numAlive(0),
      emitRemainder(0.0f),
      active(false),
      textureId(-1),
      duration(-1.0f),
      showTime(0.0f) {
    // The renderer recognises particle systems by this prefix.
    char fullName[sizeof name] = {};
    // sizeof counts the terminator, hence the -1. This needs the prefix to be an array or literal,
    // not a pointer.
    const std::size_t prefix = sizeof PARTICLE_SYSTEM_NAME_PREFIX - 1;
    std::memcpy(fullName, PARTICLE_SYSTEM_NAME_PREFIX, prefix);
    zelvans::CopyName(fullName + prefix, sizeof fullName - prefix, systemName);
    zelvans::CopyName(name, sizeof name, fullName);
    // This may be null when memory runs out; AddMaterial and SetMaterial check for that.
    materials = new (std::nothrow) Material[MAX_PARTICLE_MATERIALS];
    numMaterials = 0;
}

CZelvansParticleSystem::~CZelvansParticleSystem() = default;

// Resets only the run state; the life, colour, size and gravity settings are kept.
void CZelvansParticleSystem::Init() {
    duration = -1.0f;
    emitRemainder = 0.0f;
    lastUpdateTime = 0.0f;
    active = false;
    textureId = -1;
    numAlive = 0;
    showTime = 0.0f;
    ResetTimer();
}

unsigned long CZelvansParticleSystem::AddMaterial(const char* file) {
    if (!materials || numMaterials >= MAX_PARTICLE_MATERIALS) return ZELVANS_FAIL;
    for (unsigned i = 0; i < numMaterials; ++i) {
        // A file already listed (null compares as the empty string) succeeds without a second
        // entry.
        if (zelvans::EqualNoCase(materials[i].textureFile, file ? file : "")) return ZELVANS_OK;
    }
    Material& material = materials[numMaterials];
    zelvans::CopyName(material.textureFile, sizeof material.textureFile, file);
    ++numMaterials;
    return ZELVANS_OK;
}

unsigned long CZelvansParticleSystem::SetMaterial(const char* file) {
    for (unsigned i = 0; materials && i < numMaterials; ++i) {
        if (zelvans::EqualNoCase(materials[i].textureFile, file ? file : "")) {
            // No match leaves textureId as it was and still reports success.
            textureId = materials[i].textureId;
            break;
        }
    }
    return ZELVANS_OK;
}

void CZelvansParticleSystem::Update() {
    const float now = TimerNow(timer);
    // Converts timer milliseconds to seconds: readings of 1000 then 1500 give a dt of 0.5.
    float dt = (now - lastUpdateTime) * 0.001f;
    if (!std::isfinite(dt)) dt = 0.0f;
    lastUpdateTime = now;

    // A burst fades its emission linearly to zero over its duration plus
    // half the base lifetime, then hides the system (which goes on emitting
    // at the full rate, unseen).
    std::int32_t rate = particlesPerSec;
    if (duration >= 0.0f) {
        const float elapsed = now - showTime;
        // lifeStart is in seconds, and half of it in milliseconds is lifeStart * 500. With
        // lifeStart 2, duration 1000 and 100 per second, period is 2000, and at 500 ms the rate is
        // 75.
        const float period = lifeStart * 500.0f + duration;
        if (elapsed <= period)
            rate = zelvans::TruncateToInt((1.0f - elapsed / period) * static_cast<float>(particlesPerSec));
        else
            Hide();
    }

    numAlive = 0;
    for (CZelvansParticle& particle : particles) {
        if (particle.Update(dt)) ++numAlive;
    }

    // The fraction is carried over. At 30 per second with dt 0.05 the total is 1.5, giving one
    // birth with 0.5 kept; the next step totals 2.0 and gives two.
    float total = static_cast<float>(static_cast<std::uint32_t>(rate)) * dt + emitRemainder;
    if (!std::isfinite(total)) total = 0.0f;
    const float whole = std::trunc(total);
    emitRemainder = total - whole;
    // More births than the pool holds are dropped anyway.
    std::uint32_t births = whole >= static_cast<float>(MAX_PARTICLES) ? MAX_PARTICLES
                           : whole > 0.0f                             ? static_cast<std::uint32_t>(whole)
                                                                      : 0;
    for (CZelvansParticle& particle : particles) {
        if (births == 0) break;
        // Births beyond the free slots are lost; the remainder does not keep them.
        if (particle.age < 0.0f) {
            Birth(*this, particle);
            --births;
        }
    }
}

void CZelvansParticleSystem::Show(float burst) {
    active = true;
    // A negative burst means continuous emission and leaves the fade clock alone.
    if (burst >= 0.0f) showTime = TimerNow(timer);
    duration = burst;
}

void CZelvansParticleSystem::Hide() {
    active = false;
    duration = -1.0f;
}
