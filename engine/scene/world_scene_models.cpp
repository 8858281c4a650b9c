// The world's operations that add generated models: ground, sky dome, water
// and particle systems.
#include <new>

#include <zelvans/ground.h>
#include <zelvans/particles.h>
#include <zelvans/water.h>
#include <zelvans/world.h>

#include "world/registry.h"

namespace {

// Registers a built model, or destroys it when the world refuses it, so a
// failure leaves the world unchanged and leaks nothing.
template <typename Model>
unsigned long RegisterOrDestroy(CZelvansWorld& world, Model* model, CZelvansTimer** timerField,
                                const zelvans::RegisterOptions& options) {
    // Passes the world's result through unchanged. On failure the model is deleted here, because
    // RegisterModel leaves ownership with the caller.
    const unsigned long result = zelvans::RegisterModel(world, model, timerField, options);
    if (result != ZELVANS_OK) delete model;
    return result;
}

// Options for models whose vertex and triangle counts join the world's totals. Timer and compile
// stay off, so bounds are not recomputed when these are added.
zelvans::RegisterOptions WithTotals() {
    zelvans::RegisterOptions options;
    options.totals = true;
    return options;
}

}  // namespace

// The slot check comes before construction, so a full table costs no build. Building happens
// before registration, so a failed build never reaches the table.
unsigned long CZelvansWorld::AddFlatGround(float width, float depth, unsigned n, const char* textureFile) {
    if (!zelvans::WorldHasModelSlot(*this)) return ZELVANS_FAIL;
    CZelvansGround* ground = new (std::nothrow) CZelvansGround;
    if (!ground) return ZELVANS_FAIL;
    if (ground->BuildFlatGround(width, depth, n, textureFile) != ZELVANS_OK) {
        delete ground;
        return ZELVANS_FAIL;
    }
    // No timer option is set, so no timer field is passed.
    return RegisterOrDestroy(*this, ground, nullptr, WithTotals());
}

unsigned long CZelvansWorld::AddSkyDome(float radius, unsigned a, unsigned b, const char* textureFile) {
    if (!zelvans::WorldHasModelSlot(*this)) return ZELVANS_FAIL;
    CZelvansSkyDome* dome = new (std::nothrow) CZelvansSkyDome;
    if (!dome) return ZELVANS_FAIL;
    if (dome->BuildSkyDome(radius, a, b, textureFile) != ZELVANS_OK) {
        delete dome;
        return ZELVANS_FAIL;
    }
    return RegisterOrDestroy(*this, dome, nullptr, WithTotals());
}

unsigned long CZelvansWorld::AddWater(unsigned cols, unsigned rows, float spacing, float waveSpeed,
                                      float rainDepth, const char* textureFile) {
    if (!zelvans::WorldHasModelSlot(*this)) return ZELVANS_FAIL;
    CZelvansWater* water = new (std::nothrow) CZelvansWater;
    if (!water) return ZELVANS_FAIL;
    if (water->BuildWater(cols, rows, spacing, waveSpeed, rainDepth, textureFile) != ZELVANS_OK) {
        delete water;
        return ZELVANS_FAIL;
    }
    return RegisterOrDestroy(*this, water, nullptr, WithTotals());
}

// Particle systems get a timer instead of totals, and RegisterModel writes that timer into the
// system's own timer field.
unsigned long CZelvansWorld::AddParticleSystem(const char* name, CZelvansParticleSystem** out) {
    if (!zelvans::WorldHasModelSlot(*this)) return ZELVANS_FAIL;
    CZelvansParticleSystem* system = new (std::nothrow) CZelvansParticleSystem(name);
    if (!system) return ZELVANS_FAIL;
    // A null materials array is taken as a failed construction.
    if (!system->materials) {
        delete system;
        return ZELVANS_FAIL;
    }
    zelvans::RegisterOptions options;
    options.timer = true;
    const unsigned long result = RegisterOrDestroy(*this, system, &system->timer, options);
    // *out is written only on success, because after a failure the system has already been
    // deleted.
    if (result == ZELVANS_OK && out) *out = system;
    return result;
}
