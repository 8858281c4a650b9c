/*
 * Runs one viewing session of the engine's world. Build fills the world either with the fight demo
 * (two fighters, a lantern, sparks and a heads-up display of 2D objects) or with the user's model,
 * BVH skeleton and particles, always on a sky, water and ground stage scaled to the scene.
 * StartRenderer then starts the plug-in, fonts and cameras, Start begins the world's animation,
 * Frame runs once per host frame, and Stop tears everything down. In a fight, Frame steps the
 * match at a fixed 60 steps a second through StepFight. StepFight merges scripted, live or
 * computer input and turns the match's events into sparks, titles and training data. The input
 * handlers only change cameras, flags or input latches that the next step or frame reads.
 */
#include "viewer.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <zelvans/animation.h>
#include <zelvans/camera.h>
#include <zelvans/file_import.h>
#include <zelvans/ground.h>
#include <zelvans/joint.h>
#include <zelvans/light.h>
#include <zelvans/model.h>
#include <zelvans/model_names.h>
#include <zelvans/obb.h>
#include <zelvans/overlay2d.h>
#include <zelvans/particles.h>
#include <zelvans/platform.h>
#include <zelvans/timer.h>
#include <zelvans/water.h>
#include <zelvans/world.h>

#include <memory>

#ifndef ZELVANS_ASSET_DIR
// The asset folder used when --assets is not given, relative to the working directory unless the
// build defines another path.
#define ZELVANS_ASSET_DIR "assets"
#endif

namespace {

// The stage is laid out for fighters of this height and scaled to the real one.
constexpr float kFighterHeight = 18.0f;
// One fight step, about 16.667 ms. It is used both to pace StepFight and to turn steps into time
// for the round-end poses.
constexpr double kStepMs = 1000.0 / 60.0;
// Frames the KO title and the knockdown stay before the next round.
constexpr std::uint32_t kMatchEndFrames = 300;
// The keys shown at the start, and always in the training view.
const char* const kKeyHelp[] = {
    "P1: arrows or W A S D move (back guards, down crouches, up jumps: then J or K kicks)",
    "U light punch   I heavy punch   J light kick   K heavy kick   (F+K step kick, U then I combo, U+J "
    "throw)",
    "down+I uppercut (launches)   F, D, DF+I dragon punch (anti-air)   D, DF, F+U rushing punch",
    "Tab training view   1-9 cameras   Esc quit",
};
// Printed under the key help, and only in versus.
const char* const kVersusHelp =
    "P2: arrows move (P1 then W A S D only)   keypad 4 5 1 2: light, heavy punch, light, heavy kick";
// Indexed by a fighter's phase. Entry 0 is empty, and DrawText checks that the phase is below 4
// before indexing.
const char* const kPhaseNames[] = {"", "startup", "active", "recovery"};
// Where the ground ends and the water begins (z), and the sky dome's radius,
// smaller than the ground and water so the dome hides their far edges.
constexpr float kShoreZ = 10.0f;
// The sky radius is multiplied by stageScale_, just as the 200 × 200 ground and the water spacing
// are, so the dome stays smaller than both at any scale.
constexpr float kSkyRadius = 180.0f;

// Indexes cameras_. The order must match the kinds array in Build, which fills cameras_ in this
// order.
enum Camera { kAuto, kTrackball, kFree, kOrtho };

// Indexed by view_, which SelectCamera sets to the digit of keys 2 to 7. Entries 0 and 1 are never
// used for an orthographic view.
const char* const kViewNames[8] = {"", "", "front", "back", "left", "right", "top", "bottom"};

// stat tells a missing path and a folder apart, and the fopen then catches a file that exists but
// cannot be read. Every failure writes a one-line reason that includes the path.
bool Readable(const std::string& path, std::string& error) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        error = path + ": cannot open: " + std::strerror(errno);
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        error = path + ": is a folder, not a file";
        return false;
    }
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = path + ": cannot open: " + std::strerror(errno);
        return false;
    }
    std::fclose(f);
    return true;
}

// "models/a.ms3d" gives "models", and a bare file name gives ".".
std::string Directory(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

// snprintf truncates a longer name to 63 characters and always terminates the field.
void SetName(char (&field)[64], const char* name) {
    std::snprintf(field, sizeof field, "%s", name);
}

// Takes the most recently added model, the last entry of models, and returns null on an empty
// world. The cast is unchecked, so callers use it only right after adding a model of type T.
template <typename T>
T* LastModel(CZelvansWorld* world) {
    return world->numModels ? static_cast<T*>(world->models[world->numModels - 1]) : nullptr;
}

}  // namespace

// The model and animations point into the engine's world. The Fighter itself is deleted by
// ~Viewer.
struct Viewer::Fighter {
    CZelvansModelAnimated* model = nullptr;
    std::string name;
    // Fraction of the bar shown, from 0 to 1. UpdateOverlay eases it towards the real health.
    float shownHealth = 1.0f;
    // The round's ending poses, played by the host once the match is over.
    CZelvansAnimationData* knockdown = nullptr;
    CZelvansAnimationData* victory = nullptr;
};

// Two flag sets are kept. Flags() chooses the game set or the editor set each frame, and OnKey
// toggles both.
Viewer::Viewer(const Options& options, RendererPlugin& renderer)
    : options_(options),
      renderer_(renderer),
      gameFlags_(RF_GAME | RF_TEXTURES | RF_PARTICLES),
      editorFlags_(RF_TEXTURES | RF_GRID | RF_AXES | RF_SKELETON) {}

Viewer::~Viewer() {
    for (Fighter* f : fighters_) delete f;
}

// With no --assets, "sky.bmp" becomes "assets/sky.bmp". Asset("") gives the folder with a trailing
// slash, which is used for the texture and animation folders.
std::string Viewer::Asset(const std::string& name) const {
    return (options_.assets.empty() ? std::string(ZELVANS_ASSET_DIR) : options_.assets) + "/" + name;
}

// The order is fixed: check the named files, start the world, import the custom model or measure
// the fighter, scale and build the stage, add the demo, then add the cameras and the overlay.
// Every failure leaves a reason in error.
bool Viewer::Build(std::string& error) {
    // Check every file the user named before anything is built, so a typo
    // gives one clear line rather than a half-filled scene.
    for (const std::string* f :
         {&options_.model, &options_.bvh, &options_.anim, &options_.lights, &options_.particles})
        if (!f->empty() && !Readable(*f, error)) return false;
    // The demo's files are checked only when the demo will be built.
    if (!options_.Custom()) {
        for (const char* f : {"fighter.ms3d", "opponent.ms3d", "idle.zva", "sky.bmp"})
            if (!Readable(Asset(f), error)) {
                error += " (demo assets; build the zelvans_assets target or pass --assets DIR)";
                return false;
            }
    }
    if (ZelvansStartup(&world_) != 0 || !world_) {
        error = "cannot create the engine's world";
        return false;
    }
    // The user's model first: the stage is scaled to its size.
    if (options_.Custom() && !BuildCustom(error)) return false;
    if (!options_.Custom() && !MeasureFighter(error)) return false;
    // The stage never shrinks below its own size. A fighter 36 high gives a scale of 2, while one
    // 9 high keeps a scale of 1.
    stageScale_ = std::max(1.0f, sceneSize_ / kFighterHeight);
    if (!BuildStage(error)) return false;
    if (!options_.Custom() && !BuildDemo(error)) return false;

    // Cameras: one of each kind.
    const unsigned kinds[4] = {CAMERA_AUTO_TRACKBALL, CAMERA_TRACKBALL, CAMERA_FREE, CAMERA_ORTHO};
    // Each AddCamera result lands in the cameras_ slot whose index is its Camera enumerator.
    for (int i = 0; i < 4; ++i)
        if (world_->AddCamera(kinds[i], &cameras_[i]) != 0) {
            error = "cannot add a camera";
            return false;
        }
    camera_ = cameras_[kAuto];
    if (options_.Custom() && custom_ && custom_->numVertices == 0) {
        // A bare skeleton shows only in the editor's drawing.
        camera_ = cameras_[kTrackball];
    }
    AddOverlay();
    return true;
}

