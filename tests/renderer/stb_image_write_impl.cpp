// The image writer that encodes the tests' PNG, JPEG and TGA fixtures, in a
// file of its own: its JPEG encoder shifts negative values left, which the
// undefined-behaviour sanitizer refuses, so the build turns that one check off
// here and nowhere else. It is third-party code; its own warnings are not ours
// to fix.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
