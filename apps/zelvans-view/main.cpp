// zelvans-view: the sample host. Loads the ZelvanerGL plug-in, fills a world
// (the bundled demo, or the files named on the command line), and draws it in
// a window or, with --headless, into PNG frames.
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include <SDL.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <zelvans/platform.h>
#include <zelvans/world.h>

#include "gl_surface.h"
#include "host_platform.h"
#include "input_map.h"
#include "options.h"
#include "renderer_plugin.h"
#include "viewer.h"

namespace {

// Frames a headless run writes when it has no --frames, no input script and no online session: 120
// frames of kHeadlessFrameMs each cover four seconds of simulated time.
constexpr int kDefaultHeadlessFrames = 120;
constexpr double kHeadlessFrameMs = 1000.0 / 30.0;
// The fight draws one frame per step, so frame N of the PNGs is match frame N + 1.
constexpr double kHeadlessFightFrameMs = 1000.0 / 60.0;

// Up to two game controllers, in the order they were plugged in: the first
// plays P1, the second P2 in a versus game.
struct Controllers {
    // The slot index is the player index, and a null entry is a free slot. FeedInputs and the
    // button events read a pad only through its slot.
    SDL_GameController* pads[2] = {nullptr, nullptr};

    // Fills the first free slot. A third controller finds no free slot and stays unopened. If the
    // open fails, the slot stays null and the loop returns without trying the other slot.
    void Added(int deviceIndex) {
        for (int slot = 0; slot < 2; ++slot) {
            if (pads[slot]) continue;
            pads[slot] = SDL_GameControllerOpen(deviceIndex);
            if (pads[slot])
                std::printf("controller: %s plays P%d\n", SDL_GameControllerName(pads[slot]), slot + 1);
            std::fflush(stdout);
            return;
        }
    }
    // Matches the removed device's joystick instance id against each open pad. Only that slot is
    // closed and freed, so the other player keeps their controller. The next controller added
    // refills the lowest free slot: if P1's pad is unplugged while P2's stays, a new pad becomes
    // P1.
    void Removed(SDL_JoystickID id) {
        for (int slot = 0; slot < 2; ++slot) {
            if (!pads[slot] || SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pads[slot])) != id)
                continue;
            SDL_GameControllerClose(pads[slot]);
            pads[slot] = nullptr;
            std::printf("controller: P%d's controller was unplugged\n", slot + 1);
            std::fflush(stdout);
        }
    }
    // Closes whichever pads are still open when the main loop ends.
    ~Controllers() {
        for (SDL_GameController* pad : pads)
            if (pad) SDL_GameControllerClose(pad);
    }
};

// The live players' inputs: the keyboard (or its halves) and the controllers.
void FeedInputs(Viewer& viewer, const Controllers& controllers, bool versus) {
    // SDL fills count with the length of the key-state array, and KeyboardInput uses it as the
    // bound.
    int count = 0;
    const std::uint8_t* keys = SDL_GetKeyboardState(&count);
    for (int p = 0; p < 2; ++p) {
        HeldInput in;
        // On its own, P1 reads the whole keyboard. In versus, P1 reads the left half and P2 the
        // right half. Outside versus, P2's keyboard part stays default-constructed.
        if (p == 0)
            in = KeyboardInput(keys, count, versus ? KeyboardHalf::kLeft : KeyboardHalf::kAll);
        else if (versus)
            in = KeyboardInput(keys, count, KeyboardHalf::kRight);
        // The controller in the same slot is OR-ed bit by bit into the keyboard's held state, so
        // either source can drive the player.
        const HeldInput pad = PadInput(ReadPad(controllers.pads[p]));
        viewer.SetLiveInput(p, static_cast<std::uint8_t>(in.directions | pad.directions),
                            static_cast<std::uint8_t>(in.buttons | pad.buttons));
    }
}

// Prints the message with the program's prefix on stderr and returns the code, so a caller can end
// with a single `return Fail(...)`. The exit status defaults to 1.
int Fail(const std::string& message, int code = 1) {
    std::fprintf(stderr, "zelvans-view: %s\n", message.c_str());
    return code;
}