bool Viewer::BuildStage(std::string& error) {
    // Slot order matters to the renderer: the ground switches texturing off
    // for whatever is drawn after it, so the sky and the water come first.
    const float k = stageScale_;
    if (world_->AddSkyDome(kSkyRadius * k, 16, 16, Asset("sky.bmp").c_str()) != 0) {
        error = "cannot add the sky dome";
        return false;
    }
    // Water from the shore forward, ground from the shore back. Both are built
    // centred on the origin; the host moves their points so they meet at the
    // shore instead of overlapping under the fighters.
    const unsigned rows = 80, cols = 40;
    const float spacing = 5.0f * k;
    // The water is added before the ground, as the slot-order comment above requires.
    if (world_->AddWater(cols, rows, spacing, 0.02f, 0.6f * k, Asset("water_env.bmp").c_str()) != 0) {
        error = "cannot add the water";
        return false;
    }
    CZelvansModelDynamic* dyn = nullptr;
    if (world_->GetModel(WATER_MODEL_NAME, &dyn) == 0) {
        // The renderer centres the grid on the origin; shift it so it starts at the shore.
        auto* water = static_cast<CZelvansWater*>(dyn);
        // With k = 1 the shift is 10 + 0.5 × 40 × 5 = 110 along z.
        const float shift = kShoreZ * k + 0.5f * cols * spacing;
        for (unsigned r = 0; r < water->rows; ++r)
            for (unsigned c = 0; c < water->cols; ++c) water->Cell(r, c).location[2] += shift;
    }
    if (world_->AddFlatGround(200.0f * k, 200.0f * k, 20, Asset("ground.bmp").c_str()) != 0) {
        error = "cannot add the ground";
        return false;
    }
    // The ground is the model just added, so LastModel finds it. With k = 1 every vertex moves 190
    // back along z.
    auto* ground = LastModel<CZelvansModelStatic>(world_);
    for (unsigned i = 0; ground && i < ground->numVertices; ++i)
        ground->vertices[i].location[2] -= (200.0f - kShoreZ) * k;
    // The lights come last, after every stage model is in place.
    return AddLights(error);
}

// The demo's key and fill lights are used unless --lights is given, which replaces both. Each file
// is checked for reading before the engine parses it.
bool Viewer::AddLights(std::string& error) {
    const std::vector<std::string> files =
        options_.lights.empty() ? std::vector<std::string>{Asset("key.light"), Asset("fill.light")}
                                : std::vector<std::string>{options_.lights};
    for (const auto& f : files) {
        if (!Readable(f, error)) return false;
        CZelvansLight* light = nullptr;
        if (world_->AddLight(f.c_str(), &light) != 0) {
            error = f + ": cannot be read as a light file, or no free light slot";
            return false;
        }
    }
    return true;
}

// Rewrites each relative texture name against the model file's folder. For "chars/a.ms3d", a
// texture ".\skin.bmp" becomes "./skin.bmp", then "skin.bmp", then "chars/skin.bmp". Empty names
// and names starting with '/' are left alone, and the result is truncated to the field's size.
void Viewer::FixTexturePaths(CZelvansModelAnimated* model, const std::string& modelFile) {
    // Texture names in model files are relative to the model's folder.
    const std::string dir = Directory(modelFile);
    for (unsigned m = 0; m < model->numMaterials; ++m) {
        char* file = model->materials[m].textureFile;
        if (!file[0] || file[0] == '/') continue;
        std::string name = file;
        std::replace(name.begin(), name.end(), '\\', '/');
        if (name.rfind("./", 0) == 0) name = name.substr(2);
        std::snprintf(file, sizeof model->materials[m].textureFile, "%s/%s", dir.c_str(), name.c_str());
    }
}

// The height must be known before AddFighter, which imports both fighters at fighterHeight_. It
// also sets the scene size and centre that scale the stage and frame the cameras.
bool Viewer::MeasureFighter(std::string& error) {
    // The fighters keep the size of their file, as zvtool plays them, so the
    // graphs' distances mean the same in both; the stage grows to match.
    const std::string file = Asset("fighter.ms3d");
    if (ZelvansMilkShapeHeight(file.c_str(), &fighterHeight_) != 0) {
        error = file + ": not a MilkShape 3D version 4 file";
        return false;
    }
    sceneSize_ = fighterHeight_;
    sceneCentreY_ = fighterHeight_ * 0.5f;
    return true;
}

// Imports the model at the measured height and names it both in the Fighter and in the model.
bool Viewer::AddFighter(const std::string& file, const char* name, std::string& error) {
    CZelvansModelAnimated* model = nullptr;
    const char* reason = "";
    if (ZelvansImportFile(world_, file.c_str(), fighterHeight_, &model, &reason) != 0) {
        error = file + ": " + reason;
        return false;
    }
    auto* f = new Fighter;
    fighters_.push_back(f);
    f->model = model;
    f->name = name;
    SetName(f->model->name, name);
    FixTexturePaths(f->model, file);
    // Ending poses: optional, the fight plays without them.
    CZelvansAnimationData* anim = nullptr;
    // The knockdown and victory animations are read from the asset folder for every fighter. A
    // missing file leaves the pointer null, and PoseRoundEnd then skips that pose.
    if (f->model->LoadAnimationFromFile(Asset("knockdown.zva").c_str(), 0, &anim) == 0) f->knockdown = anim;
    anim = nullptr;
    if (f->model->LoadAnimationFromFile(Asset("victory.zva").c_str(), 0, &anim) == 0) f->victory = anim;
    return true;
}

// Both fighters must be added before StartFight, which reads fighters_[0] and fighters_[1].
bool Viewer::BuildDemo(std::string& error) {
    if (!AddFighter(Asset("fighter.ms3d"), "Blue", error)) return false;
    if (!AddFighter(Asset("opponent.ms3d"), "Red", error)) return false;
    const float k = stageScale_;
    // The lantern is optional: a failed import is ignored. At k = 1 it stands at x 11, z -9.
    if (world_->Add3DSModel(Asset("lantern.3ds").c_str(), 13.0f * k) == 0) {
        if (auto* lantern = LastModel<CZelvansModelAnimated>(world_)) {
            SetName(lantern->name, "lantern");
            lantern->position.location = Vector(11.0f * k, 0, -9.0f * k, 0);
        }
    }
    if (!StartFight(error)) return false;
    if (world_->AddParticleSystem("1", &sparks_) != 0) {
        error = "cannot add the spark particle system";
        return false;
    }
    sparks_->Init();
    const std::string settings = options_.particles.empty() ? Asset("spark.particles") : options_.particles;
    if (sparks_->LoadSetting(settings.c_str()) != 0) {
        error = settings + ": cannot read the particle settings";
        return false;
    }
    sparks_->spread = 1.0f;
    // The settings are for the stage's own size.
    for (float* v : {&sparks_->sizeStart, &sparks_->sizeEnd, &sparks_->sizeVariation, &sparks_->speedStart})
        *v *= k;
    sparks_->gravityStart *= k;
    sparks_->gravityEnd *= k;
    sparks_->AddMaterial(Asset("spark.bmp").c_str());
    // The world is compiled once every demo model and the particle system are in place.
    world_->Compile();
    return true;
}

