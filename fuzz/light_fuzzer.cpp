// libFuzzer target: the light file reader over arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <zelvans/light.h>

#include "formats/light_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CZelvansLight light(LIGHT_COLORS_ONLY, "");
    zelvans::ReadLightText(light, reinterpret_cast<const char*>(data), size);
    // The name stays a terminated string of at most 63 characters.
    if (std::memchr(light.name, 0, sizeof light.name) == nullptr) __builtin_trap();
    return 0;
}
