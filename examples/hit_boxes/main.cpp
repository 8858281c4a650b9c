// Two characters face each other, each with a hit box on every joint; one
// plays a punch at a fixed step of 1/60 s while the other stands. Every frame
// the attacker's hand boxes are tested against the defender's body, and the first
// frame with contact is drawn with the boxes shown (hit boxes red) as a PNG.
//
// usage: hit_boxes ASSETS_DIR OUT.png [DISTANCE]
//   ASSETS_DIR holds fighter.ms3d, opponent.ms3d, punch.zva and idle.zva (the
//   build's generated assets/ folder); DISTANCE between the two (default 8).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <zelvaner/loader.h>
#include <zelvaner/zelvaner.h>
#include <zelvans/animation.h>
#include <zelvans/camera.h>
#include <zelvans/file_import.h>
#include <zelvans/joint.h>
#include <zelvans/light.h>
#include <zelvans/model.h>
#include <zelvans/obb.h>
#include <zelvans/world.h>

#include "offscreen.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr float kHeightUnits = 18.0f;

int Fail(const std::string& what) {
    std::fprintf(stderr, "hit_boxes: %s\n", what.c_str());
    return 1;
}

bool IsArm(const char* joint) {
    return std::strstr(joint, "arm") || std::strstr(joint, "hand");
}

// A cube an eighth of the height on every joint, hanging below it. The arms'
// boxes are drawn but not hit (skipCollision), so a guard touching a guard is
// no contact.
void AddBoxes(CZelvansModelAnimated& model) {
    const float edge = kHeightUnits / 8.0f;
    for (unsigned j = 0; j < model.numJoints; ++j) {
        const auto joint = static_cast<unsigned char>(j);
        model.AddOBB(joint, joint, edge, edge, edge, IsArm(model.joints[j]->name));
        Vector offset(0.0f, -edge / 2.0f, 0.0f, 0.0f), turn(0.0f, 0.0f, 0.0f, 0.0f);
        model.AdjustOBBTranslationRotation(joint, joint, offset, turn);
    }
}

// The model with its boxes and an animation from a .zva file, made current.
CZelvansModelAnimated* AddFighter(CZelvansWorld& world, const std::string& assets, const char* model,
                                  const char* animation, std::string& error) {
    CZelvansModelAnimated* fighter = nullptr;
    const char* reason = nullptr;
    if (ZelvansImportFile(&world, (assets + "/" + model).c_str(), kHeightUnits, &fighter, &reason) != 0) {
        error = std::string(model) + ": " + reason;
        return nullptr;
    }
    CZelvansAnimationData* data = nullptr;
    if (fighter->LoadAnimationFromFile((assets + "/" + animation).c_str(), 0, &data) != 0) {
        error = std::string("cannot read ") + animation;
        return nullptr;
    }
    fighter->LoadFrame(data, 0.0f);
    AddBoxes(*fighter);
    return fighter;
}

// The first of the attacker's hand boxes that reaches into the defender, or -1.
int Contact(CZelvansModelAnimated& attacker, CZelvansModelAnimated& defender, Vector& point) {
    for (unsigned b = 0; b < MAX_OBBS; ++b) {
        CZelvansOBB* box = attacker.obbs[b];
        if (!box || !std::strstr(attacker.joints[box->jointIndex]->name, "hand")) continue;
        if (defender.CheckCollsion(box, &point)) return static_cast<int>(b);
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Fail("usage: hit_boxes ASSETS_DIR OUT.png [DISTANCE]");
    const std::string assets = argv[1];
    const float distance = argc > 3 ? static_cast<float>(std::atof(argv[3])) : 8.0f;

    CZelvansWorld* world = nullptr;
    if (ZelvansStartup(&world) != ZELVANS_OK) return Fail("no world");
    std::string error;
    CZelvansModelAnimated* blue = AddFighter(*world, assets, "fighter.ms3d", "punch.zva", error);
    CZelvansModelAnimated* red =
        blue ? AddFighter(*world, assets, "opponent.ms3d", "idle.zva", error) : nullptr;
    if (!red) return Fail(error);
    // Face to face along x: position.orientation.y is a model's turn about Y
    // in degrees (0 faces +Z, 90 faces +X).
    blue->Translate(-distance / 2.0f, 0.0f, 0.0f);
    blue->position.orientation.y = 90.0f;
    red->Translate(distance / 2.0f, 0.0f, 0.0f);
    red->position.orientation.y = -90.0f;

    const float punchMs = blue->animations[blue->currentAnimation]->duration;
    int hitFrame = -1;
    for (int frame = 0; hitFrame < 0 && frame * 1000.0f / 60.0f <= punchMs; ++frame) {
        const float time = frame * 1000.0f / 60.0f;
        // Posing moves the boxes to world space with the joints.
        zelvans::PoseAnimationAt(*blue, blue->currentAnimation, time);
        zelvans::PoseAnimationAt(*red, red->currentAnimation, 0.0f);
        Vector point;
        const int box = Contact(*blue, *red, point);
        if (box < 0) continue;
        hitFrame = frame;
        const CZelvansJoint* joint = blue->joints[blue->obbs[box]->jointIndex];
        std::printf("frame %d (%.0f ms): the box on %s reaches red at (%.2f, %.2f, %.2f)\n", frame,
                    static_cast<double>(time), joint->name, static_cast<double>(point.x),
                    static_cast<double>(point.y), static_cast<double>(point.z));
    }
    if (hitFrame < 0)
        std::printf("no contact in %.0f ms at distance %.1f\n", static_cast<double>(punchMs),
                    static_cast<double>(distance));

    // Draw the last pose with the boxes; the boxes that were hit show as such.
    CZelvansCamera* camera = nullptr;
    world->AddCamera(CAMERA_AUTO_TRACKBALL, &camera);
    auto* view = static_cast<CZelvansAutoTrackballCamera*>(camera);
    view->eye = Vector(0.0f, 14.0f, 30.0f, 0.0f);
    view->center = Vector(0.0f, 10.0f, 0.0f, 0.0f);
    world->AddFlatGround(60.0f, 60.0f, 12, "");
    world->AddLight(LIGHT_DIRECTIONAL, "sun");
    world->lights[world->numLights - 1]->lightPosition = Vector(0.3f, 1.0f, 0.8f, 0.0f);
    if (!example::MakeOffscreenContext(kWidth, kHeight, error)) return Fail(error);
    zelvaner::Plugin renderer;
    if (!zelvaner::LoadPlugin(ZELVANS_RENDERER_PLUGIN, renderer, error)) return Fail(error);
    renderer.Startup(world);
    renderer.RenderInit();
    renderer.Create(ZELVANER_CREATE_LISTS, nullptr, 0);
    renderer.Set(ZELVANER_SET_TEXTURES, const_cast<char*>(assets.c_str()));
    renderer.Set(ZELVANER_SET_LIGHTS, nullptr);
    camera->SetPerspective(45.0f, kWidth, kHeight, 0.5f, 500.0f);
    renderer.Resize(camera, 0, 0);
    renderer.Render(camera, 0, RF_GAME | RF_TEXTURES | RF_BOXES);
    if (!example::WriteFramePng(argv[2], kWidth, kHeight))
        return Fail(std::string("cannot write ") + argv[2]);
    renderer.RenderUninit();
    renderer.Shutdown();
    ZelvansShutdown();
    return hitFrame >= 0 ? 0 : 1;
}