// Builds the custom scene. The model is imported first, then a BVH skeleton onto that model, or
// alone as a new model. An --anim file, or else the first animation slot with joints, poses frame
// 0. The optional particles come next, and finally the scene is measured so the cameras and stage
// fit it.
bool Viewer::BuildCustom(std::string& error) {
    const std::string& file = options_.model;
    if (!file.empty()) {
        // A skeleton comes with --bvh, onto this model or alone.
        const std::uint32_t kind = ZelvansImportKind(file.c_str());
        // A BVH file is refused as --model because skeletons come only through --bvh.
        if (kind == IMPORT_FILE_UNKNOWN || kind == IMPORT_FILE_BVH) {
            error = file + ": unknown model kind (expected .zvm, .ms3d or .3ds)";
            return false;
        }
        const char* reason = "";
        if (ZelvansImportFile(world_, file.c_str(), kFighterHeight, &custom_, &reason) != 0) {
            error = file + ": " + reason;
            return false;
        }
        SetName(custom_->name, "model");
        FixTexturePaths(custom_, file);
    }
    if (!options_.bvh.empty()) {
        // Counting the animations beforehand lets the check below tell whether the import added
        // any motion.
        const std::uint8_t before = custom_ ? custom_->numAnimations : 0;
        // The name "model" targets the imported model, named so just above. With null the import
        // makes its own model, taken below as the newest one.
        if (world_->AddSkeletonAnimation(options_.bvh.c_str(), SKELETON_FILE_BVH, custom_ ? "model" : nullptr,
                                         1) != 0) {
            error = options_.bvh + ": cannot import the BVH file";
            return false;
        }
        if (!custom_) {
            custom_ = LastModel<CZelvansModelAnimated>(world_);
            if (!custom_) {
                error = options_.bvh + ": the import made no model";
                return false;
            }
            SetName(custom_->name, "skeleton");
        }
        // The loop does not break, so the last slot with frame arrays becomes customFrames_, which
        // Frame then plays.
        for (unsigned s = 0; s < MAX_ANIMATIONS; ++s) {
            CZelvansAnimationData* a = custom_->animations[s];
            if (a && a->HasFrameArrays() && a->numFrames >= 1) customFrames_ = a;
        }
        // Refused when there are no joints, or when the import added neither frame arrays nor any
        // animation.
        if (custom_->numJoints == 0 || (!customFrames_ && custom_->numAnimations == before)) {
            error = options_.bvh + ": no skeleton or motion in the BVH file";
            return false;
        }
    }
    if (!options_.anim.empty()) {
        CZelvansAnimationData* anim = nullptr;
        if (custom_->LoadAnimationFromFile(options_.anim.c_str(), 0, &anim) != 0 || !anim) {
            error = options_.anim + ": not a valid animation file (.zva)";
            return false;
        }
        custom_->LoadFrame(anim, 0);
    } else if (!customFrames_) {
        for (unsigned s = 0; s < MAX_ANIMATIONS; ++s)
            if (custom_->animations[s] && custom_->animations[s]->numJoints > 0) {
                custom_->LoadFrame(custom_->animations[s], 0);
                break;
            }
    }
    if (!options_.particles.empty()) {
        if (world_->AddParticleSystem("1", &sparks_) != 0) {
            error = "cannot add the particle system";
            return false;
        }
        sparks_->Init();
        if (sparks_->LoadSetting(options_.particles.c_str()) != 0) {
            error = options_.particles + ": cannot read the particle settings";
            return false;
        }
        sparks_->AddMaterial(Asset("spark.bmp").c_str());
    }
    world_->Compile();
    // Frame the user's model: its own bounds, or its posed joints when it has no mesh.
    Box b = custom_->boundingBox;
    float lo = 1e30f, hi = -1e30f, extent = 0;
    // The mesh bounds are used only when the box is valid. Extent is the largest of |x|, |z| and
    // the height. For x from -3 to 5, z from -2 to 2 and y from 0 to 18, extent is 18 and the
    // centre height is 9.
    if (custom_->numVertices > 0 && b.max.x >= b.min.x) {
        lo = b.min.y;
        hi = b.max.y;
        extent = std::max(
            {std::fabs(b.min.x), std::fabs(b.max.x), std::fabs(b.min.z), std::fabs(b.max.z), hi - lo});
    } else if (customFrames_) {
        // Without a mesh, the joints are posed at frame 0, and elements 12, 13 and 14 of each
        // final matrix are read as that joint's x, y and z.
        world_->LoadKeyFrame(customFrames_, 0);
        for (unsigned j = 0; j < custom_->numJoints; ++j) {
            const float* m = custom_->joints[j]->finalMatrix.m;
            lo = std::min(lo, m[13]);
            hi = std::max(hi, m[13]);
            extent = std::max({extent, std::fabs(m[12]), std::fabs(m[14]), std::fabs(m[13])});
        }
    }
    // If nothing could be measured, lo stays above hi and the earlier scene size and centre are
    // kept.
    if (hi >= lo && extent > 0) {
        sceneSize_ = extent;
        sceneCentreY_ = 0.5f * (lo + hi);
    }
    // The emitter stands beside the model, 0.6 of the scene size along x, at the centre's height.
    if (sparks_) sparks_->position.location = Vector(sceneSize_ * 0.6f, sceneCentreY_, 0, 0);
    return true;
}

// The overlay is built only for the fight. The texture path strings and their arrays are static,
// so the pointers given to Add2DObject stay valid after this returns. Two panels, two health bars
// and two outlines are made, plus one HIT title, and LayoutOverlay then places them.
void Viewer::AddOverlay() {
    if (options_.Custom()) return;
    static const char* panelTexture[1];
    static std::string panelPath, hitPath;
    static const char* hitTexture[1];
    panelPath = Asset("panel.bmp");
    hitPath = Asset("hit.bmp");
    panelTexture[0] = panelPath.c_str();
    hitTexture[0] = hitPath.c_str();
    const float zero[4] = {0, 0, 0, 0};
    const float colours[2][3] = {{0.25f, 0.55f, 1.0f}, {1.0f, 0.3f, 0.25f}};
    const float white[3] = {1, 1, 1};
    for (int i = 0; i < 2; ++i) {
        _TWOD_OBJECT_PROP panel{"panel", panelTexture, 1, zero, zero, 1, 1, 0, white, 0, 0};
        world_->Add2DObject(&panel, &panels_[i]);
    }
    for (int i = 0; i < 2; ++i) {
        _TWOD_OBJECT_PROP bar{"health", nullptr, 0, zero, zero, 1, 1, 0, colours[i], 0, TWOD_LIT};
        world_->Add2DObject(&bar, &bars_[i]);
    }
    for (int i = 0; i < 2; ++i) {
        _TWOD_OBJECT_PROP frame{"frame", nullptr, 0, zero, zero, 1, 1, 0, white, 0, TWOD_OUTLINE};
        world_->Add2DObject(&frame, &frames_[i]);
    }
    const float orange[3] = {1.0f, 0.3f, 0.0f};
    _TWOD_OBJECT_PROP title{"HIT", hitTexture, 1, zero, zero, 1.0f, 0.0f, 700.0f, orange, 0, 0};
    world_->Add2DObject(&title, &hitTitle_);
    LayoutOverlay();
}

