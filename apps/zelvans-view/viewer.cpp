#include "viewer.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <zelvans/animation.h>
#include <zelvans/camera.h>
#include <zelvans/ground.h>
#include <zelvans/joint.h>
#include <zelvans/light.h>
#include <zelvans/model.h>
#include <zelvans/obb.h>
#include <zelvans/overlay2d.h>
#include <zelvans/particles.h>
#include <zelvans/platform.h>
#include <zelvans/water.h>
#include <zelvans/world.h>

#ifndef ZELVANS_ASSET_DIR
#define ZELVANS_ASSET_DIR "assets"
#endif

namespace {

enum Move { kIdle, kPunch, kKick, kHit, kMoveCount };
const char* const kMoveFiles[kMoveCount] = {"idle.zva", "punch.zva", "kick.zva", "hit.zva"};

// The fighters are scaled to this height; the camera and boxes follow it.
constexpr float kFighterHeight = 18.0f;
constexpr float kFighterDistance = 8.4f;
// Where the ground ends and the water begins (z), and the sky dome's radius,
// smaller than the ground and water so the dome hides their far edges.
constexpr float kShoreZ = 10.0f;
constexpr float kSkyRadius = 180.0f;

enum Camera { kAuto, kTrackball, kFree, kOrtho };

const char* const kViewNames[8] = {"", "", "front", "back", "left", "right", "top", "bottom"};

bool Readable(const std::string& path, std::string& error) {
    struct stat st{};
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

std::string Extension(const std::string& path) {
    std::size_t dot = path.rfind('.');
    std::size_t slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string e = path.substr(dot + 1);
    for (char& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return e;
}

std::string Directory(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

void SetName(char (&field)[64], const char* name) { std::snprintf(field, sizeof field, "%s", name); }

template <typename T>
T* LastModel(CZelvansWorld* world) {
    return world->numModels ? static_cast<T*>(world->models[world->numModels - 1]) : nullptr;
}

}  // namespace

struct Viewer::Fighter {
    CZelvansModelAnimated* model = nullptr;
    std::string name;
    std::uint8_t slots[kMoveCount] = {};
    float durations[kMoveCount] = {};
    int move = kIdle;
    bool blending = false;
    std::uint8_t blendFrom = 0;
    float freezeMs = 0;
    double blendStartMs = 0;
    double blendMs = 150;
    bool hitLanded = false;
    float health = 1.0f;
    float shownHealth = 1.0f;
    std::uint8_t handJoint = NO_INDEX;
    std::uint8_t footJoint = NO_INDEX;

    CZelvansOBB* BoxOn(std::uint8_t joint) const {
        for (unsigned i = 0; i < MAX_OBBS; ++i)
            if (model->obbs[i] && model->obbs[i]->jointIndex == joint) return model->obbs[i];
        return nullptr;
    }
};

Viewer::Viewer(const Options& options, RendererPlugin& renderer)
    : options_(options),
      renderer_(renderer),
      gameFlags_(RF_GAME | RF_TEXTURES | RF_PARTICLES),
      editorFlags_(RF_TEXTURES | RF_GRID | RF_AXES | RF_SKELETON) {}

Viewer::~Viewer() {
    for (Fighter* f : fighters_) delete f;
}

std::string Viewer::Asset(const std::string& name) const {
    return (options_.assets.empty() ? std::string(ZELVANS_ASSET_DIR) : options_.assets) + "/" + name;
}

bool Viewer::Build(std::string& error) {
    // Check every file the user named before anything is built, so a typo
    // gives one clear line rather than a half-filled scene.
    for (const std::string* f : {&options_.model, &options_.bvh, &options_.anim, &options_.lights, &options_.particles})
        if (!f->empty() && !Readable(*f, error)) return false;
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
    stageScale_ = std::max(1.0f, sceneSize_ / kFighterHeight);
    if (!BuildStage(error)) return false;
    if (!options_.Custom() && !BuildDemo(error)) return false;

    // Cameras: one of each kind.
    const unsigned kinds[4] = {CAMERA_AUTO_TRACKBALL, CAMERA_TRACKBALL, CAMERA_FREE, CAMERA_ORTHO};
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
    if (world_->AddWater(cols, rows, spacing, 0.02f, 0.6f * k, Asset("water_env.bmp").c_str()) != 0) {
        error = "cannot add the water";
        return false;
    }
    CZelvansModelDynamic* dyn = nullptr;
    if (world_->GetModel("Default Water", &dyn) == 0) {
        // The renderer centres the grid on the origin; shift it so it starts at the shore.
        auto* water = static_cast<CZelvansWater*>(dyn);
        const float shift = kShoreZ * k + 0.5f * cols * spacing;
        for (unsigned r = 0; r < water->rows; ++r)
            for (unsigned c = 0; c < water->cols; ++c) water->Cell(r, c).location[2] += shift;
    }
    if (world_->AddFlatGround(200.0f * k, 200.0f * k, 20, Asset("ground.bmp").c_str()) != 0) {
        error = "cannot add the ground";
        return false;
    }
    auto* ground = LastModel<CZelvansModelStatic>(world_);
    for (unsigned i = 0; ground && i < ground->numVertices; ++i) ground->vertices[i].location[2] -= (200.0f - kShoreZ) * k;
    return AddLights(error);
}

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

bool Viewer::AddFighter(const std::string& file, const char* name, float x, float heading, std::string& error) {
    if (world_->AddMilkShapeModel(file.c_str(), kFighterHeight) != 0) {
        error = file + ": not a MilkShape 3D version 4 file";
        return false;
    }
    auto* f = new Fighter;
    fighters_.push_back(f);
    f->model = LastModel<CZelvansModelAnimated>(world_);
    if (!f->model) {
        error = file + ": the import made no model";
        return false;
    }
    f->name = name;
    SetName(f->model->name, name);
    FixTexturePaths(f->model, file);
    f->model->position.location = Vector(x, 0, 0, 0);
    f->model->position.orientation = Vector(0, heading, 0, 0);
    for (int m = 0; m < kMoveCount; ++m) {
        const std::string path = Asset(kMoveFiles[m]);
        CZelvansAnimationData* anim = nullptr;
        if (f->model->LoadAnimationFromFile(path.c_str(), 0, &anim) != 0 || !anim) {
            error = path + ": not a valid animation file (.zva)";
            return false;
        }
        f->slots[m] = anim->index;
        f->durations[m] = anim->duration;
    }
    f->handJoint = f->model->FindJoint("r_hand");
    f->footJoint = f->model->FindJoint("r_foot");
    const std::uint8_t spine = f->model->FindJoint("spine");
    const std::uint8_t head = f->model->FindJoint("head");
    const std::uint8_t hips = f->model->FindJoint("hips");
    if (f->handJoint == NO_INDEX || f->footJoint == NO_INDEX || spine == NO_INDEX || head == NO_INDEX ||
        hips == NO_INDEX) {
        error = file + ": the fighter's skeleton lacks hips, spine, head, r_hand or r_foot";
        return false;
    }
    // Hurt boxes take hits; the fist and foot boxes deliver them and are never
    // reported as hit themselves.
    const float s = kFighterHeight / 176.0f;
    auto box = [&](std::uint8_t joint, float w, float h, float d, bool attack, float ty, float tz) {
        f->model->AddOBB(joint, joint, w * s, h * s, d * s, attack);
        Vector t(0, ty * s, tz * s, 0), r(0, 0, 0, 0);
        f->model->AdjustOBBTranslationRotation(joint, joint, t, r);
    };
    box(spine, 42, 47, 24, false, -2, 0);
    box(head, 20, 24, 22, false, 0, 0);
    box(hips, 34, 24, 26, false, -16, 0);
    box(f->handJoint, 10, 14, 10, true, -13, 0);
    box(f->footJoint, 10, 10, 24, true, -8.5f, 6);
    f->model->LoadFrame(f->model->animations[f->slots[kIdle]], 0);
    return true;
}

bool Viewer::BuildDemo(std::string& error) {
    if (!AddFighter(Asset("fighter.ms3d"), "Blue", -kFighterDistance / 2, 90.0f, error)) return false;
    if (!AddFighter(Asset("opponent.ms3d"), "Red", kFighterDistance / 2, -90.0f, error)) return false;
    if (world_->Add3DSModel(Asset("lantern.3ds").c_str(), 13.0f) == 0) {
        if (auto* lantern = LastModel<CZelvansModelAnimated>(world_)) {
            SetName(lantern->name, "lantern");
            lantern->position.location = Vector(11.0f, 0, -9.0f, 0);
        }
    }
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
    sparks_->AddMaterial(Asset("spark.bmp").c_str());
    world_->Compile();
    return true;
}

bool Viewer::BuildCustom(std::string& error) {
    const std::string& file = options_.model;
    if (!file.empty()) {
        const std::string ext = Extension(file);
        unsigned long r;
        if (ext == "zvm") {
            CZelvansModel* model = nullptr;
            r = world_->LoadModel(file.c_str(), &model, 0);
            if (r != 0) error = file + ": not a valid model file (.zvm)";
        } else if (ext == "ms3d") {
            r = world_->AddMilkShapeModel(file.c_str(), kFighterHeight);
            if (r != 0) error = file + ": not a MilkShape 3D version 4 file";
        } else if (ext == "3ds") {
            r = world_->Add3DSModel(file.c_str(), 0.0f);
            if (r != 0) error = file + ": not a readable 3D Studio file";
        } else {
            error = file + ": unknown model kind (expected .zvm, .ms3d or .3ds)";
            return false;
        }
        if (r != 0) return false;
        custom_ = LastModel<CZelvansModelAnimated>(world_);
        if (!custom_ || custom_->kind != MODEL_KIND_ANIMATED) {
            error = file + ": the model file holds no animated model";
            return false;
        }
        SetName(custom_->name, "model");
        FixTexturePaths(custom_, file);
    }
    if (!options_.bvh.empty()) {
        const std::uint8_t before = custom_ ? custom_->numAnimations : 0;
        if (world_->AddSkeletonAnimation(options_.bvh.c_str(), 0xF0000000u, custom_ ? "model" : nullptr, 1) != 0) {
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
        for (unsigned s = 0; s < MAX_ANIMATIONS; ++s) {
            CZelvansAnimationData* a = custom_->animations[s];
            if (a && a->HasFrameArrays() && a->numFrames >= 1) customFrames_ = a;
        }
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
    if (custom_->numVertices > 0 && b.max.x >= b.min.x) {
        lo = b.min.y;
        hi = b.max.y;
        extent = std::max({std::fabs(b.min.x), std::fabs(b.max.x), std::fabs(b.min.z), std::fabs(b.max.z),
                           hi - lo});
    } else if (customFrames_) {
        world_->LoadKeyFrame(customFrames_, 0);
        for (unsigned j = 0; j < custom_->numJoints; ++j) {
            const float* m = custom_->joints[j]->finalMatrix.m;
            lo = std::min(lo, m[13]);
            hi = std::max(hi, m[13]);
            extent = std::max({extent, std::fabs(m[12]), std::fabs(m[14]), std::fabs(m[13])});
        }
    }
    if (hi >= lo && extent > 0) {
        sceneSize_ = extent;
        sceneCentreY_ = 0.5f * (lo + hi);
    }
    if (sparks_) sparks_->position.location = Vector(sceneSize_ * 0.6f, sceneCentreY_, 0, 0);
    return true;
}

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
    // The title flashes low over the floor, where additive blending still shows it.
    const float cy = h * 0.22f;
    const float start[4] = {half - 70, cy - 18, half + 70, cy + 18};
    const float end[4] = {half - 150, cy - 38, half + 150, cy + 38};
    std::memcpy(hitTitle_->startRect, start, sizeof start);
    std::memcpy(hitTitle_->endRect, end, sizeof end);
    hitTitle_->flags &= ~TWOD_FIXED_RECT;
}

bool Viewer::StartRenderer(int width, int height, std::string& error) {
    if (renderer_.Startup(world_) != 0) {
        error = "the renderer plug-in could not start";
        return false;
    }
    renderer_.RenderInit();
    renderer_.Create(ZELVANER_CREATE_LISTS, nullptr, 0);
    std::string dir = Asset("");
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
    if (!fontOk_) std::fprintf(stderr, "zelvans-view: no font for the overlay text; continuing without text\n");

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
    trackball->panY = sceneCentreY_ / trackball->panScale;
    auto* freeCam = static_cast<CZelvansFreeCamera*>(cameras_[kFree]);
    freeCam->position->SetLocation(0.0f, sceneCentreY_ + 1.0f, sceneSize_ * 2.0f);
    Resize(width, height);
    if (options_.camera != '1') SelectCamera(options_.camera);
    return true;
}

void Viewer::Start() {
    world_->StartAllAnimation(MODEL_KIND_ANIMATED | MODEL_KIND_DYNAMIC);
    // Starting the world shows every 2D object; the title waits for a hit.
    if (hitTitle_) hitTitle_->Hide();
}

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
    for (float v : {b.min.x, b.min.y, b.min.z, b.max.x, b.max.y, b.max.z}) extent = std::max(extent, std::fabs(v));
    extent = std::max(extent, 100.0f);
    cameras_[kOrtho]->zoom = std::min(1.8f, sceneSize_ * 1.2f / (extent * 0.5263158f));
    renderer_.Resize(camera_, 0, ZELVANER_RESIZE_OVERLAY);
    LayoutOverlay();
}

unsigned Viewer::Flags() const { return view_ >= 2 || (options_.Custom() && custom_ && custom_->numVertices == 0) ? editorFlags_ : gameFlags_; }

std::string Viewer::CameraName() const {
    if (camera_ == cameras_[kAuto]) return "auto-trackball";
    if (camera_ == cameras_[kTrackball]) return "trackball";
    if (camera_ == cameras_[kFree]) return "free";
    return std::string("orthographic ") + kViewNames[view_];
}

bool Viewer::FreeCameraActive() const { return camera_ == cameras_[kFree]; }

void Viewer::SelectCamera(int key) {
    view_ = 0;
    if (key == '1' || key == '0') camera_ = cameras_[kAuto];
    else if (key == '8') camera_ = cameras_[kTrackball];
    else if (key == '9') camera_ = cameras_[kFree];
    else {
        camera_ = cameras_[kOrtho];
        view_ = static_cast<unsigned>(key - '0');
    }
    if (camera_ == cameras_[kFree]) {
        // The free camera reads the cursor against its grab point: start there.
        zelvans::platform::SetHostCursor(static_cast<int>(camera_->mouseX), static_cast<int>(camera_->mouseY));
    }
    renderer_.Resize(camera_, 0, ZELVANER_RESIZE_OVERLAY);
    std::printf("camera: %s\n", CameraName().c_str());
    std::fflush(stdout);
}

bool Viewer::OnKey(int key) {
    if (key >= '0' && key <= '9') {
        SelectCamera(key);
        return true;
    }
    unsigned bit = 0;
    const char* what = "";
    switch (key) {
        case 'l': bit = RF_WIREFRAME; what = "wireframe"; break;
        case 'f': bit = RF_FLAT; what = "flat shading"; break;
        case 't': bit = RF_TEXTURES; what = "textures"; break;
        case 'm': bit = RF_MIRROR; what = "mirror"; break;
        case 'p': bit = RF_PARTICLES; what = "particles"; break;
        default: return false;
    }
    gameFlags_ ^= bit;
    if (bit != RF_MIRROR && bit != RF_PARTICLES) editorFlags_ ^= bit;
    std::printf("%s: %s\n", what, (gameFlags_ & bit) ? "on" : "off");
    std::fflush(stdout);
    return true;
}

void Viewer::OnMouseDown(int x, int y, int button) {
    if (camera_ != cameras_[kFree]) camera_->MouseGrab(static_cast<unsigned>(x), static_cast<unsigned>(y));
    (void)button;
}

void Viewer::OnMouseDrag(int x, int y, int buttons) {
    if (camera_ == cameras_[kFree] || camera_ == cameras_[kAuto]) return;
    // Left button rotates, right button pans.
    if (buttons & 1) camera_->Rotate(static_cast<float>(x), static_cast<float>(y));
    else if (buttons & 4) camera_->Pan(static_cast<unsigned>(x), static_cast<unsigned>(y));
}

void Viewer::OnWheel(float amount) {
    // Wheel up brings the scene closer.
    camera_->Zoom(-0.1f * amount);
    if (camera_ == cameras_[kOrtho]) renderer_.Resize(camera_, 0, ZELVANER_RESIZE_OVERLAY);
}

void Viewer::OnMouseMotion(int dx, int dy) {
    if (camera_ != cameras_[kFree]) return;
    // The free camera measures the cursor against its grab point each frame.
    auto* freeCam = static_cast<CZelvansFreeCamera*>(camera_);
    zelvans::platform::SetHostCursor(static_cast<int>(freeCam->mouseX) + dx, static_cast<int>(freeCam->mouseY) + dy);
}

void Viewer::UpdateCamera(double nowMs) {
    auto* autoCam = static_cast<CZelvansAutoTrackballCamera*>(cameras_[kAuto]);
    autoCam->eye = Vector(0, sceneCentreY_ + 3.0f, sceneSize_ * 2.0f, 0);
    autoCam->center = Vector(0, sceneCentreY_, 0, 0);
    autoCam->up = Vector(0, 1, 0, 0);
    autoCam->horizontalAngle = static_cast<float>(std::fmod(20.0 + nowMs * 0.012, 360.0));
    if (sparks_) sparks_->position.orientation.y = camera_ == cameras_[kAuto] ? autoCam->horizontalAngle : 0.0f;
}

void Viewer::Play(Fighter& f, int move, double nowMs) {
    CZelvansModelAnimated* m = f.model;
    const std::uint8_t from = m->currentAnimation;
    f.blending = from < MAX_ANIMATIONS && m->animations[from] && from != f.slots[move];
    if (f.blending) {
        f.blendFrom = from;
        f.freezeMs = std::min(static_cast<float>(m->GetTickCount()), m->animations[from]->duration);
        f.blendStartMs = nowMs;
        f.blendMs = move == kHit ? 60.0 : 150.0;
    }
    m->LoadFrame(m->animations[f.slots[move]], 0);
    m->RestartAnimation(1);
    f.move = move;
    f.hitLanded = false;
}

void Viewer::Choreograph(double nowMs) {
    for (Fighter* f : fighters_)
        if (f->move != kIdle && f->model->GetTickCount() >= f->durations[f->move] - 20.0f) Play(*f, kIdle, nowMs);
    if (fighters_.size() < 2 || nowMs < nextAttackMs_) return;
    if (fighters_[0]->move != kIdle || fighters_[1]->move != kIdle) return;
    // Blue punches, Red kicks, Blue kicks, Red punches, and again.
    Fighter& attacker = *fighters_[attackCount_ % 2];
    const int move = ((attackCount_ + attackCount_ / 2) % 2) ? kKick : kPunch;
    Play(attacker, move, nowMs);
    ++attackCount_;
    nextAttackMs_ = nowMs + attacker.durations[move] + 650.0;
}

void Viewer::TestHits(double nowMs) {
    for (std::size_t i = 0; i < fighters_.size() && fighters_.size() == 2; ++i) {
        Fighter& a = *fighters_[i];
        Fighter& d = *fighters_[1 - i];
        if ((a.move != kPunch && a.move != kKick) || a.hitLanded) continue;
        CZelvansOBB* weapon = a.BoxOn(a.move == kPunch ? a.handJoint : a.footJoint);
        Vector point;
        if (!weapon || !d.model->CheckCollsion(weapon, &point)) continue;
        a.hitLanded = true;
        d.health -= a.move == kPunch ? 0.12f : 0.18f;
        if (d.health <= 0.01f) d.health = 1.0f;  // a new round
        const float p[3] = {point.x, point.y, point.z};
        ShowHit(d, p, nowMs);
        std::printf("hit: %s %s %s at %.0f ms\n", a.name.c_str(), a.move == kPunch ? "punches" : "kicks",
                    d.name.c_str(), nowMs);
        std::fflush(stdout);
        Play(d, kHit, nowMs);
    }
}

void Viewer::ShowHit(Fighter& defender, const float point[3], double nowMs) {
    (void)defender;
    (void)nowMs;
    ++hits_;
    if (sparks_) {
        // Sparks from an earlier burst (or simulated while hidden) go first.
        for (auto& particle : sparks_->particles) particle.Init(sparks_);
        sparks_->emitRemainder = 0;
        sparks_->position.location = Vector(point[0], point[1], point[2], 0);
        sparks_->Show(250.0f);
    }
    if (hitTitle_) hitTitle_->Start();
}

void Viewer::UpdateOverlay(double nowMs) {
    (void)nowMs;
    for (std::size_t i = 0; i < fighters_.size() && i < 2 && bars_[i]; ++i) {
        Fighter& f = *fighters_[i];
        // The bar follows the health quickly but visibly.
        f.shownHealth += (f.health - f.shownHealth) * 0.15f;
        if (std::fabs(f.shownHealth - f.health) < 0.002f) f.shownHealth = f.health;
        CZelvans2DObject* bar = bars_[i];
        const float full = frames_[i]->rect[2] - frames_[i]->rect[0];
        if (i == 0) bar->rect[2] = frames_[i]->rect[0] + full * f.shownHealth;
        else bar->rect[0] = frames_[i]->rect[2] - full * f.shownHealth;
    }
}

void Viewer::DrawText(double nowMs) {
    (void)nowMs;
    if (!fontOk_) return;
    char line[160];
    float white[3] = {1, 1, 1}, grey[3] = {0.85f, 0.85f, 0.9f};
    std::snprintf(line, sizeof line, "%.1f fps   camera: %s", fps_, CameraName().c_str());
    renderer_.Print(font_, 10, 10, white, line);
    if (fighters_.size() == 2) {
        // Names under the bars, with a dark shadow so they read against the sky.
        float shadow[3] = {0.05f, 0.05f, 0.1f};
        float blue[3] = {0.75f, 0.88f, 1.0f}, red[3] = {1.0f, 0.8f, 0.75f};
        char blueName[] = "BLUE", redName[] = "RED";
        renderer_.Print(font_, 23, height_ - 73, shadow, blueName);
        renderer_.Print(font_, 22, height_ - 72, blue, blueName);
        renderer_.Print(font_, width_ - 61, height_ - 73, shadow, redName);
        renderer_.Print(font_, width_ - 62, height_ - 72, red, redName);
    }
    char help[] = "1 auto  2-7 views  8 trackball  9 free   L F T M P flags";
    renderer_.Print(font_, 10, 30, grey, help);
}

void Viewer::Frame(double nowMs) {
    if (lastFrameMs_ >= 0 && nowMs > lastFrameMs_) {
        const double instant = 1000.0 / (nowMs - lastFrameMs_);
        fps_ = fps_ <= 0 ? instant : fps_ * 0.9 + instant * 0.1;
    }
    lastFrameMs_ = nowMs;

    Choreograph(nowMs);
    world_->AdvanceAllAnimation(MODEL_KIND_ANIMATED | MODEL_KIND_DYNAMIC);
    for (Fighter* f : fighters_) {
        if (!f->blending) continue;
        const double w = (nowMs - f->blendStartMs) / f->blendMs;
        if (w >= 1.0) {
            f->blending = false;
            continue;
        }
        // The move being left holds its last pose while the new one fades in.
        const float now = static_cast<float>(f->model->GetTickCount());
        f->model->BlendAnimation(f->blendFrom, f->slots[f->move], 1.0f, 1.0f,
                                 static_cast<float>(std::max(w, 0.01)), f->freezeMs - now);
    }
    TestHits(nowMs);
    if (customFrames_) {
        const float frameMs = customFrames_->duration / customFrames_->numFrames;
        const unsigned frames = static_cast<unsigned>(customFrames_->numFrames);
        const unsigned frame = frameMs > 0 ? static_cast<unsigned>(nowMs / frameMs) % frames : 0;
        world_->LoadKeyFrame(customFrames_, frame);
    }
    UpdateOverlay(nowMs);
    UpdateCamera(nowMs);
    renderer_.Render(camera_, view_, Flags());
    DrawText(nowMs);
    // Game frames leave the clear colour black; below the far shore the
    // horizon's haze looks better than black.
    float haze[4] = {0.78f, 0.88f, 0.96f, 0.0f};
    if (Flags() & RF_GAME) renderer_.Set(ZELVANER_SET_CLEAR_COLOR, haze);
}
