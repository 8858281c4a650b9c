// The arc of an airborne fighter: a parabola in frames, height = start +
// rise t - gravity t^2 / 2, held as its start values so that a frame's height
// depends on the frame alone.
#include "moves/move_air.h"

#include <zelvans/moves.h>

#include <cmath>

#include "math/det_math.h"

namespace zelvans::moves {
namespace {

// The frame on which an arc from `start` above the ground comes back to it.
std::int32_t LandingFrame(float start, float rise, float gravity) {
    if (!(gravity > 0.0f)) return 1;
    const double t = (rise + std::sqrt(double(rise) * rise + 2.0 * gravity * start)) / gravity;
    if (!(t < kMaxArcFrames)) return kMaxArcFrames;
    const auto frames = static_cast<std::int32_t>(std::ceil(t));
    return frames < 1 ? 1 : frames;
}

// Rise and gravity of an arc that peaks `height` up and falls back in `frames`.
void Shape(FighterState& f, float height, std::int32_t frames) {
    const float t = static_cast<float>(frames);
    f.airRise = 4.0f * height / t;
    f.airGravity = 8.0f * height / (t * t);
}

}  // namespace

void StartJump(FighterState& f, const Move& jump, std::int32_t move, float heading) {
    f.air = MOVE_AIR_JUMPING;
    f.airMove = move;
    f.airFrame = 0;
    // From the ground the arc lands on its own frame count, exactly.
    f.airFrames = jump.jumpFrames;
    f.airStart = 0.0f;
    Shape(f, jump.jumpHeight, jump.jumpFrames);
    const float step = jump.jumpDistance / static_cast<float>(jump.jumpFrames);
    float s, c;
    zelvans::det::SinCos(heading, &s, &c);
    f.airX = step * s;
    f.airZ = step * c;
}

void StartFall(FighterState& f, float height, std::int32_t frames) {
    const float start = f.y - f.groundY;
    const float gravity = f.airGravity;
    f.airStart = start > 0.0f ? start : 0.0f;
    if (frames > 0) {
        Shape(f, height, frames);
    } else {
        f.airRise = 0.0f;
        f.airGravity = gravity;
    }
    f.air = MOVE_AIR_JUGGLED;
    f.airMove = -1;
    f.airFrame = 0;
    f.airFrames = LandingFrame(f.airStart, f.airRise, f.airGravity);
    // A juggled fighter goes where pushback takes it; its arc is upright.
    f.airX = f.airZ = 0.0f;
}

float ArcHeight(const FighterState& f) {
    const float t = static_cast<float>(f.airFrame);
    const float h = f.airStart + f.airRise * t - 0.5f * f.airGravity * t * t;
    return h > 0.0f ? h : 0.0f;
}

void FlyFrame(FighterState& f) {
    if (f.airFrame < f.airFrames) ++f.airFrame;
    f.x += f.airX;
    f.z += f.airZ;
    f.y = f.groundY + ArcHeight(f);
}

bool Landed(const FighterState& f) {
    return f.air != MOVE_AIR_GROUNDED && f.airFrame >= f.airFrames;
}

void ClearArc(FighterState& f) {
    f.air = MOVE_AIR_GROUNDED;
    f.airMove = -1;
    f.airFrame = f.airFrames = 0;
    f.airStart = f.airRise = f.airGravity = f.airX = f.airZ = 0.0f;
    f.juggleHits = 0;
    f.y = f.groundY;
}

bool Juggleable(const Character& defender, const FighterState& f) {
    return f.air != MOVE_AIR_JUGGLED || f.juggleHits < defender.juggleLimit;
}

}  // namespace zelvans::moves