// Returns early when there is no overlay. At 800 × 600, P1's panel spans x 16–376 and P2's spans x
// 424–784, both at y 548–584. The bar and its outline sit 6 pixels inside, at y 556–576. The
// fixed-rect flag keeps these objects from animating between their start and end rectangles.
void Viewer::LayoutOverlay() {
    if (!hitTitle_) return;
    const float w = static_cast<float>(width_ ? width_ : options_.width);
    const float h = static_cast<float>(height_ ? height_ : options_.height);
    auto set = [](CZelvans2DObject* o, float x1, float y1, float x2, float y2) {
        const float r[4] = {x1, y1, x2, y2};
        std::memcpy(o->startRect, r, sizeof r);
        std::memcpy(o->endRect, r, sizeof r);
        std::memcpy(o->rect, r, sizeof r);
        o->flags |= TWOD_FIXED_RECT;
    };
    const float half = w * 0.5f;
    const float x1[2] = {16.0f, half + 24.0f}, x2[2] = {half - 24.0f, w - 16.0f};
    for (int i = 0; i < 2; ++i) {
        set(panels_[i], x1[i], h - 52, x2[i], h - 16);
        set(frames_[i], x1[i] + 6, h - 44, x2[i] - 6, h - 24);
        set(bars_[i], x1[i] + 6, h - 44, x2[i] - 6, h - 24);
    }
    PlaceHitTitle(0);
}

// At 800 × 600, attacker 1 puts the title's centre at (656, 396) and anyone else at (144, 396).
// The title grows from 100 × 26 to 200 × 52, and clearing the fixed-rect flag lets it animate
// between the two.
void Viewer::PlaceHitTitle(int attacker) {
    // The title flashes on the attacker's side, in the free sky beside the
    // fighters (the camera keeps them in the middle), not over their bodies.
    const float w = static_cast<float>(width_ ? width_ : options_.width);
    const float h = static_cast<float>(height_ ? height_ : options_.height);
    const float cx = attacker == 1 ? w * 0.82f : w * 0.18f, cy = h * 0.66f;
    const float start[4] = {cx - 50, cy - 13, cx + 50, cy + 13};
    const float end[4] = {cx - 100, cy - 26, cx + 100, cy + 26};
    std::memcpy(hitTitle_->startRect, start, sizeof start);
    std::memcpy(hitTitle_->endRect, end, sizeof end);
    hitTitle_->flags &= ~TWOD_FIXED_RECT;
}

// The plug-in must start before any Create or Set call. The textures folder is the asset folder.
// The overlay font is 15 high and bold. If the 72-high title font fails, the small font stands in
// for it, and if the small font fails, DrawText draws nothing.
bool Viewer::StartRenderer(int width, int height, std::string& error) {
    if (renderer_.Startup(world_) != 0) {
        error = "the renderer plug-in could not start";
        return false;
    }
    renderer_.RenderInit();
    renderer_.Create(ZELVANER_CREATE_LISTS, nullptr, 0);
    std::string dir = Asset("");
    // The string's buffer is passed as a non-const char pointer.
    renderer_.Set(ZELVANER_SET_TEXTURES, &dir[0]);
    renderer_.Set(ZELVANER_SET_LIGHTS, nullptr);
    if (sparks_) sparks_->SetMaterial(Asset("spark.bmp").c_str());
    FontRecord font{};
    font.height = -15;
    font.weight = 700;
    font.faceName = "Arial";
    const std::uint32_t base = renderer_.Create(ZELVANER_CREATE_FONT, &font, static_cast<int>(sizeof font));
    fontOk_ = base != ZELVANER_FAIL;
    font_ = base;
    font.height = -72;
    const std::uint32_t title = renderer_.Create(ZELVANER_CREATE_FONT, &font, static_cast<int>(sizeof font));
    titleFont_ = title != ZELVANER_FAIL ? title : base;
    if (!fontOk_)
        std::fprintf(stderr, "zelvans-view: no font for the overlay text; continuing without text\n");

    // The near and far planes grow with the stage, so at k = 2 they are 1 and 3000.
    for (CZelvansCamera* c : cameras_) {
        c->SetPerspective(45.0f, static_cast<float>(width), static_cast<float>(height), 0.5f * stageScale_,
                          1500.0f * stageScale_);
        c->panScale = 0.05f;
    }
    auto* trackball = static_cast<CZelvansTrackballCamera*>(cameras_[kTrackball]);
    trackball->distanceScale = 1.0f;
    trackball->distance = sceneSize_ * 2.0f;
    trackball->verticalAngle = 12.0f;
    trackball->horizontalAngle = 30.0f;
    // The pan is held in units of panScale, so a centre height of 9 with panScale 0.05 gives panY
    // 180.
    trackball->panY = sceneCentreY_ / trackball->panScale;
    auto* freeCam = static_cast<CZelvansFreeCamera*>(cameras_[kFree]);
    freeCam->position->SetLocation(0.0f, sceneCentreY_ + 1.0f, sceneSize_ * 2.0f);
    // Resize sets each camera's size, the orthographic zoom and the overlay layout. A --camera
    // other than 1 is then applied.
    Resize(width, height);
    if (options_.camera != '1') SelectCamera(options_.camera);
    return true;
}

void Viewer::Start() {
    world_->StartAllAnimation(MODEL_KIND_ANIMATED | MODEL_KIND_DYNAMIC);
    // Starting the world shows every 2D object; the title waits for a hit.
    if (hitTitle_) hitTitle_->Hide();
}

// Does nothing once the world is gone, so a second call is harmless. The renderer shuts down
// before the engine.
void Viewer::Stop() {
    if (!world_) return;
    renderer_.RenderUninit();
    renderer_.Shutdown();
    ZelvansShutdown();
    world_ = nullptr;
}

void Viewer::Resize(int width, int height) {
    width_ = width;
    height_ = height;
    for (CZelvansCamera* c : cameras_) {
        c->width = static_cast<float>(width);
        c->height = static_cast<float>(height);
    }
    // Orthographic views show about the scene's size whatever the world's extent.
    const Box& b = world_->bounds;
    float extent = 0;
    for (float v : {b.min.x, b.min.y, b.min.z, b.max.x, b.max.y, b.max.z})
        extent = std::max(extent, std::fabs(v));
    extent = std::max(extent, 100.0f);
    // The extent is at least 100. With sceneSize_ 18 and a world extent of 200, zoom is 21.6 /
    // (200 × 0.5263158), about 0.205. The zoom never goes above 1.8.
    cameras_[kOrtho]->zoom = std::min(1.8f, sceneSize_ * 1.2f / (extent * 0.5263158f));
    // Called after the camera sizes change, so the projection and overlay use the new size.
    renderer_.Resize(camera_, 0, ZELVANER_RESIZE_OVERLAY);
    LayoutOverlay();
}

