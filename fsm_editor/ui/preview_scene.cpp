#include "ui/preview_scene.h"

#include <zelvans/animation.h>
#include <zelvans/camera.h>
#include <zelvans/file_import.h>
#include <zelvans/light.h>
#include <zelvans/model.h>
#include <zelvans/obb.h>
#include <zelvans/world.h>

#include <QDir>
#include <QFileInfo>

namespace movegraph {

namespace {

constexpr unsigned kShownProblems = 3;
// P1's heading in the fight: facing +x, seen from the side.
constexpr float kFacingRightDegrees = 90.0f;

// The engine keeps one current world; every preview shares it and keeps to
// its own model and camera in it. It goes when the program ends.
struct SharedWorld {
    CZelvansWorld* world = nullptr;
    ~SharedWorld() {
        if (world) ZelvansShutdown();
    }
};

CZelvansWorld* World() {
    static SharedWorld shared;
    if (shared.world == nullptr && ZelvansStartup(&shared.world) == 0 && shared.world) {
        // A light above and in front of the fighter, as the fight's key light.
        if (shared.world->AddLight(LIGHT_DIRECTIONAL, "previewKey") == 0 && shared.world->numLights > 0) {
            CZelvansLight* light = shared.world->lights[shared.world->numLights - 1];
            light->ambient = Vector(0.35f, 0.35f, 0.4f, 1.0f);
            light->diffuse = Vector(0.95f, 0.9f, 0.8f, 1.0f);
            light->lightPosition = Vector(0.4f, 1.0f, 0.7f, 0.0f);
        }
    }
    return shared.world;
}

int NextModelNumber() {
    static int number = 0;
    return ++number;
}

}  // namespace

PreviewScene::PreviewScene() : world_(World()) {
    if (world_ && world_->AddCamera(CAMERA_AUTO_TRACKBALL, &camera_) != 0) camera_ = nullptr;
}

PreviewScene::~PreviewScene() {
    dropModel();
    if (world_ && camera_) world_->RemoveCamera(camera_);
}

void PreviewScene::dropModel() {
    if (world_ && model_) world_->DeleteModel(modelName_.c_str());
    model_ = nullptr;
    compiled_ = false;
    move_ = -1;
    live_ = false;
    modelFile_.clear();
}

bool PreviewScene::loadModel(const QString& file, QString* reason) {
    dropModel();
    ++generation_;
    if (!world_) {
        if (reason) *reason = QStringLiteral("the engine's world could not be created");
        return false;
    }
    CZelvansModelAnimated* model = nullptr;
    const char* why = "";
    const QByteArray path = QDir::toNativeSeparators(file).toLocal8Bit();
    if (ZelvansImportFile(world_, path.constData(), 0.0f, &model, &why) != 0 || model == nullptr) {
        if (reason) *reason = QString("%1: %2").arg(QDir::toNativeSeparators(file), QString::fromUtf8(why));
        return false;
    }
    // Its own name, so the preview's model is not another's of the same file.
    modelName_ = "preview" + std::to_string(NextModelNumber());
    std::snprintf(model->name, sizeof model->name, "%s", modelName_.c_str());
    // Texture names in model files are relative to the model's folder.
    for (unsigned m = 0; m < model->numMaterials; ++m) {
        char* texture = model->materials[m].textureFile;
        if (!texture[0] || QFileInfo(QString::fromLocal8Bit(texture)).isAbsolute()) continue;
        const QString full = QFileInfo(file).absoluteDir().filePath(QString::fromLocal8Bit(texture));
        std::snprintf(texture, sizeof model->materials[m].textureFile, "%s",
                      QDir::toNativeSeparators(full).toLocal8Bit().constData());
    }
    for (unsigned s = 0; s < MAX_ANIMATIONS; ++s) ownAnimation_[s] = model->animations[s] != nullptr;
    ownBoxes_ = model->numOBBs != 0;
    model->position.location = Vector(0.0f, 0.0f, 0.0f, 0.0f);
    model->position.orientation = Vector(0.0f, kFacingRightDegrees, 0.0f, 0.0f);
    model_ = model;
    modelFile_ = QFileInfo(file).absoluteFilePath();
    return true;
}

void PreviewScene::dropCompiledAnimations() {
    if (!model_) return;
    static const char* const kDropped = "\x7fpreview-dropped";
    for (unsigned s = 0; s < MAX_ANIMATIONS; ++s) {
        if (ownAnimation_[s] || model_->animations[s] == nullptr) continue;
        model_->animations[s]->SetName(kDropped);
        model_->RemoveAnimation(kDropped);
    }
    if (model_->currentAnimation != 255 && model_->animations[model_->currentAnimation] == nullptr)
        model_->currentAnimation = 255;
}

bool PreviewScene::compile(const std::string& fsmText, const QString& folder, QString* reason) {
    compiled_ = false;
    move_ = -1;
    live_ = false;
    if (!model_) {
        if (reason) *reason = QStringLiteral("no model");
        return false;
    }
    dropCompiledAnimations();
    // The boxes come from the graph (posing sets them up again): a model
    // whose file has none keeps none of the last graph's, such as hurt boxes
    // since deleted.
    for (unsigned b = 0; !ownBoxes_ && b < MAX_OBBS; ++b)
        if (const CZelvansOBB* box = model_->obbs[b])
            model_->RemoveOBB(box->jointIndex, box->secondJointIndex);
    const QByteArray dir = QDir::toNativeSeparators(folder).toLocal8Bit();
    compiled_ = graph_.CompileText(fsmText.data(), fsmText.size(), dir.constData(), model_) == 0;
    if (!compiled_ && reason) {
        QStringList lines;
        for (unsigned i = 0; i < graph_.NumProblems() && i < kShownProblems; ++i)
            lines << QString::fromUtf8(graph_.Problem(i));
        *reason = lines.join("\n");
    }
    return compiled_;
}

int PreviewScene::moveNamed(const QString& name) const {
    if (!compiled_) return -1;
    const QByteArray wanted = name.toUtf8();
    ZelvansMoveInfo info{};
    for (unsigned m = 0; m < graph_.NumMoves(); ++m)
        if (graph_.GetMove(m, &info) && wanted == info.name) return int(m);
    return -1;
}

bool PreviewScene::pose(int move, int frame) {
    live_ = false;
    ZelvansMoveInfo info{};
    if (!compiled_ || move < 0 || !graph_.GetMove(unsigned(move), &info)) return false;
    if (graph_.PoseMove(unsigned(move), frame) != 0) return false;
    move_ = move;
    // Live as the match decides it: an attack that can connect, in its active phase.
    live_ = info.type == MOVE_TYPE_ATTACK && info.connects && frame >= info.startupFrames &&
            frame < info.startupFrames + info.activeFrames;
    markLiveBoxes();
    return true;
}

void PreviewScene::markLiveBoxes() {
    if (!model_ || move_ < 0) return;
    ZelvansMoveInfo info{};
    if (!graph_.GetMove(unsigned(move_), &info)) return;
    for (CZelvansOBB* box : model_->obbs) {
        if (!box) continue;
        // The boxes the match hits with: the authored hit boxes, else the
        // hurt boxes on the attack's hit joints.
        const bool hitBox = box->secondJointIndex == MOVE_HIT_BOX_KEY;
        bool attacking = info.numHitBoxes > 0 && hitBox;
        for (unsigned j = 0; info.numHitBoxes == 0 && !hitBox && j < info.numHitJoints; ++j)
            attacking |= box->jointIndex == info.hitJoints[j];
        box->collided = live_ && attacking ? 1 : 0;
    }
}

QString PreviewScene::textureFolder() const {
    return modelFile_.isEmpty() ? QString() : QFileInfo(modelFile_).absolutePath();
}

void PreviewScene::frameCamera(float width, float height) {
    if (!camera_) return;
    float tall = 1.0f;
    if (model_) {
        tall = model_->boundingBox.max.y - model_->boundingBox.min.y;
        if (!(tall > 0.0f)) tall = model_->height > 0.0f ? model_->height : 1.0f;
    }
    auto* camera = static_cast<CZelvansAutoTrackballCamera*>(camera_);
    camera->SetPerspective(45.0f, width, height, 0.05f * tall, 200.0f * tall);
    // From in front of the fighter and to its right, so the attacking limb
    // and its box stand clear of the body.
    camera->eye = Vector(tall * 1.8f, tall * 0.8f, -tall * 1.5f, 0.0f);
    camera->center = Vector(0.0f, tall * 0.5f, 0.0f, 0.0f);
    camera->up = Vector(0.0f, 1.0f, 0.0f, 0.0f);
}

}  // namespace movegraph
