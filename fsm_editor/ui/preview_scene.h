// What the preview shows, without OpenGL: the character model in the
// engine's world, the document compiled against it as the runtime compiles
// it, and the model posed at a frame of a move as the match poses it, with
// the boxes the runtime tests (the attacking ones marked on live frames).
// The preview's GL widget only draws this scene; tests read its joints.
#pragma once

#include <zelvans/moves.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include <QString>

class CZelvansCamera;
class CZelvansModelAnimated;
class CZelvansWorld;

namespace movegraph {

class PreviewScene {
public:
    PreviewScene();
    ~PreviewScene();
    PreviewScene(const PreviewScene&) = delete;
    PreviewScene& operator=(const PreviewScene&) = delete;

    // Imports the model file (.ms3d, .zvm, .3ds) in place of the one shown;
    // posing gives it the boxes a match gives a fighter. False with the
    // reason; the scene then has no model.
    bool loadModel(const QString& file, QString* reason);
    bool hasModel() const { return model_ != nullptr; }
    QString modelFile() const { return modelFile_; }

    // Compiles the graph's text against the model, its animations read from
    // `folder`. False with the first problems; nothing can be posed then.
    bool compile(const std::string& fsmText, const QString& folder, QString* reason);
    bool compiled() const { return compiled_; }
    const CZelvansMoveGraph& graph() const { return graph_; }
    // The compiled move of a state name, or -1.
    int moveNamed(const QString& name) const;

    // Poses the model at `frame` of `move` (frame 0 is the move's first, as
    // the runtime counts) and notes whether the move's attacking boxes are
    // live there. False when nothing could be posed.
    bool pose(int move, int frame);
    // The attack can touch on the posed frame (an attack's active phase).
    bool live() const { return live_; }
    // Marks the attacking boxes for the renderer, which clears the marks as
    // it draws: call before every frame drawn.
    void markLiveBoxes();

    CZelvansWorld* world() const { return world_; }
    CZelvansCamera* camera() const { return camera_; }
    CZelvansModelAnimated* model() const { return model_; }
    // The folder the model's textures are looked for in.
    QString textureFolder() const;
    // Counts model loads: the renderer reloads textures when it changes.
    int generation() const { return generation_; }
    // Points the camera at the model, the view being width x height pixels.
    void frameCamera(float width, float height);

private:
    void dropModel();
    // Takes the animations the last compile loaded back out of the model, so
    // compiling again does not fill its slots.
    void dropCompiledAnimations();

    CZelvansWorld* world_ = nullptr;
    CZelvansCamera* camera_ = nullptr;
    CZelvansModelAnimated* model_ = nullptr;
    std::string modelName_;
    QString modelFile_;
    std::array<bool, 256> ownAnimation_{};  // slots the model file itself filled
    bool ownBoxes_ = false;                 // the model file has boxes of its own
    CZelvansMoveGraph graph_;
    bool compiled_ = false;
    int move_ = -1;
    bool live_ = false;
    int generation_ = 0;
};

}  // namespace movegraph
