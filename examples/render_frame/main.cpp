// Draws one frame of a textured character standing on a ground under a sky,
// headless, and writes it as a PNG.
//
// usage: render_frame ASSETS_DIR OUT.png
//   ASSETS_DIR holds fighter.ms3d, its textures, ground.bmp and sky.bmp (the
//   build's generated assets/ folder).
#include <cstdio>
#include <string>

#include <zelvaner/loader.h>
#include <zelvaner/zelvaner.h>
#include <zelvans/camera.h>
#include <zelvans/file_import.h>
#include <zelvans/light.h>
#include <zelvans/model.h>
#include <zelvans/world.h>

#include "offscreen.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

int Fail(const std::string& what) {
    std::fprintf(stderr, "render_frame: %s\n", what.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Fail("usage: render_frame ASSETS_DIR OUT.png");
    const std::string assets = argv[1];

    // 1. The world: a character 18 units tall, a ground, a sky and a light.
    CZelvansWorld* world = nullptr;
    if (ZelvansStartup(&world) != ZELVANS_OK) return Fail("no world");
    CZelvansModelAnimated* fighter = nullptr;
    const char* reason = nullptr;
    if (ZelvansImportFile(world, (assets + "/fighter.ms3d").c_str(), 18.0f, &fighter, &reason) != ZELVANS_OK)
        return Fail("fighter.ms3d: " + std::string(reason));
    // Turned 30 degrees about Y (position.orientation.y, degrees; 0 faces +Z,
    // towards the camera below).
    fighter->position.orientation.y = 30.0f;
    world->AddFlatGround(60.0f, 60.0f, 12, "ground.bmp");
    world->AddSkyDome(150.0f, 16, 16, "sky.bmp");
    world->AddLight(LIGHT_DIRECTIONAL, "sun");
    CZelvansLight* sun = world->lights[world->numLights - 1];
    sun->lightPosition = Vector(0.4f, 1.0f, 0.8f, 0.0f);  // w 0: a direction
    CZelvansCamera* camera = nullptr;
    world->AddCamera(CAMERA_AUTO_TRACKBALL, &camera);
    auto* view = static_cast<CZelvansAutoTrackballCamera*>(camera);
    view->eye = Vector(0.0f, 12.0f, 34.0f, 0.0f);
    view->center = Vector(0.0f, 9.0f, 0.0f, 0.0f);

    // 2. A context, then the renderer. Textures are looked for in the assets
    //    folder (no trailing separator needed).
    std::string error;
    if (!example::MakeOffscreenContext(kWidth, kHeight, error)) return Fail(error);
    zelvaner::Plugin renderer;
    if (!zelvaner::LoadPlugin(ZELVANS_RENDERER_PLUGIN, renderer, error)) return Fail(error);
    renderer.Startup(world);
    renderer.RenderInit();
    renderer.Create(ZELVANER_CREATE_LISTS, nullptr, 0);
    if (renderer.Set(ZELVANER_SET_TEXTURES, const_cast<char*>(assets.c_str())) != 0)
        return Fail("a texture was not found in " + assets);
    renderer.Set(ZELVANER_SET_LIGHTS, nullptr);
    camera->SetPerspective(45.0f, kWidth, kHeight, 0.5f, 500.0f);
    renderer.Resize(camera, 0, 0);

    // 3. Pose the character 0.4 s into its own animation, draw, write.
    zelvans::PoseAnimationAt(*fighter, fighter->currentAnimation, 400.0f);
    renderer.Render(camera, 0, RF_GAME | RF_TEXTURES);
    if (!example::WriteFramePng(argv[2], kWidth, kHeight))
        return Fail(std::string("cannot write ") + argv[2]);

    renderer.RenderUninit();
    renderer.Shutdown();
    ZelvansShutdown();
    std::printf("render_frame: wrote %s (%d x %d)\n", argv[2], kWidth, kHeight);
    return 0;
}
