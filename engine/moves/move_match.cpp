// CZelvansMatch: two compiled characters stepped one frame of 1/60 s at a
// time. Every step is a function of the plain match state and the two inputs;
// the models are posed from that state, never from a clock.
#include <zelvans/animation.h>
#include <zelvans/model.h>
#include <zelvans/moves.h>
#include <zelvans/obb.h>
#include <zelvans/result.h>
#include <zelvans/timer.h>

#include <cmath>

#include "formats/fsm/fsm_values.h"
#include "moves/move_api.h"

namespace {

using namespace zelvans::moves;
using MatchImpl = CZelvansMatch::Impl;

constexpr float kDegreesPerRadian = 57.29577951308232f;
constexpr float kDefaultHealth = 100.0f;

const Graph& GraphOf(const MatchImpl& m, int p) {
    return m.graphs[p]->graph;
}

void AddEvent(MatchImpl& m, const ZelvansMoveEvent& e) {
    if (m.numEvents < MAX_MOVE_EVENTS) m.events[m.numEvents++] = e;
}

// Time of the move's pose: its frame, held at the move's end.
double PoseMs(const Move& move, std::int32_t frame) {
    const double ms = frame * kFrameMs;
    return ms < move.lengthMs ? ms : move.lengthMs;
}

void FaceOpponent(MatchImpl& m, int p) {
    FighterState& f = m.state.fighters[p];
    const FighterState& o = m.state.fighters[1 - p];
    const float dx = o.x - f.x, dz = o.z - f.z;
    if (dx != 0.0f || dz != 0.0f) f.heading = std::atan2(dx, dz);
}

void Enter(MatchImpl& m, int p, std::int32_t to, float blendMs, std::uint8_t cause, std::uint32_t joystick,
           std::uint32_t buttons) {
    FighterState& f = m.state.fighters[p];
    const Graph& g = GraphOf(m, p);
    ZelvansMoveEvent e{};
    e.kind = MOVE_EVENT_TRANSITION;
    e.player = static_cast<std::uint8_t>(p);
    e.cause = cause;
    e.fromMove = f.move;
    e.toMove = to;
    e.joystick = joystick;
    e.buttons = buttons;
    AddEvent(m, e);
    f.previousMove = f.move;
    f.previousMs = static_cast<float>(PoseMs(g.moves[f.move], f.frame));
    f.blendMs = blendMs > 0.0f ? blendMs : g.moves[to].blendInMs;
    f.move = to;
    f.frame = 0;
    f.contact = 0;
    f.reaction = kFree;
    FaceOpponent(m, p);
    f.moveHeading = f.heading;
    f.y = f.groundY;
}

// Frame advance and the transition it brings, if any.
void Advance(MatchImpl& m, int p) {
    FighterState& f = m.state.fighters[p];
    const Graph& g = GraphOf(m, p);
    ++f.frame;
    const std::uint32_t held = HeldCommand(f.directions, FacingRight(f.heading));
    const std::int32_t command = ChooseCommand(g, f, held);
    if (command >= 0) {
        const Transition& t = g.transitions[command];
        ConsumePresses(f, t.buttons);
        Enter(m, p, t.to, t.blendMs, MOVE_CAUSE_COMMAND, t.joystick, t.buttons);
        return;
    }
    const Move& move = g.moves[f.move];
    const std::int32_t end = f.reaction == kStunned ? move.totalFrames : move.endingFrame;
    if (f.frame < end) return;
    if (move.defaultTransition >= 0) {
        const Transition& t = g.transitions[move.defaultTransition];
        Enter(m, p, t.to, t.blendMs, MOVE_CAUSE_DEFAULT, 0, 0);
    } else if (move.type == MOVE_TYPE_MOVEMENT) {
        Enter(m, p, f.move, 0.0f, MOVE_CAUSE_REPEAT, 0, 0);
    } else {
        Enter(m, p, g.start, 0.0f, MOVE_CAUSE_RETURN, 0, 0);
    }
}

float Share(double ms, double length) {
    if (ms <= 0.0) return 0.0f;
    return ms >= length ? 1.0f : static_cast<float>(ms / length);
}

// The move's translation and rotation between the previous frame and this one.
void Travel(MatchImpl& m, int p) {
    FighterState& f = m.state.fighters[p];
    const Move& move = GraphOf(m, p).moves[f.move];
    if (f.frame > 0) {
        const double before = PoseMs(move, f.frame - 1), now = PoseMs(move, f.frame);
        const float forward = move.forward * (ForwardShare(move, now) - ForwardShare(move, before));
        const float whole = Share(now, move.lengthMs) - Share(before, move.lengthMs);
        const float side = move.side * whole;
        const float s = std::sin(f.moveHeading), c = std::cos(f.moveHeading);
        // Forward is (sin, 0, cos); the character's right is (-cos, 0, sin).
        f.x += forward * s - side * c;
        f.z += forward * c + side * s;
        f.heading += move.rotation * whole;
        const float u = Share(now, move.lengthMs);
        f.y = f.groundY + 4.0f * move.up * u * (1.0f - u);
    }
    if (f.pushFrames > 0) {
        f.x += f.pushX;
        f.z += f.pushZ;
        --f.pushFrames;
    }
}

// Fighters never come closer than the body width: each gives way by half.
void Separate(MatchImpl& m) {
    FighterState& a = m.state.fighters[0];
    FighterState& b = m.state.fighters[1];
    float dx = b.x - a.x, dz = b.z - a.z;
    const float d = std::sqrt(dx * dx + dz * dz);
    if (d >= m.bodyWidth) return;
    if (d > 1e-6f) {
        dx /= d;
        dz /= d;
    } else {
        dx = 1.0f;  // on the same spot: the first player goes to -x
        dz = 0.0f;
    }
    const float half = (m.bodyWidth - d) * 0.5f;
    a.x -= dx * half;
    a.z -= dz * half;
    b.x += dx * half;
    b.z += dz * half;
}

void Rewind(CZelvansAnimationData* animation) {
    if (animation == nullptr || animation->tracks == nullptr) return;
    for (unsigned j = 0; j < animation->numJoints; ++j)
        if (animation->tracks[j] != nullptr) animation->tracks[j]->Rewind();
}

void PoseFighter(MatchImpl& m, int p) {
    const FighterState& f = m.state.fighters[p];
    const Graph& g = GraphOf(m, p);
    CZelvansModelAnimated& model = *m.models[p];
    const Move& move = g.moves[f.move];
    model.position.location = Vector(f.x, f.y, f.z, 0.0f);
    model.position.orientation = Vector(0.0f, f.heading * kDegreesPerRadian, 0.0f, 0.0f);
    const double ms = PoseMs(move, f.frame);
    // The model's clock shows the move's time, so playback poses what the
    // state says, also right after a Load.
    model.timer->Pause();
    model.timer->pausedTime = ms;
    // Cursors start from the first key: the pose depends on the time alone.
    Rewind(model.animations[move.animation]);
    const bool blending =
        f.previousMove >= 0 && ms < f.blendMs && g.moves[f.previousMove].animation != move.animation;
    if (blending) {
        const Move& previous = g.moves[f.previousMove];
        Rewind(model.animations[previous.animation]);
        const float weight = static_cast<float>(ms / f.blendMs);
        model.BlendAnimation(previous.animation, move.animation, previous.animationScale, move.animationScale,
                             weight, static_cast<float>(f.previousMs - ms));
    } else {
        model.BlendAnimation(move.animation, move.animation, move.animationScale, move.animationScale, 1.0f,
                             0.0f);
    }
}

// The attacking joint's boxes against every box of the defender, both ways:
// the engine's test finds corners of one box inside the other.
bool Touches(CZelvansModelAnimated& attacker, std::uint8_t joint, CZelvansModelAnimated& defender,
             Vector* point) {
    for (CZelvansOBB* weapon : attacker.obbs) {
        if (weapon == nullptr || weapon->jointIndex != joint) continue;
        if (defender.CheckCollsion(weapon, point)) return true;
        for (CZelvansOBB* body : defender.obbs)
            if (body != nullptr && !body->skipCollision && weapon->Contains(body, point)) return true;
    }
    return false;
}

bool CanConnect(const MatchImpl& m, int p) {
    const FighterState& f = m.state.fighters[p];
    const Move& move = GraphOf(m, p).moves[f.move];
    return move.type == MOVE_TYPE_ATTACK && f.contact == 0 && move.area != MOVE_AREA_FAKE &&
           move.attackJoint != 255 && PhaseAt(move, f.frame) == MOVE_PHASE_ACTIVE;
}

void Resolve(MatchImpl& m, int a, std::int32_t attackMove, const Vector& point) {
    const int d = 1 - a;
    FighterState& attacker = m.state.fighters[a];
    FighterState& defender = m.state.fighters[d];
    const Move& attack = GraphOf(m, a).moves[attackMove];
    const Move& defending = GraphOf(m, d).moves[defender.move];
    attacker.contact = 1;

    ZelvansMoveEvent e{};
    e.player = static_cast<std::uint8_t>(a);
    e.area = attack.area;
    e.fromMove = e.toMove = attackMove;
    e.kind = MOVE_EVENT_CONTACT;
    e.point = point;
    AddEvent(m, e);

    const bool back =
        (HeldCommand(defender.directions, FacingRight(defender.heading)) & movegraph::kJoyBack) != 0;
    const bool guarding = defending.type == MOVE_TYPE_MOVEMENT || defending.type == MOVE_TYPE_BLOCK;
    const bool blocked = back && guarding && AreaBlockedBy(attack.area, defending.blocking);
    const std::uint8_t phase = PhaseAt(defending, defender.frame);
    const bool counter = !blocked && defending.type == MOVE_TYPE_ATTACK &&
                         (phase == MOVE_PHASE_STARTUP || phase == MOVE_PHASE_ACTIVE);
    if (blocked) {
        e.kind = MOVE_EVENT_BLOCK;
        AddEvent(m, e);
    } else {
        e.kind = MOVE_EVENT_HIT;
        e.damage = attack.damage;
        AddEvent(m, e);
        if (counter) {
            e.kind = MOVE_EVENT_COUNTER;
            AddEvent(m, e);
        }
        defender.health = defender.health > attack.damage ? defender.health - attack.damage : 0.0f;
    }
    const std::uint8_t type = blocked ? MOVE_TYPE_BLOCK : MOVE_TYPE_HIT;
    const int reaction = m.graphs[d]->Reaction(type, defending.stance);
    if (reaction >= 0) Enter(m, d, reaction, 0.0f, blocked ? MOVE_CAUSE_BLOCK : MOVE_CAUSE_HIT, 0, 0);
    if (!blocked) {
        const bool stunned = attack.stun == 1 || (attack.stun == 2 && counter);
        defender.reaction = stunned ? kStunned : kMayLeave;
    }
    // Pushed away from the attacker over the next frames.
    float dx = defender.x - attacker.x, dz = defender.z - attacker.z;
    const float length = std::sqrt(dx * dx + dz * dz);
    if (length > 1e-6f) {
        dx /= length;
        dz /= length;
    } else {
        dx = d == 1 ? 1.0f : -1.0f;
        dz = 0.0f;
    }
    defender.pushFrames = kPushbackFrames;
    defender.pushX = dx * attack.pushback / kPushbackFrames;
    defender.pushZ = dz * attack.pushback / kPushbackFrames;
}

float ModelHeight(const CZelvansModelAnimated& model) {
    const float h = model.boundingBox.max.y - model.boundingBox.min.y;
    if (std::isfinite(h) && h > 0.0f) return h;
    return model.height > 0.0f ? model.height : 1.0f;
}

}  // namespace