// The training view adds collision boxes to the game views. The orthographic views, and a custom
// model with no mesh, use the editor flags.
unsigned Viewer::Flags() const {
    if (training_ && view_ < 2) return gameFlags_ | RF_BOXES;
    return view_ >= 2 || (options_.Custom() && custom_ && custom_->numVertices == 0) ? editorFlags_
                                                                                     : gameFlags_;
}

std::string Viewer::CameraName() const {
    if (camera_ == cameras_[kAuto]) return "auto-trackball";
    if (camera_ == cameras_[kTrackball]) return "trackball";
    if (camera_ == cameras_[kFree]) return "free";
    return std::string("orthographic ") + kViewNames[view_];
}

bool Viewer::FreeCameraActive() const {
    return camera_ == cameras_[kFree];
}

// '0' and '1' select the auto camera, '8' the trackball, '9' the free camera, and '2' to '7' the
// orthographic camera with view_ set to that digit. Every other camera resets view_ to 0.
void Viewer::SelectCamera(int key) {
    view_ = 0;
    if (key == '1' || key == '0')
        camera_ = cameras_[kAuto];
    else if (key == '8')
        camera_ = cameras_[kTrackball];
    else if (key == '9')
        camera_ = cameras_[kFree];
    else {
        camera_ = cameras_[kOrtho];
        view_ = static_cast<unsigned>(key - '0');
    }
    if (camera_ == cameras_[kFree]) {
        // The free camera reads the cursor against its grab point: start there.
        zelvans::platform::SetHostCursor(static_cast<int>(camera_->mouseX),
                                         static_cast<int>(camera_->mouseY));
    }
    renderer_.Resize(camera_, 0, ZELVANER_RESIZE_OVERLAY);
    std::printf("camera: %s\n", CameraName().c_str());
    std::fflush(stdout);
}

// Returns whether the key was used. Digits switch cameras. Tab toggles training only in a fight.
// L, F and T toggle a flag in both sets, while M and P toggle only the game set. The state printed
// is the game set's.
bool Viewer::OnKey(int key) {
    if (key >= '0' && key <= '9') {
        SelectCamera(key);
        return true;
    }
    if (key == '\t' && fighters_.size() == 2) {
        training_ = !training_;
        std::printf("training view: %s\n", training_ ? "on" : "off");
        std::fflush(stdout);
        return true;
    }
    unsigned bit = 0;
    const char* what = "";
    switch (key) {
        case 'l':
            bit = RF_WIREFRAME;
            what = "wireframe";
            break;
        case 'f':
            bit = RF_FLAT;
            what = "flat shading";
            break;
        case 't':
            bit = RF_TEXTURES;
            what = "textures";
            break;
        case 'm':
            bit = RF_MIRROR;
            what = "mirror";
            break;
        case 'p':
            bit = RF_PARTICLES;
            what = "particles";
            break;
        default:
            return false;
    }
    gameFlags_ ^= bit;
    if (bit != RF_MIRROR && bit != RF_PARTICLES) editorFlags_ ^= bit;
    std::printf("%s: %s\n", what, (gameFlags_ & bit) ? "on" : "off");
    std::fflush(stdout);
    return true;
}

// Every camera except the free one takes the click point as its grab point for a later rotate or
// pan. The button does not matter.
void Viewer::OnMouseDown(int x, int y, int button) {
    if (camera_ != cameras_[kFree]) camera_->MouseGrab(static_cast<unsigned>(x), static_cast<unsigned>(y));
    (void)button;
}

// Bit 1 of SDL's button mask is the left button and bit 4 the right. A drag with only the middle
// button does nothing, as does any drag on the auto or free camera.
void Viewer::OnMouseDrag(int x, int y, int buttons) {
    if (camera_ == cameras_[kFree] || camera_ == cameras_[kAuto]) return;
    // Left button rotates, right button pans.
    if (buttons & 1)
        camera_->Rotate(static_cast<float>(x), static_cast<float>(y));
    else if (buttons & 4)
        camera_->Pan(static_cast<unsigned>(x), static_cast<unsigned>(y));
}

void Viewer::OnWheel(float amount) {
    // Wheel up brings the scene closer.
    camera_->Zoom(-0.1f * amount);
    // The orthographic camera needs a Resize for its new zoom to reach the projection.
    if (camera_ == cameras_[kOrtho]) renderer_.Resize(camera_, 0, ZELVANER_RESIZE_OVERLAY);
}

void Viewer::OnMouseMotion(int dx, int dy) {
    if (camera_ != cameras_[kFree]) return;
    // The free camera measures the cursor against its grab point each frame.
    auto* freeCam = static_cast<CZelvansFreeCamera*>(camera_);
    // The cursor is placed at the grab point plus this frame's motion, which the free camera reads
    // as its turn.
    zelvans::platform::SetHostCursor(static_cast<int>(freeCam->mouseX) + dx,
                                     static_cast<int>(freeCam->mouseY) + dy);
}

// Sets the auto camera every frame. Without a fight it spins slowly, 0.012° per ms from 20°. In a
// fight it aims between the fighters: with a scene size of 18 and fighters 30 apart, distance is
// max(39.6, 39 + 25.2) = 64.2. It also sways ±12° with a period of about 15.7 s.
void Viewer::UpdateCamera(double nowMs) {
    auto* autoCam = static_cast<CZelvansAutoTrackballCamera*>(cameras_[kAuto]);
    float centreX = 0, distance = sceneSize_ * 2.0f, lift = 3.0f;
    float angle = static_cast<float>(std::fmod(20.0 + nowMs * 0.012, 360.0));
    if (fighters_.size() == 2) {
        // Keep both fighters in view: aim between them, back off as they part,
        // and swing gently in front so left and right stay where the player expects.
        ZelvansFighterStatus a{}, b{};
        fight_.Match().GetFighter(0, &a);
        fight_.Match().GetFighter(1, &b);
        centreX = 0.5f * (a.position.x + b.position.x);
        distance =
            std::max(sceneSize_ * 2.2f, std::fabs(a.position.x - b.position.x) * 1.3f + sceneSize_ * 1.4f);
        angle = static_cast<float>(12.0 * std::sin(nowMs * 0.0004));
        lift = 0.1f * sceneSize_;
    }
    autoCam->eye = Vector(centreX, sceneCentreY_ + lift, distance, 0);
    autoCam->center = Vector(centreX, sceneCentreY_, 0, 0);
    autoCam->up = Vector(0, 1, 0, 0);
    autoCam->horizontalAngle = angle;
    // The sparks turn with the auto camera's angle only while that camera is active.
    if (sparks_)
        sparks_->position.orientation.y = camera_ == cameras_[kAuto] ? autoCam->horizontalAngle : 0.0f;
}