// An existing folder is accepted as it is, and an existing file of another kind is an error.
// Otherwise only the last path component is created with mode 0755. A missing parent folder makes
// mkdir fail, and the errno text is reported.
bool MakeFolder(const std::string& dir, std::string& error) {
    struct stat st {};
    if (stat(dir.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return true;
        error = dir + ": exists and is not a folder";
        return false;
    }
    if (mkdir(dir.c_str(), 0755) != 0) {
        error = dir + ": cannot create the folder: " + std::strerror(errno);
        return false;
    }
    return true;
}

bool WriteFrame(GlSurface& surface, const std::string& dir, int index, std::string& error) {
    char name[32];
    // Index 7 gives "/frame_0007.png". The leading slash joins the name onto dir, and an index
    // above 9999 simply widens the number.
    std::snprintf(name, sizeof name, "/frame_%04d.png", index);
    const std::string path = dir + name;
    const std::vector<unsigned char> pixels = surface.ReadPixels();
    // The pixels are written as three-channel rows with a stride of width × 3 bytes, so ReadPixels
    // must return tightly packed RGB of exactly Width × Height.
    if (!stbi_write_png(path.c_str(), surface.Width(), surface.Height(), 3, pixels.data(),
                        surface.Width() * 3)) {
        error = path + ": cannot write the PNG file";
        return false;
    }
    return true;
}

// Windows virtual-key codes for the keys the engine reads (letters, digits,
// arrows, shift, control).
int VirtualKey(SDL_Keycode key) {
    // Lower-case letter keycodes become the upper-case codes the engine reads, for example 'w'
    // becomes 'W'. Digits keep their character codes.
    if (key >= 'a' && key <= 'z') return key - 'a' + 'A';
    if (key >= '0' && key <= '9') return key;
    switch (key) {
        case SDLK_LEFT:
            return zelvans::platform::kKeyLeft;
        case SDLK_RIGHT:
            return zelvans::platform::kKeyRight;
        case SDLK_UP:
            return zelvans::platform::kKeyUp;
        case SDLK_DOWN:
            return zelvans::platform::kKeyDown;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
            return zelvans::platform::kKeyShift;
        case SDLK_LCTRL:
        case SDLK_RCTRL:
            return zelvans::platform::kKeyControl;
        case SDLK_SPACE:
            // The space bar's code is its ASCII value. Any other key gives -1, and PumpEvents
            // skips it.
            return 0x20;
        default:
            return -1;
    }
}

// Returns false when the user asked to quit.
// A button key's press, kept even when it is released before the next step.
void TapKey(Viewer& viewer, SDL_Scancode code, bool versus) {
    // Builds a key-state array with only this scancode set. KeyboardInput then sees the press even
    // if the real key is up again before the next fight step reads the held state.
    std::uint8_t keys[SDL_NUM_SCANCODES] = {};
    keys[code] = 1;
    for (int p = 0; p < 2; ++p) {
        // Outside versus only P1 can be tapped, and from the whole keyboard.
        if (p == 1 && !versus) break;
        const KeyboardHalf half = !versus  ? KeyboardHalf::kAll
                                  : p == 0 ? KeyboardHalf::kLeft
                                           : KeyboardHalf::kRight;
        const HeldInput in = KeyboardInput(keys, SDL_NUM_SCANCODES, half);
        // Only button bits become taps. Directions are left to the held state that FeedInputs
        // passes on every frame.
        if (in.buttons) viewer.TapButtons(p, in.buttons);
    }
}

// Drains every pending SDL event once per frame. Returns false on window close, or on a press of
// Esc or q.
bool PumpEvents(Viewer& viewer, HostPlatform& platform, SDL_Window* window, Controllers& controllers,
                bool versus) {
    (void)platform;
    SDL_Event e;
    // Relative mouse motion is summed over all of this frame's events and handed to the free
    // camera once, after the loop.
    int dx = 0, dy = 0;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                return false;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                const bool down = e.type == SDL_KEYDOWN;
                if (down && (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == 'q')) return false;
                const int vk = VirtualKey(e.key.keysym.sym);
                // Every mapped key's press and release goes to the engine's host key state,
                // whichever camera is active.
                if (vk >= 0) zelvans::platform::SetHostKey(static_cast<std::uint8_t>(vk), down);
                // Auto-repeat is ignored, so a held key taps buttons and toggles flags only once.
                // After each key the relative mouse mode follows the camera, because the number
                // keys can switch the free camera on or off.
                if (down && !e.key.repeat) {
                    TapKey(viewer, e.key.keysym.scancode, versus);
                    viewer.OnKey(e.key.keysym.sym);
                    SDL_SetRelativeMouseMode(viewer.FreeCameraActive() ? SDL_TRUE : SDL_FALSE);
                }
                break;
            }
            case SDL_MOUSEBUTTONDOWN:
                viewer.OnMouseDown(e.button.x, e.button.y, e.button.button);
                break;
            case SDL_MOUSEMOTION:
                dx += e.motion.xrel;
                dy += e.motion.yrel;
                // Outside the free camera, the absolute cursor goes to the engine. A move with any
                // button held becomes a drag.
                if (!viewer.FreeCameraActive()) {
                    zelvans::platform::SetHostCursor(e.motion.x, e.motion.y);
                    if (e.motion.state)
                        viewer.OnMouseDrag(e.motion.x, e.motion.y, static_cast<int>(e.motion.state));
                }
                break;
            case SDL_MOUSEWHEEL:
                viewer.OnWheel(e.wheel.preciseY);
                break;
            case SDL_CONTROLLERDEVICEADDED:
                controllers.Added(e.cdevice.which);
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                controllers.Removed(e.cdevice.which);
                break;
            // A controller button press taps that player's buttons from the pad's state read at
            // the time of the event. A press and release within one fight step therefore still
            // counts.
            case SDL_CONTROLLERBUTTONDOWN:
                for (int p = 0; p < 2; ++p) {
                    SDL_GameController* pad = controllers.pads[p];
                    if (!pad || SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) != e.cbutton.which)
                        continue;
                    viewer.TapButtons(p, PadInput(ReadPad(pad)).buttons);
                }
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    int w, h;
                    // The drawable size in pixels is used, which can differ from the window size
                    // on high-density displays.
                    SDL_GL_GetDrawableSize(window, &w, &h);
                    viewer.Resize(w, h);
                }
                break;
            default:
                break;
        }
    }
    // Runs after all events, so the free camera moves once by the frame's total motion.
    if (viewer.FreeCameraActive()) viewer.OnMouseMotion(dx, dy);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    std::string error;
    // --help exits with 0. A parse error exits with 2 and shows the usage text. Any other result
    // goes on to run.
    switch (ParseOptions(argc, argv, options, error)) {
        case ParseResult::kHelp:
            std::fputs(UsageText(), stdout);
            return 0;
        case ParseResult::kError:
            std::fprintf(stderr, "zelvans-view: %s\n\n%s", error.c_str(), UsageText());
            return 2;
        case ParseResult::kRun:
            break;
    }
    // The output folder is made before the plug-in or world is touched, so a bad --out fails at
    // once.
    if (!options.outDir.empty() && !MakeFolder(options.outDir, error)) return Fail(error);

    RendererPlugin renderer;
    if (!renderer.Load(options.plugin, error)) return Fail(error);

    HostPlatform platform(options.headless);
    Viewer viewer(options, renderer);
    // Build may already have started the engine's world, so a failure shuts the engine down before
    // returning.
    if (!viewer.Build(error)) {
        ZelvansShutdown();
        return Fail(error);
    }

    // Online, a headless run ends when its session does, in real time.
    const bool online = viewer.Online();
    // A headless run with no --frames and no online session uses the script's length, or the
    // default. A script whose last frame is 300 gives 420 frames.
    if (options.headless && options.frames < 0 && !online)
        options.frames =
            viewer.ScriptFrames() > 0 ? static_cast<int>(viewer.ScriptFrames()) : kDefaultHeadlessFrames;

    std::unique_ptr<GlSurface> surface =
        options.headless ? CreateHeadlessSurface(options.width, options.height, error)
                         : CreateWindowSurface(options.width, options.height, "zelvans-view", error);
    // On failure the message names the kind of surface. A windowed run also suggests --headless.
    if (!surface) {
        ZelvansShutdown();
        return Fail((options.headless ? "no headless OpenGL context: " : "cannot open a window: ") + error +
                    (options.headless ? "" : " (try --headless)"));
    }
    if (!viewer.StartRenderer(surface->Width(), surface->Height(), error)) {
        ZelvansShutdown();
        return Fail(error);
    }
    viewer.Start();
    std::printf("camera: %s\n", viewer.CameraName().c_str());
    std::fflush(stdout);

    // The window is null-checked below: event pumping and live controller input run only when it
    // is set.
    SDL_Window* window = WindowOf(surface.get());
    Controllers controllers;
    // Controllers plugged in before the start arrive as device-added events too.
    if (window && viewer.Fighting() && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        std::fprintf(stderr, "zelvans-view: no game controllers: %s\n", SDL_GetError());
    // 16.67 ms per frame in the fight, so each PNG is one match step, and 33.33 ms otherwise.
    const double frameMs = viewer.Fighting() ? kHeadlessFightFrameMs : kHeadlessFrameMs;
    int status = 0;
    const auto realStart = std::chrono::steady_clock::now();
    // The loop is endless when online, or when frames stays negative (a windowed run without
    // --frames). Otherwise it makes exactly options.frames passes.
    for (int frame = 0; online || options.frames < 0 || frame < options.frames; ++frame) {
        // The session's end is checked before any event or frame work, so a finished online match
        // draws no further frame.
        if (online && viewer.OnlineDone()) {
            status = viewer.OnlineStatus();
            break;
        }
        if (window && !PumpEvents(viewer, platform, window, controllers, options.versus)) break;
        if (window && viewer.Fighting()) FeedInputs(viewer, controllers, options.versus);
        viewer.Frame(platform.NowMs());
        // Each drawn frame is saved before Present. A failed write ends the loop with status 1.
        if (!options.outDir.empty() && !WriteFrame(*surface, options.outDir, frame, error)) {
            status = Fail(error);
            break;
        }
        surface->Present();
        // Headless time is simulated: the clock moves by exactly frameMs per frame, so the output
        // does not depend on how fast the machine draws.
        if (options.headless) platform.Advance(frameMs);
        // Online and headless, the loop also waits for wall-clock time to catch up, so play keeps
        // pace with the remote side. At the fight's rate, frame 59 waits until 1000 ms after the
        // start.
        if (online && options.headless)
            std::this_thread::sleep_until(
                realStart + std::chrono::microseconds(static_cast<long long>((frame + 1) * frameMs * 1000)));
    }
    if (online) viewer.QuitOnline(platform.NowMs());
    // Fight runs print the match hash at the end. PrintHash skips online runs.
    if (viewer.Fighting()) viewer.PrintHash();
    if (!options.outDir.empty() && status == 0)
        std::printf("frames written to %s (%d hits shown)\n", options.outDir.c_str(), viewer.Hits());
    viewer.Stop();
    return status;
}