CZelvansMatch::CZelvansMatch() : impl(new Impl) {}
CZelvansMatch::~CZelvansMatch() {
    delete impl;
}

unsigned long CZelvansMatch::Create(CZelvansMoveGraph* first, CZelvansMoveGraph* second,
                                    const _MATCH_PROP* prop) {
    CZelvansMoveGraph* graphs[2] = {first, second};
    for (CZelvansMoveGraph* g : graphs) {
        if (g == nullptr || !g->impl->compiled || g->impl->model == nullptr ||
            g->impl->model->timer == nullptr || g->impl->graph.start < 0)
            return ZELVANS_FAIL;
    }
    if (first->impl->model == second->impl->model) return ZELVANS_FAIL;
    Impl fresh;
    for (int p = 0; p < 2; ++p) {
        fresh.graphs[p] = graphs[p]->impl;
        fresh.models[p] = graphs[p]->impl->model;
    }
    const float height = ModelHeight(*fresh.models[0]);
    const bool given = prop != nullptr;
    if (given && !(std::isfinite(prop->health) && std::isfinite(prop->startDistance) &&
                   std::isfinite(prop->bodyWidth)))
        return ZELVANS_FAIL;
    const float health = given && prop->health > 0.0f ? prop->health : kDefaultHealth;
    const float distance = given && prop->startDistance > 0.0f ? prop->startDistance : 0.45f * height;
    fresh.bodyWidth = given && prop->bodyWidth > 0.0f ? prop->bodyWidth : 0.45f * height;
    for (int p = 0; p < 2; ++p) {
        FighterState& f = fresh.state.fighters[p];
        f.move = graphs[p]->impl->graph.start;
        f.x = p == 0 ? -distance / 2 : distance / 2;
        f.groundY = f.y = fresh.models[p]->position.location.y;
        f.heading = f.moveHeading = p == 0 ? 1.5707964f : -1.5707964f;
        f.health = health;
    }
    *impl = fresh;
    Pose();
    return ZELVANS_OK;
}

