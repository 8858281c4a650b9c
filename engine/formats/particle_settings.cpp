// The particle settings file: reading from memory or a path, and writing.
#include "formats/particle_settings.h"

#include <cstdio>
#include <vector>

#include <zelvans/particles.h>
#include <zelvans/result.h>

#include "formats/file_bytes.h"
#include "formats/text_scan.h"

namespace {

// The settings in file order; the last one (particles per second) is an
// integer and handled apart.
constexpr int kFloatSettings = 26;

struct SettingsLayout {
    const char* key;
    float* field;
};

void FloatSettings(CZelvansParticleSystem& s, SettingsLayout (&out)[kFloatSettings]) {
    const SettingsLayout layout[kFloatSettings] = {
        {"ColorRedStart", &s.colorStart.x},
        {"ColorRedEnd", &s.colorEnd.x},
        {"ColorRedVariation", &s.colorVariation.x},
        {"ColorGreenStart", &s.colorStart.y},
        {"ColorGreenEnd", &s.colorEnd.y},
        {"ColorGreenVariation", &s.colorVariation.y},
        {"ColorBlueStart", &s.colorStart.z},
        {"ColorBlueEnd", &s.colorEnd.z},
        {"ColorBlueVariation", &s.colorVariation.z},
        {"AlphaStart", &s.alphaStart},
        {"AlphaEnd", &s.alphaEnd},
        {"AlphaVariation", &s.alphaVariation},
        {"SizeStart", &s.sizeStart},
        {"SizeEnd", &s.sizeEnd},
        {"SizeVariation", &s.sizeVariation},
        {"SpeedStart", &s.speedStart},
        {"SpeedVariation", &s.speedVariation},
        {"LifeStart", &s.lifeStart},
        {"LifeVariation", &s.lifeVariation},
        {"GravityXStart", &s.gravityStart.x},
        {"GravityXEnd", &s.gravityEnd.x},
        {"GravityYStart", &s.gravityStart.y},
        {"GravityYEnd", &s.gravityEnd.y},
        {"GravityZStart", &s.gravityStart.z},
        {"GravityZEnd", &s.gravityEnd.z},
        {"GravityVariation", &s.gravityVariation},
    };
    for (int i = 0; i < kFloatSettings; ++i) out[i] = layout[i];
}

}  // namespace

namespace zelvans {

void ReadParticleSettings(CZelvansParticleSystem& system, const char* data, std::size_t size) {
    SettingsLayout layout[kFloatSettings];
    FloatSettings(system, layout);
    TextScanner in(data, size);
    // The keys are not compared: each line is a key word and its value.
    for (const SettingsLayout& setting : layout) {
        if (!in.SkipWord() || !in.Float(setting.field)) return;
    }
    std::uint32_t perSecond = 0;
    if (!in.SkipWord() || !in.Int(&perSecond)) return;
    system.particlesPerSec = static_cast<std::int32_t>(perSecond);
}

}  // namespace zelvans

unsigned long CZelvansParticleSystem::LoadSetting(const char* path) {
    std::vector<std::uint8_t> text;
    if (zelvans::ReadWholeFile(path, zelvans::kMaxSettingsFileBytes, text) != zelvans::ReaderStatus::kOk)
        return ZELVANS_FAIL;
    zelvans::ReadParticleSettings(*this, reinterpret_cast<const char*>(text.data()), text.size());
    return ZELVANS_OK;
}

unsigned long CZelvansParticleSystem::SaveSetting(const char* path) {
    if (!path) return ZELVANS_FAIL;
    std::FILE* file = std::fopen(path, "w");
    if (!file) return ZELVANS_FAIL;
    SettingsLayout layout[kFloatSettings];
    FloatSettings(*this, layout);
    // Key, two blanks, value: the "%s" of each line is filled with one blank.
    for (const SettingsLayout& setting : layout)
        std::fprintf(file, "%s%s %f\n", setting.key, " ", static_cast<double>(*setting.field));
    std::fprintf(file, "ParticlesPerSec%s %i\n", " ", static_cast<int>(particlesPerSec));
    const bool failed = std::ferror(file) != 0;
    // A failed write or close (disk full) is a failed save, not a success.
    if (std::fclose(file) != 0 || failed) return ZELVANS_FAIL;
    return ZELVANS_OK;
}
