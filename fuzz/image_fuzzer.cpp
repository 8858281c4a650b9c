// libFuzzer target for the renderer's texture decoder (BMP, JPEG, PNG, TGA).
// Whatever the bytes, decoding must not read outside them, and an accepted
// image must hold exactly width x height RGB triples within the size limit.
//
// The decoder is the plug-in's library without OpenGL (zelvaner_image), which
// the fuzzing build makes even though it leaves the plug-in out.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zelvaner::RgbImage image;
    if (!zelvaner::DecodeImage(data, size, image)) {
        if (image.pixels || image.width != 0 || image.height != 0) std::abort();
        return 0;
    }
    if (!image.pixels || image.width <= 0 || image.height <= 0 || image.width > zelvaner::kMaxImageSide ||
        image.height > zelvaner::kMaxImageSide) {
        std::abort();
    }
    // Touch the first and the last pixel so that a short buffer shows.
    const std::size_t last = 3 * (static_cast<std::size_t>(image.width) * image.height - 1);
    volatile std::uint8_t sink = image.pixels[0];
    sink = static_cast<std::uint8_t>(sink + image.pixels[last + 2]);
    (void)sink;
    return 0;
}
