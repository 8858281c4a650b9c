// BVH reader: any text either imports or is refused within the parse state's
// limits; an imported skeleton is posed from a few of its frames.
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include <zelvans/model.h>
#include <zelvans/platform.h>
#include <zelvans/result.h>
#include "formats/bvh_loader.h"

namespace {

// The importer may show a message box: never block the fuzzer on it.
class QuietPlatform : public zelvans::platform::Platform {
public:
    bool CounterFrequency(std::int64_t* f) override {
        *f = 1000;
        return true;
    }
    std::int64_t CounterNow() override { return 0; }
    std::uint32_t MillisecondClock() override { return 0; }
    std::uint32_t TickCount() override { return 0; }
    void KeyboardState(std::uint8_t keys[256]) override {
        for (int i = 0; i < 256; ++i) keys[i] = 0;
    }
    void CursorPosition(int* x, int* y) override { *x = *y = 0; }
    void SetCursorPosition(int, int) override {}
    void DebugOutput(const char*) override {}
    void MessageBox(const char*, const char*) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QuietPlatform quiet;
    zelvans::platform::SetCurrent(&quiet);
    CZelvansModelAnimated model;
    CZelvansBVHLoader loader;
    if (loader.Load(data, size, &model, 1) != ZELVANS_OK) return 0;
    model.InitJoints(0);
    for (unsigned slot = 0; slot < MAX_ANIMATIONS; ++slot) {
        if (model.animations[slot] == nullptr) continue;
        for (unsigned frame : {0u, 1u, 2u, 1000u}) model.LoadKeyFrame(model.animations[slot], frame);
        model.LoadFrame(model.animations[slot], 0);
        model.AdvanceAnimation(10.0f);
    }
    return 0;
}
