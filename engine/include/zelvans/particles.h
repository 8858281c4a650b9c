/// @file
/// CZelvansParticleSystem: a dynamic model that emits up to 1000 particles
/// from one point, each with its own randomised lifetime, colour, alpha, size,
/// gravity and direction, all changing linearly over its life. Its model name
/// always begins with "Particle System", by which the renderer recognises it;
/// the renderer reads the fields and the particle pool directly.
#pragma once

#include <cstdint>

#include <zelvans/export.h>
#include <zelvans/math.h>
#include <zelvans/model.h>

class CZelvansParticleSystem;

constexpr unsigned MAX_PARTICLES = 1000;        ///< particles of one system
constexpr unsigned MAX_PARTICLE_MATERIALS = 8;  ///< texture files of one system

/// One particle of a system's pool.
class ZELVANS_API CZelvansParticle {
public:
    float age;                      ///< seconds since birth; negative = dead
    float life;                     ///< seconds
    float alpha;                    ///< opacity, 0..1
    float alphaDelta;               ///< per second
    float size;                     ///< half-width of the drawn square
    float sizeDelta;                ///< per second
    Vector color;                   ///< red, green, blue
    Vector colorDelta;              ///< per second
    Vector position;                ///< world space
    Vector previousPosition;        ///< before the last step
    Vector velocity;                ///< world units a second
    Vector gravity;                 ///< factor per axis
    Vector gravityDelta;            ///< per second
    CZelvansParticleSystem* owner;  ///< the system it belongs to (not owned)

    /// Dead, no owner.
    CZelvansParticle();
    /// Nothing to free.
    ~CZelvansParticle();

    /// Back to the dead reset state, owned by `owner`.
    void Init(CZelvansParticleSystem* owner);
    /// Advances the particle by dt seconds; at the end of its life it is reset
    /// (Init) and the result is false.
    bool Update(float dt);
    /// Whether the particle is alive (age not negative).
    bool IsAlive() const { return age >= 0.0f; }
};

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
#endif

/// An emitter added by CZelvansWorld::AddParticleSystem; the settings file
/// (LoadSetting) gives the values below. Start values are randomised by
/// their variation.
class ZELVANS_API CZelvansParticleSystem final : public CZelvansModelDynamic {
public:
    float lastUpdateTime;          ///< timer milliseconds of the previous Update
    float lifeStart;               ///< seconds
    float lifeVariation;           ///< random share added to the life
    float alphaStart;              ///< opacity at birth
    float alphaEnd;                ///< opacity at death
    float alphaVariation;          ///< random share of the birth opacity
    float sizeStart;               ///< half-width at birth, world units
    float sizeEnd;                 ///< half-width at death
    float sizeVariation;           ///< random share of the birth size
    float speedStart;              ///< speed at birth, world units a second
    float speedVariation;          ///< kept in the settings file; the simulation does not use it
    float gravityVariation;        ///< random share of the birth gravity
    float spread;                  ///< polar emission range in units of pi; 100 after construction
    Vector emitterPosition;        ///< where particles are born, world space
    Vector gravityStart;           ///< gravity factor per axis at birth
    Vector gravityEnd;             ///< at death
    Vector colorStart;             ///< colour at birth
    Vector colorEnd;               ///< colour at death
    Vector colorVariation;         ///< random share of the birth colour
    std::int32_t particlesPerSec;  ///< births a second
    std::uint32_t numAlive;        ///< after the last step
    float emitRemainder;           ///< fraction of a particle carried to the next step
    bool active;                   ///< drawn only when true
    std::int32_t textureId;        ///< -1 = none
    float duration;                ///< burst length, ms; negative = continuous
    float showTime;                ///< timer milliseconds when a burst started
    CZelvansParticle particles[MAX_PARTICLES];  ///< the pool

    /// Model name "Particle System" followed by `name` (cut to 63 characters
    /// in all); 8 empty material records, numMaterials 0. Also sets what Init
    /// sets, and every settings field to 0, so a fresh system is well defined.
    explicit CZelvansParticleSystem(const char* name);
    /// Frees the material records.
    ~CZelvansParticleSystem();

    /// Stops emission state: duration -1, no remainder, inactive, no texture,
    /// no particle counted; resets the model's timer.
    void Init();
    /// Reads the settings file (27 values, one per line). 0, or
    /// ZELVANS_FAIL when the file cannot be opened; a malformed file leaves the
    /// value that fails to read and all later ones as they were.
    unsigned long LoadSetting(const char* path);
    /// Writes the settings file. 0, or ZELVANS_FAIL when it cannot be created.
    unsigned long SaveSetting(const char* path);
    /// Adds a texture file name as the next material: 0 (also when the name is
    /// already there, compared without regard to case), or ZELVANS_FAIL when
    /// 8 materials exist. Names are cut at 259 characters.
    unsigned long AddMaterial(const char* file);
    /// textureId = the textureId of the material with that file name (case
    /// ignored); unchanged when none matches. Always 0.
    unsigned long SetMaterial(const char* file);

    /// One simulation step from the model's timer (see the engine notes).
    void Update() override;
    /// Visible; duration >= 0 starts a burst of that many milliseconds.
    void Show(float duration);
    /// Not drawn, no more births.
    void Hide();
};

#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
