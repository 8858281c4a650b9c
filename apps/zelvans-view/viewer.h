// The host's scene: fills the world (the demo or the user's files), starts
// the renderer, and runs one frame at a time: the fighters' choreography,
// hit tests, effects, the camera and the overlay text.
#pragma once

#include <string>
#include <vector>

#include "options.h"
#include "renderer_plugin.h"

class CZelvansWorld;
class CZelvansCamera;
class CZelvansModelAnimated;
class CZelvansAnimationData;
class CZelvansParticleSystem;
class CZelvans2DObject;

class Viewer {
public:
    Viewer(const Options& options, RendererPlugin& renderer);
    ~Viewer();
    Viewer(const Viewer&) = delete;
    Viewer& operator=(const Viewer&) = delete;

    // Step 1 of a run: creates the world and fills it. On failure `error`
    // names the file and the reason.
    bool Build(std::string& error);
    // Step 2, with the OpenGL context current.
    bool StartRenderer(int width, int height, std::string& error);
    // Step 3.
    void Start();
    // Step 4: advances and draws one frame at host time `nowMs`.
    void Frame(double nowMs);
    // Step 5.
    void Stop();

    void Resize(int width, int height);

    // Keys (SDL key codes of the number and letter keys are their ASCII
    // values); returns false for keys the viewer does not use.
    bool OnKey(int key);
    void OnMouseDown(int x, int y, int button);
    void OnMouseDrag(int x, int y, int buttons);
    void OnWheel(float amount);
    // Free camera: mouse motion since the last frame.
    void OnMouseMotion(int dx, int dy);
    bool FreeCameraActive() const;

    unsigned Flags() const;
    std::string CameraName() const;
    int Hits() const { return hits_; }

private:
    struct Fighter;

    bool BuildStage(std::string& error);
    bool BuildDemo(std::string& error);
    bool BuildCustom(std::string& error);
    bool AddLights(std::string& error);
    bool AddFighter(const std::string& file, const char* name, float x, float heading, std::string& error);
    void AddOverlay();
    void LayoutOverlay();
    void FixTexturePaths(CZelvansModelAnimated* model, const std::string& modelFile);
    void SelectCamera(int key);
    void UpdateCamera(double nowMs);
    void Choreograph(double nowMs);
    void Play(Fighter& f, int move, double nowMs);
    void TestHits(double nowMs);
    void ShowHit(Fighter& defender, const float point[3], double nowMs);
    void UpdateOverlay(double nowMs);
    void DrawText(double nowMs);
    float SceneSize() const;
    std::string Asset(const std::string& name) const;

    const Options& options_;
    RendererPlugin& renderer_;
    CZelvansWorld* world_ = nullptr;
    std::vector<Fighter*> fighters_;
    CZelvansCamera* cameras_[4] = {};  // auto-trackball, trackball, free, orthographic
    CZelvansCamera* camera_ = nullptr;
    unsigned view_ = 0;
    unsigned gameFlags_;
    unsigned editorFlags_;
    CZelvansParticleSystem* sparks_ = nullptr;
    CZelvans2DObject* panels_[2] = {};
    CZelvans2DObject* bars_[2] = {};
    CZelvans2DObject* frames_[2] = {};
    CZelvans2DObject* hitTitle_ = nullptr;
    unsigned font_ = 0;
    bool fontOk_ = false;
    int width_ = 0, height_ = 0;
    double lastFrameMs_ = -1;
    double fps_ = 0;
    double nextAttackMs_ = 700;
    int attackCount_ = 0;
    int hits_ = 0;
    // Custom mode: a model playing a frame-array (BVH) animation.
    CZelvansModelAnimated* custom_ = nullptr;
    CZelvansAnimationData* customFrames_ = nullptr;
    float sceneSize_ = 18.0f;
    float sceneCentreY_ = 8.0f;
    float stageScale_ = 1.0f;  // the stage grows with a large user model
};