unsigned long CZelvansMatch::Step(ZelvansMoveInput first, ZelvansMoveInput second) {
    Impl& m = *impl;
    if (m.graphs[0] == nullptr) return ZELVANS_FAIL;
    m.numEvents = 0;
    ZelvansMoveInput inputs[2] = {first, second};
    ++m.state.frame;
    for (int p = 0; p < 2; ++p) {
        // After the KO the controllers no longer count.
        const ZelvansMoveInput in = m.state.over ? ZelvansMoveInput{0, 0} : inputs[p];
        m.state.fighters[p].directions = in.directions;
        UpdateBuffer(m.state.fighters[p], in.buttons);
    }
    for (int p = 0; p < 2; ++p) Advance(m, p);
    for (int p = 0; p < 2; ++p) Travel(m, p);
    Separate(m);
    for (int p = 0; p < 2; ++p) PoseFighter(m, p);

    // Both attacks are tested on the same poses, so a trade hits both ways.
    bool touched[2] = {false, false};
    Vector points[2];
    std::int32_t attacks[2] = {0, 0};
    for (int a = 0; a < 2 && !m.state.over; ++a) {
        if (!CanConnect(m, a)) continue;
        attacks[a] = m.state.fighters[a].move;
        const std::uint8_t joint = GraphOf(m, a).moves[attacks[a]].attackJoint;
        touched[a] = Touches(*m.models[a], joint, *m.models[1 - a], &points[a]);
    }
    for (int a = 0; a < 2; ++a)
        if (touched[a]) Resolve(m, a, attacks[a], points[a]);
    for (int a = 0; a < 2; ++a)
        if (touched[a]) PoseFighter(m, 1 - a);

    for (int p = 0; p < 2 && !m.state.over; ++p) {
        if (m.state.fighters[p].health > 0.0f) continue;
        ZelvansMoveEvent e{};
        e.kind = MOVE_EVENT_KO;
        e.player = static_cast<std::uint8_t>(p);
        e.fromMove = e.toMove = m.state.fighters[p].move;
        AddEvent(m, e);
    }
    if (m.state.fighters[0].health <= 0.0f || m.state.fighters[1].health <= 0.0f) m.state.over = 1;
    return ZELVANS_OK;
}

