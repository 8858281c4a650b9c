// A minimal headless host: it makes an offscreen OpenGL context (EGL on
// Linux, WGL on a hidden window on Windows), fills a world with a ground, a
// sky dome and a light, loads the renderer plug-in at run time, draws a few
// frames with a line of text, checks that something was drawn and can write
// the last frame as a 24-bit BMP.
//
// usage: minimal_host [PLUGIN_PATH] [--image FILE.bmp]
//        exit 0 when the frame shows the scene
#if defined(_WIN32)
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif
#include <GL/gl.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <zelvaner/loader.h>
#include <zelvaner/zelvaner.h>
#include <zelvans/camera.h>
#include <zelvans/model.h>
#include <zelvans/moves.h>
#include <zelvans/world.h>

#include "host_platform.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

void Put16(std::vector<unsigned char>& out, std::uint32_t v) {
    out.push_back(static_cast<unsigned char>(v));
    out.push_back(static_cast<unsigned char>(v >> 8));
}

void Put32(std::vector<unsigned char>& out, std::uint32_t v) {
    Put16(out, v & 0xFFFFu);
    Put16(out, v >> 16);
}

// `rgb`: rows bottom-up, as glReadPixels gives them, which is also the order
// of a BMP with a positive height.
bool WriteBmp(const char* path, const std::vector<unsigned char>& rgb, int width, int height) {
    const std::uint32_t rowBytes = (static_cast<std::uint32_t>(width) * 3 + 3) & ~3u;
    const std::uint32_t imageBytes = rowBytes * static_cast<std::uint32_t>(height);
    std::vector<unsigned char> file;
    file.reserve(54 + imageBytes);
    file.push_back('B');
    file.push_back('M');
    Put32(file, 54 + imageBytes);  // file size
    Put32(file, 0);                // reserved
    Put32(file, 54);               // offset of the pixels
    Put32(file, 40);               // info header size
    Put32(file, static_cast<std::uint32_t>(width));
    Put32(file, static_cast<std::uint32_t>(height));
    Put16(file, 1);   // planes
    Put16(file, 24);  // bits per pixel
    Put32(file, 0);   // no compression
    Put32(file, imageBytes);
    Put32(file, 2835);  // 72 dpi
    Put32(file, 2835);
    Put32(file, 0);
    Put32(file, 0);
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = rgb.data() + static_cast<std::size_t>(y) * width * 3;
        for (int x = 0; x < width; ++x) {
            file.push_back(row[x * 3 + 2]);
            file.push_back(row[x * 3 + 1]);
            file.push_back(row[x * 3]);
        }
        file.resize(file.size() + (rowBytes - static_cast<std::uint32_t>(width) * 3), 0);
    }
    std::FILE* out = std::fopen(path, "wb");
    if (!out) return false;
    const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    return std::fclose(out) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
    const char* pluginPath = kDefaultPluginPath;
    const char* imagePath = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--image") == 0 && i + 1 < argc) {
            imagePath = argv[++i];
        } else {
            pluginPath = argv[i];
        }
    }

    // 1. Start the engine and fill the world.
    CZelvansWorld* world = nullptr;
    if (ZelvansStartup(&world) != 0) return 1;
    // The move runtime ships in the same library: an empty graph is refused
    // with a reason.
    CZelvansMoveGraph moves;
    if (moves.CompileText("", 0, "", nullptr) == 0 || moves.NumProblems() == 0) {
        std::fprintf(stderr, "minimal_host: the move runtime accepted an empty graph\n");
        return 1;
    }
    CZelvansCamera* camera = nullptr;
    world->AddCamera(CAMERA_TRACKBALL, &camera);
    world->AddFlatGround(100.0f, 100.0f, 10, "");
    world->AddSkyDome(400.0f, 16, 16, "");
    world->AddLight(1u, "sun");

    // 2. With a context current: load and start the renderer.
    std::string error;
    if (!MakeOffscreenContext(kWidth, kHeight, error)) {
        std::fprintf(stderr, "minimal_host: no offscreen OpenGL context: %s\n", error.c_str());
        return 1;
    }
    zelvaner::Plugin plugin;
    if (!zelvaner::LoadPlugin(pluginPath, plugin, error)) {
        std::fprintf(stderr, "minimal_host: cannot load %s: %s\n", pluginPath, error.c_str());
        return 1;
    }

    plugin.Startup(world);
    plugin.RenderInit();
    plugin.Create(ZELVANER_CREATE_LISTS, nullptr, 0);
    plugin.Set(ZELVANER_SET_TEXTURES, nullptr);
    plugin.Set(ZELVANER_SET_LIGHTS, nullptr);
    FontRecord fontRecord{};
    fontRecord.height = -16;
    fontRecord.weight = 700;
    fontRecord.faceName = "Arial";
    const std::uint32_t font = plugin.Create(ZELVANER_CREATE_FONT, &fontRecord, sizeof fontRecord);
    if (font == ZELVANER_FAIL) std::fprintf(stderr, "minimal_host: no font; the frame has no text\n");
    camera->SetPerspective(45.0f, kWidth, kHeight, 0.5f, 1500.0f);
    plugin.Resize(camera, 0, ZELVANER_RESIZE_OVERLAY);

    // 3. Start the clocks; 4. draw a few frames.
    world->StartAllAnimation(MODEL_KIND_ANIMATED | MODEL_KIND_DYNAMIC);
    float white[3] = {1.0f, 1.0f, 1.0f};
    char caption[] = "Zelvans";
    for (int frame = 0; frame < 3; ++frame) {
        world->AdvanceAllAnimation(MODEL_KIND_ANIMATED | MODEL_KIND_DYNAMIC);
        plugin.Render(camera, 0, RF_GAME);
        if (font != ZELVANER_FAIL) plugin.Print(font, 8, 8, white, caption);
        glFinish();
    }

    // Something other than the clear colour (black in game frames) must be
    // on screen.
    std::vector<unsigned char> pixels(static_cast<size_t>(kWidth) * kHeight * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    size_t drawn = 0;
    for (size_t i = 0; i < pixels.size(); i += 3)
        if (pixels[i] != 0 || pixels[i + 1] != 0 || pixels[i + 2] != 0) ++drawn;
    if (imagePath && !WriteBmp(imagePath, pixels, kWidth, kHeight)) {
        std::fprintf(stderr, "minimal_host: cannot write %s\n", imagePath);
        return 1;
    }

    // 5. Shut down in order: renderer, then engine. The plug-in stays loaded
    // until the process ends.
    plugin.RenderUninit();
    plugin.Shutdown();
    ZelvansShutdown();

    const size_t total = static_cast<size_t>(kWidth) * kHeight;
    std::printf("minimal_host: %zu of %zu pixels drawn\n", drawn, total);
    // A frame of only the clear colour, or only a few stray pixels, is empty.
    return drawn * 100 >= total ? 0 : 1;
}
