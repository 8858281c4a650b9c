// libFuzzer target: the particle settings reader over arbitrary bytes, then a
// few simulation steps with whatever values it read.
#include <cstddef>
#include <cstdint>
#include <memory>

#include <zelvans/particles.h>

#include "formats/particle_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto system = std::make_unique<CZelvansParticleSystem>("fuzz");
    zelvans::ReadParticleSettings(*system, reinterpret_cast<const char*>(data), size);
    // Without a timer every step has dt 0; births come from the remainder.
    system->emitRemainder = 3.5f;
    system->Show(10.0f);
    for (int i = 0; i < 3; ++i) system->Update();
    if (system->numAlive > MAX_PARTICLES) __builtin_trap();
    return 0;
}