void CZelvansMatch::Pose() {
    if (impl->graphs[0] == nullptr) return;
    for (int p = 0; p < 2; ++p) PoseFighter(*impl, p);
}

std::uint32_t CZelvansMatch::Frame() const {
    return impl->state.frame;
}
bool CZelvansMatch::Over() const {
    return impl->state.over != 0;
}

bool CZelvansMatch::GetFighter(unsigned player, ZelvansFighterStatus* status) const {
    if (player > 1 || status == nullptr || impl->graphs[0] == nullptr) return false;
    const FighterState& f = impl->state.fighters[player];
    status->move = f.move;
    status->frame = f.frame;
    status->phase = PhaseAt(GraphOf(*impl, static_cast<int>(player)).moves[f.move], f.frame);
    status->facingRight = FacingRight(f.heading) ? 1 : 0;
    status->health = f.health;
    status->position = Vector(f.x, f.y, f.z, 0.0f);
    status->heading = f.heading;
    return true;
}

unsigned CZelvansMatch::NumEvents() const {
    return impl->numEvents;
}
const ZelvansMoveEvent* CZelvansMatch::Events() const {
    return impl->events;
}

std::size_t CZelvansMatch::SaveSize() const {
    return kStateBytes;
}

unsigned long CZelvansMatch::Save(void* buffer, std::size_t size) const {
    if (buffer == nullptr || size < kStateBytes || impl->graphs[0] == nullptr) return ZELVANS_FAIL;
    WriteState(impl->state, static_cast<std::uint8_t*>(buffer));
    return ZELVANS_OK;
}

unsigned long CZelvansMatch::Load(const void* buffer, std::size_t size) {
    if (impl->graphs[0] == nullptr) return ZELVANS_FAIL;
    const Graph* graphs[2] = {&impl->graphs[0]->graph, &impl->graphs[1]->graph};
    if (!ReadState(static_cast<const std::uint8_t*>(buffer), size, graphs, impl->state)) return ZELVANS_FAIL;
    impl->numEvents = 0;
    Pose();
    return ZELVANS_OK;
}

std::uint64_t CZelvansMatch::Hash() const {
    std::uint8_t bytes[kStateBytes];
    WriteState(impl->state, bytes);
    return Fnv1a64(bytes, sizeof bytes);
}