bool Viewer::StartFight(std::string& error) {
    if (!options_.inputs.empty()) {
        // The script is read once. The ScriptPlayer built from it feeds each step, and
        // scriptHasP2_ hands P2 to the script when any line is for player 1.
        if (!movetext::ReadScript(options_.inputs, script_, error)) {
            error = options_.inputs + ": " + error;
            return false;
        }
        for (const auto& line : script_) scriptHasP2_ |= line.player == 1;
        scriptPlayer_ = std::make_unique<movetext::ScriptPlayer>(script_);
    }
    Fight::Player players[2];
    const std::string* files[2] = {&options_.p1, &options_.p2};
    for (int p = 0; p < 2; ++p) {
        players[p].model = fighters_[p]->model;
        // Without --p1 or --p2, that side plays the asset folder's fighter.fsm.
        if (files[p]->empty()) {
            players[p].fsm = Asset("fighter.fsm");
            players[p].animations = Asset("");
        } else {
            if (!Readable(*files[p], error)) return false;
            players[p].fsm = *files[p];
            // A user's graph finds its animations beside it, or in the folder given.
            const std::string& given = p == 0 ? options_.p1Animations : options_.p2Animations;
            players[p].animations = given.empty() ? Directory(*files[p]) : given;
        }
    }
    if (!fight_.Start(players, error)) return false;
    // The computer player is seeded from --seed, so runs with the same seed and inputs can repeat.
    computer_ = std::make_unique<ComputerPlayer>(options_.seed);
    training_ = options_.training;
    // Online play and replays continue in StartOnline with the same players.
    if (options_.Netplay() || !options_.replay.empty()) return StartOnline(players, error);
    return true;
}

void Viewer::PrintHash() const {
    if (net_) return;  // an online run prints its confirmed hash itself
    std::printf("hash: %016llx\n", static_cast<unsigned long long>(fight_.Match().Hash()));
    std::fflush(stdout);
}

std::uint32_t Viewer::ScriptFrames() const {
    // Two seconds of steps past the script's last frame: a last frame of 300 gives 420. Without a
    // script it is 0, and main then uses its default.
    return scriptPlayer_ ? scriptPlayer_->LastFrame() + 120 : 0;
}

void Viewer::SetLiveInput(int player, std::uint8_t directions, std::uint8_t buttons) {
    // player & 1 keeps the index at 0 or 1.
    liveDirections_[player & 1] = directions;
    liveButtons_[player & 1] = buttons;
}

void Viewer::TapButtons(int player, std::uint8_t buttons) {
    // Taps are OR-ed together until the next fight step uses them and clears them.
    taps_[player & 1] |= buttons;
}

// Runs one fight step. P1 plays from the script if there is one, else live. P2 plays from the
// script when it has P2 lines, else live in versus, else the computer. A live press is a button
// newly held since the last step, or a tap, and live directions are turned to match the way the
// fighter faces. The match's events for the step then drive sparks, titles, KO and throw timers,
// the training history and advantage, and the round-end poses.
void Viewer::StepFight(double nowMs) {
    if (net_) return StepOnline(nowMs);
    std::uint8_t directions[2] = {0, 0}, pressed[2] = {0, 0};
    std::uint8_t scripted[2] = {0, 0}, scriptPressed[2] = {0, 0};
    // Script frames are numbered from the step about to run.
    const std::uint32_t frame = fight_.Frame() + 1;
    if (scriptPlayer_) scriptPlayer_->Advance(frame, scripted, scriptPressed);
    for (unsigned p = 0; p < 2; ++p) {
        ZelvansFighterStatus status{};
        fight_.Match().GetFighter(p, &status);
        const bool live = p == 0 ? !scriptPlayer_ : (options_.versus && !scriptHasP2_);
        if ((p == 0 && scriptPlayer_) || (p == 1 && scriptHasP2_)) {
            directions[p] = scripted[p];
            pressed[p] = scriptPressed[p];
        } else if (live) {
            directions[p] = movetext::ScriptDirections(liveDirections_[p], status.facingRight != 0);
            pressed[p] = static_cast<std::uint8_t>((liveButtons_[p] & ~previousButtons_[p]) | taps_[p]);
            previousButtons_[p] = liveButtons_[p];
            taps_[p] = 0;
        } else {
            // The computer only ever plays P2, passing graph 1 as its own and graph 0 as its
            // opponent's.
            computer_->Decide(fight_.Match(), fight_.Graph(1), fight_.Graph(0), 1, directions[1], pressed[1]);
        }
    }
    // The input history of the training view: P1's changes, newest first.
    if (pressed[0] != 0 || directions[0] != lastDirections_) {
        std::string entry = movetext::DirectionText(directions[0]);
        if (pressed[0]) entry = (directions[0] ? entry + "+" : "") + movetext::ButtonText(pressed[0]);
        history_.insert(history_.begin(), entry);
        if (history_.size() > 8) history_.pop_back();
        lastDirections_ = directions[0];
    }
    fight_.Step(directions, pressed);
    for (unsigned i = 0; i < fight_.Match().NumEvents(); ++i) {
        const ZelvansMoveEvent& e = fight_.Match().Events()[i];
        // The event text lines are indexed in step with the events.
        if (options_.printEvents) std::printf("%s\n", fight_.Lines()[i].c_str());
        if (e.kind == MOVE_EVENT_HIT || e.kind == MOVE_EVENT_BLOCK) {
            const float point[3] = {e.point.x, e.point.y, e.point.z};
            ShowHit(e.kind == MOVE_EVENT_HIT, point, e.player);
            contactFrame_ = fight_.Frame();
            attacker_ = e.player;
            // Each hit or block restarts advantage tracking from this step.
            freeAt_[0] = freeAt_[1] = 0;
        }
        if (e.kind == MOVE_EVENT_ROUND_END) {
            koFrame_ = fight_.Frame();
            roundWinner_ = e.player;
            // A round counts as over on time when the clock reads 0 at its end.
            timeOver_ = fight_.Match().TimeLeft() == 0;
        }
        if (e.kind == MOVE_EVENT_ROUND_START) koFrame_ = 0;
        if (e.kind == MOVE_EVENT_THROW || e.kind == MOVE_EVENT_THROW_ESCAPE) {
            throwFrame_ = fight_.Frame();
            throwPlayer_ = e.player;
            throwEscaped_ = e.kind == MOVE_EVENT_THROW_ESCAPE;
        }
        if (e.kind == MOVE_EVENT_TRANSITION && e.motion != MOVE_MOTION_NONE && e.player < 2) {
            lastMotion_[e.player] = movetext::CommandText(e.joystick, e.buttons, e.motion);
            lastMotionFrame_[e.player] = fight_.Frame();
        }
    }
    if (contactFrame_ == fight_.Frame() && options_.printEvents) {
        // Not an event line: what the hit or block left of each fighter's health.
        ZelvansFighterStatus a{}, b{};
        fight_.Match().GetFighter(0, &a);
        fight_.Match().GetFighter(1, &b);
        std::printf("frame %u: health P1 %.1f P2 %.1f\n", fight_.Frame(), a.health, b.health);
    }
    TrackAdvantage();
    if (koFrame_ != 0) {
        PoseRoundEnd();
        // The match's end stays on screen a while, then a new match starts.
        if (fight_.Match().MatchOver() && fight_.Frame() - koFrame_ >= kMatchEndFrames) {
            fight_.NewMatch();
            koFrame_ = 0;
        }
    }
    std::fflush(stdout);
}

