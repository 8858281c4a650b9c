// The host's scene: fills the world (the demo or the user's files), starts
// the renderer, and runs one frame at a time: the fighters' choreography,
// hit tests, effects, the camera and the overlay text.
#pragma once

#include <string>
#include <vector>

#include <cstdint>
#include <memory>

#include <zelvans/netplay.h>

#include "fight.h"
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
    // The fight: the live players' held directions (MOVE_INPUT_* bits, screen
    // relative) and buttons, read every step.
    void SetLiveInput(int player, std::uint8_t directions, std::uint8_t buttons);
    // A button pressed since the last step, even if already let go.
    void TapButtons(int player, std::uint8_t buttons);
    bool Fighting() const { return fighters_.size() == 2; }
    // Frames an input script needs: its last frame and two seconds; 0 without one.
    std::uint32_t ScriptFrames() const;
    // "hash: " and the match state's 16 hex digits, as zvtool play ends.
    void PrintHash() const;
    // Online play and replays (viewer_netplay.cpp): whether this run is one,
    // whether it has ended (its session or its replay), and the exit status
    // it asks for (1 when the session ended badly).
    bool Online() const { return net_ != nullptr; }
    bool OnlineDone() const;
    int OnlineStatus() const;
    // The player closed the window mid-session: tell the other side at once
    // and write the replay of the confirmed frames if --record asks.
    void QuitOnline(double nowMs);

private:
    struct Fighter;
    struct OnlineRun;
    // Deletes it where its type is complete (viewer_netplay.cpp).
    struct OnlineRunDeleter {
        void operator()(OnlineRun* run) const;
    };

    bool StartOnline(const Fight::Player players[2], std::string& error);
    void StepOnline(double nowMs);
    ZelvansMoveInput LocalOnlineInput();
    void ShowOnlineEvent(const ZelvansNetplayEvent& e, double nowMs);
    void DrawOnline();

    bool BuildStage(std::string& error);
    bool BuildDemo(std::string& error);
    bool BuildCustom(std::string& error);
    bool AddLights(std::string& error);
    bool MeasureFighter(std::string& error);
    bool AddFighter(const std::string& file, const char* name, std::string& error);
    bool StartFight(std::string& error);
    void StepFight(double nowMs);
    void TrackAdvantage();
    void PoseRoundEnd();
    void MarkActiveBoxes();
    void AddOverlay();
    void LayoutOverlay();
    void FixTexturePaths(CZelvansModelAnimated* model, const std::string& modelFile);
    void SelectCamera(int key);
    void UpdateCamera(double nowMs);
    // Sparks at the point, and on a hit the title flashes on the attacker's side.
    void PlaceHitTitle(int attacker);
    void ShowHit(bool hit, const float point[3], int attacker);
    void UpdateOverlay(double nowMs);
    void Print(int x, int y, const float rgb[3], const std::string& text);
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
    // The fight.
    Fight fight_;
    std::unique_ptr<ComputerPlayer> computer_;
    std::vector<movetext::ScriptLine> script_;
    std::unique_ptr<movetext::ScriptPlayer> scriptPlayer_;
    bool scriptHasP2_ = false;
    std::uint8_t liveDirections_[2] = {0, 0}, liveButtons_[2] = {0, 0}, previousButtons_[2] = {0, 0},
                 taps_[2] = {0, 0};
    double nextStepMs_ = 0;
    std::uint32_t koFrame_ = 0;  // 0: the round is on
    int roundWinner_ = 0;        // 0, 1 or MOVE_DRAW
    bool timeOver_ = false;
    float fighterHeight_ = 18.0f;
    bool training_ = false;
    std::uint32_t contactFrame_ = 0, freeAt_[2] = {0, 0};
    int attacker_ = 0, advantage_ = 0;
    bool hasAdvantage_ = false;
    std::uint8_t lastDirections_ = 0;
    std::vector<std::string> history_;
    // The last command that a motion fired, per player ("236+LP"), with its frame.
    std::string lastMotion_[2];
    std::uint32_t lastMotionFrame_[2] = {0, 0};
    // The last throw or throw escape, shown for a second: its frame (0 none),
    // the player who threw or escaped (MOVE_DRAW: both threw), and which.
    std::uint32_t throwFrame_ = 0;
    std::uint8_t throwPlayer_ = 0;
    bool throwEscaped_ = false;
    unsigned font_ = 0;
    unsigned titleFont_ = 0;
    bool fontOk_ = false;
    int width_ = 0, height_ = 0;
    double lastFrameMs_ = -1;
    double fps_ = 0;
    int hits_ = 0;
    // Custom mode: a model playing a frame-array (BVH) animation.
    CZelvansModelAnimated* custom_ = nullptr;
    CZelvansAnimationData* customFrames_ = nullptr;
    float sceneSize_ = 18.0f;
    float sceneCentreY_ = 8.0f;
    float stageScale_ = 1.0f;  // the stage grows with a large user model
    std::unique_ptr<OnlineRun, OnlineRunDeleter> net_;
};
