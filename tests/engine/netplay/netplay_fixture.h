// Two sides of a netplay match in one process: each side has its own fighters
// and match (posing writes into the models), the same graphs, and a seeded
// controller that changes what it holds every few frames.
#pragma once

#include <zelvans/moves.h>
#include <zelvans/netplay.h>

#include <cstdint>
#include <memory>

#include "../moves/moves_fixture.h"

namespace nettest {

constexpr std::uint32_t kF = zelvans::fsm::kJoyForward, kB = zelvans::fsm::kJoyBack,
                        kD = zelvans::fsm::kJoyDown;

// Idle, Walk, WalkBack (guards), Crouch, Punch (N+LP), Sweep (D+LK from
// Crouch), and the reactions: enough for hits, blocks and pushes.
inline movetest::Doc FighterDoc(float punchDamage = 10) {
    movetest::Doc d;
    const int idle = d.State("Idle", MOVE_TYPE_MOVEMENT, 500);
    d[idle].blockingCapability = 1;
    const int crouch = d.State("Crouch", MOVE_TYPE_MOVEMENT, 500);
    d[crouch].stance = 1;
    d[crouch].blockingCapability = 2;
    const int punch = d.State("Punch", MOVE_TYPE_ATTACK, 600, 30, 20, 50);
    d[punch].attackArea = MOVE_AREA_HIGH;
    d[punch].attackDamage = punchDamage;
    d[punch].pushbackSide = 0.4f;
    const int sweep = d.State("Sweep", MOVE_TYPE_ATTACK, 800, 30, 20, 50);
    d[sweep].attackArea = MOVE_AREA_LOW;
    d[sweep].attackDamage = 7;
    d[sweep].stance = 1;
    const int walk = d.State("Walk", MOVE_TYPE_MOVEMENT, 500);
    d[walk].translation[0] = 0.8f;
    const int back = d.State("WalkBack", MOVE_TYPE_MOVEMENT, 500);
    d[back].translation[0] = -0.5f;
    d[back].blockingCapability = 1;
    d.State("HitStand", MOVE_TYPE_HIT, 400);
    const int hitLow = d.State("HitCrouch", MOVE_TYPE_HIT, 400);
    d[hitLow].stance = 1;
    const int block = d.State("BlockStand", MOVE_TYPE_BLOCK, 300);
    d[block].blockingCapability = 1;
    const int blockLow = d.State("BlockCrouch", MOVE_TYPE_BLOCK, 300);
    d[blockLow].stance = 1;
    d[blockLow].blockingCapability = 2;
    d.Line(idle, punch, 0, zelvans::fsm::kButtonLP);
    d.Line(idle, walk, kF, 0);
    d.Line(idle, back, kB, 0);
    d.Line(idle, crouch, kD, 0);
    d.Line(crouch, sweep, kD, zelvans::fsm::kButtonLK);
    d.Line(crouch, idle, 0, 0);
    d.Line(walk, idle, 0, 0);
    d.Line(back, idle, 0, 0);
    d.Line(walk, punch, 0, zelvans::fsm::kButtonLP);
    return d;
}

// One machine's copy of the match.
struct Side {
    movetest::Fighter p1, p2;
    CZelvansMatch match;

    explicit Side(float p2PunchDamage = 10) {
        movetest::Doc d1 = FighterDoc(), d2 = FighterDoc(p2PunchDamage);
        p1.Compile(*d1.doc);
        p2.Compile(*d2.doc);
        match.Create(&p1.graph, &p2.graph, nullptr);
    }
};

// A player mashing at random: holds a direction for a while, presses a
// button now and then.
struct Controller {
    std::uint32_t state;
    ZelvansMoveInput held{0, 0};
    int left = 0;

    explicit Controller(std::uint32_t seed) : state(seed * 2654435761u + 1) {}
    std::uint32_t Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    ZelvansMoveInput Input() {
        if (--left <= 0) {
            const std::uint8_t directions[] = {
                0, 0, MOVE_INPUT_LEFT, MOVE_INPUT_RIGHT, MOVE_INPUT_RIGHT, MOVE_INPUT_DOWN};
            held.directions = directions[Next() % 6];
            left = 4 + static_cast<int>(Next() % 30);
        }
        const std::uint32_t roll = Next() % 100;
        held.buttons = roll < 6 ? MOVE_BUTTON_LP : roll < 9 ? MOVE_BUTTON_LK : 0;
        return held;
    }
};

constexpr double kTickMs = 1000.0 / 60.0;

}  // namespace nettest