// After a hit or block: the frames between the attacker and the defender
// being free to act again (back in a Movement move).
void Viewer::TrackAdvantage() {
    // After a contact, freeAt_ records the first step at which each fighter is in a Movement move.
    // The advantage is the defender's step minus the attacker's: the attacker free at 110 and the
    // defender at 113 gives +3.
    if (contactFrame_ == 0) return;
    for (unsigned p = 0; p < 2; ++p) {
        ZelvansFighterStatus s{};
        ZelvansMoveInfo m{};
        fight_.Match().GetFighter(p, &s);
        fight_.Graph(static_cast<int>(p)).GetMove(static_cast<unsigned>(s.move), &m);
        if (freeAt_[p] == 0 && m.type == MOVE_TYPE_MOVEMENT) freeAt_[p] = fight_.Frame();
    }
    if (freeAt_[0] != 0 && freeAt_[1] != 0) {
        const int defender = 1 - attacker_;
        advantage_ = static_cast<int>(freeAt_[defender]) - static_cast<int>(freeAt_[attacker_]);
        hasAdvantage_ = true;
        contactFrame_ = 0;
    }
}

// The loser falls and the winner raises an arm, on top of what the match poses.
void Viewer::PoseRoundEnd() {
    // Runs every step while a KO is shown. The timer is paused at the time since the KO, capped at
    // the animation's length, so the pose holds on its last frame. The tracks are rewound and
    // blended at full weight. A loser whose graph has a knockdown move is left to the match's own
    // pose.
    const double ms = (fight_.Frame() - koFrame_) * kStepMs;
    for (int p = 0; p < 2; ++p) {
        if (roundWinner_ == MOVE_DRAW) break;  // a draw: both play on as they are
        // A graph with a knockdown move falls in it, posed by the match itself.
        ZelvansFighterStatus status{};
        ZelvansMoveInfo move{};
        fight_.Match().GetFighter(static_cast<unsigned>(p), &status);
        if (p != roundWinner_ && fight_.Graph(p).GetMove(static_cast<unsigned>(status.move), &move) &&
            move.knockdown)
            continue;
        CZelvansAnimationData* anim = p != roundWinner_ ? fighters_[p]->knockdown : fighters_[p]->victory;
        if (!anim || !anim->tracks) continue;
        CZelvansModelAnimated& model = *fighters_[p]->model;
        model.timer->Pause();
        model.timer->pausedTime = std::min(ms, static_cast<double>(anim->duration));
        for (unsigned j = 0; j < anim->numJoints; ++j)
            if (anim->tracks[j]) anim->tracks[j]->Rewind();
        model.BlendAnimation(anim->index, anim->index, 1.0f, 1.0f, 1.0f, 0.0f);
    }
}

// Acts only in the training view, for a fighter in the active phase of an attack. A box counts as
// a hit box when its second joint index is MOVE_HIT_BOX_KEY. When the move has no hit boxes, a box
// also counts when it is on one of the move's hit joints.
void Viewer::MarkActiveBoxes() {
    // Boxes drawn as touched show red: the boxes the attack hits with while it
    // can hit (its own hit boxes, else the boxes on its hit joints).
    for (unsigned p = 0; p < 2 && training_; ++p) {
        ZelvansFighterStatus s{};
        ZelvansMoveInfo m{};
        fight_.Match().GetFighter(p, &s);
        if (!fight_.Graph(static_cast<int>(p)).GetMove(static_cast<unsigned>(s.move), &m)) continue;
        if (m.type != MOVE_TYPE_ATTACK || s.phase != MOVE_PHASE_ACTIVE) continue;
        CZelvansModelAnimated& model = *fighters_[p]->model;
        for (CZelvansOBB* box : model.obbs) {
            if (box == nullptr) continue;
            bool hits = box->secondJointIndex == MOVE_HIT_BOX_KEY;
            for (unsigned j = 0; j < m.numHitJoints && m.numHitBoxes == 0; ++j)
                hits = hits || box->jointIndex == m.hitJoints[j];
            if (hits) box->collided = 1;
        }
    }
}

// Hits are counted but blocks are not. The sparks are reset before each burst, and the HIT title
// appears only for hits.
void Viewer::ShowHit(bool hit, const float point[3], int attacker) {
    if (hit) ++hits_;
    if (sparks_) {
        // Sparks from an earlier burst (or simulated while hidden) go first.
        for (auto& particle : sparks_->particles) particle.Init(sparks_);
        sparks_->emitRemainder = 0;
        sparks_->position.location = Vector(point[0], point[1], point[2], 0);
        sparks_->Show(hit ? 250.0f : 120.0f);
    }
    if (hit && hitTitle_) {
        PlaceHitTitle(attacker);
        hitTitle_->Start();
    }
}

// Runs once per host frame, not per step. The shown health closes 15% of its gap each frame: from
// 1.0 towards 0.6 it goes 0.94, 0.889, and so on. It snaps to the real value when within 0.002, or
// when health rises, such as a refill at a new round. P1's bar shrinks from its right end, P2's
// from its left.
void Viewer::UpdateOverlay(double nowMs) {
    (void)nowMs;
    for (std::size_t i = 0; i < fighters_.size() && i < 2 && bars_[i]; ++i) {
        Fighter& f = *fighters_[i];
        ZelvansFighterStatus status{};
        fight_.Match().GetFighter(static_cast<unsigned>(i), &status);
        const float health = std::clamp(status.health / fight_.StartHealth(), 0.0f, 1.0f);
        // The bar follows the health quickly but visibly.
        f.shownHealth += (health - f.shownHealth) * 0.15f;
        if (std::fabs(f.shownHealth - health) < 0.002f || health > f.shownHealth) f.shownHealth = health;
        CZelvans2DObject* bar = bars_[i];
        const float full = frames_[i]->rect[2] - frames_[i]->rect[0];
        if (i == 0)
            bar->rect[2] = frames_[i]->rect[0] + full * f.shownHealth;
        else
            bar->rect[0] = frames_[i]->rect[2] - full * f.shownHealth;
    }
}

// The text is copied because the renderer takes a non-const char pointer. The shadow is drawn 1
// pixel right and 1 pixel lower on y.
void Viewer::Print(int x, int y, const float rgb[3], const std::string& text) {
    // A dark shadow first, so the text reads against the sky and the floor.
    float shadow[3] = {0.05f, 0.05f, 0.1f}, colour[3] = {rgb[0], rgb[1], rgb[2]};
    std::string copy = text;
    renderer_.Print(font_, x + 1, y - 1, shadow, &copy[0]);
    renderer_.Print(font_, x, y, colour, &copy[0]);
}

// Skips all text without a font. The fps line is always drawn, and outside a fight only a short
// key summary follows. The clock shows whole seconds rounded up, so 61 steps show 2 and 60 show 1.
// A negative time hides it. The combo count of fighter 1 is printed on the left and that of
// fighter 0 on the right. A throw shows for 60 steps. The key help uses host time, so it stays for
// the first 10 s of the run. Training adds each move's phase and frame, the advantage, the input
// history and the last motions.
void Viewer::DrawText(double nowMs) {
    if (!fontOk_) return;
    char line[200];
    const float white[3] = {1, 1, 1}, grey[3] = {0.85f, 0.85f, 0.9f}, yellow[3] = {1.0f, 0.9f, 0.4f};
    std::snprintf(line, sizeof line, "%.1f fps   camera: %s", fps_, CameraName().c_str());
    Print(10, 10, white, line);
    if (net_) DrawOnline();
    if (fighters_.size() != 2) {
        Print(10, 30, grey, "1 auto  2-7 views  8 trackball  9 free   L F T M P flags");
        return;
    }
    const float blue[3] = {0.75f, 0.88f, 1.0f}, red[3] = {1.0f, 0.8f, 0.75f};
    std::snprintf(line, sizeof line, "BLUE  %d", fight_.Wins(0));
    Print(22, height_ - 72, blue, line);
    std::snprintf(line, sizeof line, "%d  RED", fight_.Wins(1));
    Print(width_ - 70, height_ - 72, red, line);
    std::snprintf(line, sizeof line, "ROUND %d", fight_.Round());
    Print(width_ / 2 - 30, height_ - 72, white, line);
    const std::int32_t timeLeft = fight_.Match().TimeLeft();
    if (timeLeft >= 0) {
        std::snprintf(line, sizeof line, "%d", static_cast<int>((timeLeft + 59) / 60));
        Print(width_ / 2 - 10, height_ - 48, white, line);
    }
    // The combo counter, on the attacker's side, while the combo goes on.
    for (unsigned p = 0; p < 2; ++p) {
        ZelvansFighterStatus s{};
        fight_.Match().GetFighter(p, &s);
        if (s.combo < 2) continue;
        std::snprintf(line, sizeof line, "%u HITS", static_cast<unsigned>(s.combo));
        Print(p == 1 ? 22 : width_ - 110, height_ / 2 + 60, yellow, line);
    }
    // A throw or its escape, for a second, on the side of who threw or escaped.
    if (throwFrame_ != 0 && fight_.Frame() - throwFrame_ < 60) {
        const bool right = throwPlayer_ == 1;
        const char* what = throwEscaped_ ? "THROW ESCAPE" : "THROW";
        Print(throwPlayer_ == MOVE_DRAW ? width_ / 2 - 60
              : right                   ? width_ - 170
                                        : 22,
              height_ / 2 + 90, yellow, what);
    }
    // The keys: for the first seconds of the fight, and always while training.
    if (training_ || nowMs < 10000.0) {
        // Bottom up from above the fps line, the versus keys last.
        constexpr int kLines = sizeof kKeyHelp / sizeof kKeyHelp[0];
        // With 4 help lines the first is printed at y 90 and the last at 30. Versus starts 20
        // higher, leaving y 30 for kVersusHelp.
        int y = 30 + 20 * (kLines - 1 + (options_.versus ? 1 : 0));
        for (const char* help : kKeyHelp) {
            Print(10, y, yellow, help);
            y -= 20;
        }
        if (options_.versus) Print(10, y, yellow, kVersusHelp);
    }
    if (koFrame_ != 0) {
        // The round's end, large in the middle, with the winner below it.
        float gold[3] = {1.0f, 0.8f, 0.15f}, shadow[3] = {0.1f, 0.05f, 0.0f};
        char ko[] = "K.O.", time[] = "TIME";
        char* title = timeOver_ ? time : ko;
        renderer_.Print(titleFont_, width_ / 2 - 78, height_ / 2 - 3, shadow, title);
        renderer_.Print(titleFont_, width_ / 2 - 75, height_ / 2, gold, title);
        const char* who = roundWinner_ == MOVE_DRAW ? "DRAW" : roundWinner_ == 0 ? "BLUE WINS" : "RED WINS";
        const bool match = fight_.Match().MatchOver();
        std::snprintf(line, sizeof line, "%s%s", who, match && roundWinner_ != MOVE_DRAW ? " THE MATCH" : "");
        if (match && fight_.Match().Winner() == MOVE_DRAW) std::snprintf(line, sizeof line, "DRAW GAME");
        Print(width_ / 2 - 60, height_ / 2 - 40, white, line);
    }
    if (!training_) return;
    for (unsigned p = 0; p < 2; ++p) {
        ZelvansFighterStatus s{};
        ZelvansMoveInfo m{};
        fight_.Match().GetFighter(p, &s);
        fight_.Graph(static_cast<int>(p)).GetMove(static_cast<unsigned>(s.move), &m);
        std::snprintf(line, sizeof line, "P%u %s  %s  %d/%d", p + 1, m.name,
                      s.phase < 4 ? kPhaseNames[s.phase] : "", s.frame + 1, m.totalFrames);
        // Held in a throw: the frames left to break it.
        if (s.heldBy >= 0)
            std::snprintf(line + std::strlen(line), sizeof line - std::strlen(line), "  thrown, escape %d f",
                          static_cast<int>(s.escapeFrames));
        Print(p == 0 ? 22 : width_ / 2 + 30, height_ - 96, p == 0 ? blue : red, line);
    }
    if (hasAdvantage_) {
        Print(22, height_ - 118, white, movetext::AdvantageText(attacker_, advantage_));
    }
    std::string inputs = "inputs:";
    for (const std::string& entry : history_) inputs += "  " + entry;
    Print(22, height_ - 140, white, inputs);
    for (int p = 0; p < 2; ++p) {
        if (lastMotion_[p].empty()) continue;
        std::snprintf(line, sizeof line, "P%d last motion: %s (frame %u)", p + 1, lastMotion_[p].c_str(),
                      lastMotionFrame_[p]);
        Print(p == 0 ? 22 : width_ / 2 + 30, height_ - 162, p == 0 ? blue : red, line);
    }
}

// Smooths fps with a 90/10 running average. In a fight, steps catch up to the host clock: with the
// next step due at 1000 and the clock at 1040, steps run at 1000, 1016.7 and 1033.3, and the next
// is due at 1050. At most 8 steps run per frame, and a longer stall skips ahead. Custom frame
// arrays play by the clock: 30 frames over 1000 ms at 2550 ms give frame 76 mod 30 = 16.
void Viewer::Frame(double nowMs) {
    if (lastFrameMs_ >= 0 && nowMs > lastFrameMs_) {
        const double instant = 1000.0 / (nowMs - lastFrameMs_);
        fps_ = fps_ <= 0 ? instant : fps_ * 0.9 + instant * 0.1;
    }
    lastFrameMs_ = nowMs;

    if (fighters_.size() == 2) {
        // The fight moves in fixed steps of 1/60 s whatever the frame rate.
        for (int steps = 0; nextStepMs_ <= nowMs + 1e-6 && steps < 8; ++steps) {
            StepFight(nowMs);
            nextStepMs_ += kStepMs;
        }
        if (nextStepMs_ <= nowMs) nextStepMs_ = nowMs + kStepMs;  // a long stall: skip ahead
        MarkActiveBoxes();
        // The match poses the fighters; only the water keeps its own clock.
        world_->AdvanceAllAnimation(MODEL_KIND_DYNAMIC);
    } else {
        world_->AdvanceAllAnimation(MODEL_KIND_ANIMATED | MODEL_KIND_DYNAMIC);
    }
    if (customFrames_) {
        const float frameMs = customFrames_->duration / customFrames_->numFrames;
        const unsigned frames = static_cast<unsigned>(customFrames_->numFrames);
        const unsigned frame = frameMs > 0 ? static_cast<unsigned>(nowMs / frameMs) % frames : 0;
        world_->LoadKeyFrame(customFrames_, frame);
    }
    if (fighters_.size() == 2) UpdateOverlay(nowMs);
    UpdateCamera(nowMs);
    renderer_.Render(camera_, view_, Flags());
    DrawText(nowMs);
    // Game frames leave the clear colour black; below the far shore the
    // horizon's haze looks better than black.
    float haze[4] = {0.78f, 0.88f, 0.96f, 0.0f};
    // The haze is set only for game-flag frames, after this frame's drawing.
    if (Flags() & RF_GAME) renderer_.Set(ZELVANER_SET_CLEAR_COLOR, haze);
}
