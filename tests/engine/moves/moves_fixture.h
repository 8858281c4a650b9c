// Small fighters built in code for the move runtime tests: a two-joint
// skeleton (a body on the root, a fist reaching forward), boxes on both, and
// move graphs written record by record.
#pragma once

#include <gtest/gtest.h>
#include <zelvans/animation.h>
#include <zelvans/joint.h>
#include <zelvans/model.h>
#include <zelvans/moves.h>
#include <zelvans/obb.h>
#include <zelvans/result.h>
#include <zelvans/timer.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "formats/fsm/fsm_graph.h"
#include "formats/fsm/fsm_values.h"
#include "moves/move_api.h"

namespace movetest {

using zelvans::fsm::FsmGraph;
using zelvans::fsm::FsmState;

constexpr float kReach = 1.9f;     // fist in front of the body
constexpr float kDistance = 2.0f;  // between the fighters at the start

// A fighter's model: joint 0 "body" at the origin with a 0.6 x 2 x 1.6 box,
// joint 1 "fist" kReach in front at height 1 with a 0.2 box that only hits.
// The body box is deep (1.6 front to back) so close fighters still touch.
struct Fighter {
    std::unique_ptr<CZelvansModelAnimated> model = std::make_unique<CZelvansModelAnimated>();
    std::unique_ptr<CZelvansTimer> timer = std::make_unique<CZelvansTimer>("fighter");
    CZelvansMoveGraph graph;

    Fighter() {
        model->timer = timer.get();
        CZelvansJoint* body = nullptr;
        CZelvansJoint* fist = nullptr;
        model->AddNewJoint(&body, 255);
        model->AddNewJoint(&fist, 0);
        std::strcpy(body->name, "body");
        std::strcpy(fist->name, "fist");
        fist->translation[1].initial = 1.0f;
        fist->translation[2].initial = kReach;
        model->AddOBB(0, 0, 0.6f, 2.0f, 1.6f, false);
        model->AddOBB(1, 1, 0.2f, 0.2f, 0.2f, true);
        model->boundingBox.min = Vector(-0.3f, 0, -0.3f, 0);
        model->boundingBox.max = Vector(0.3f, 2, 0.3f, 0);
    }
    ~Fighter() { model->timer = nullptr; }

    // Compiles the document; every animation name loads as an empty
    // animation of the model lasting 1000 ms.
    unsigned long Compile(const FsmGraph& doc) {
        zelvans::moves::AnimationLoader loader = [this](const std::string& name, std::uint8_t& slot,
                                                        float& ms, std::string& reason) {
            if (name == "missing.zva") {
                reason = name + ": cannot be opened";
                return false;
            }
            CZelvansAnimationData* animation = nullptr;
            model->AddNewAnimation(name.c_str(), 0, &animation);
            slot = animation->index;
            ms = animation->duration;
            return true;
        };
        return zelvans::moves::CompileDocument(graph, doc, loader, model.get());
    }
};

// A document built state by state; joints "body" and "fist".
struct Doc {
    std::unique_ptr<FsmGraph> doc = std::make_unique<FsmGraph>();

    Doc() {
        const char* joints[] = {"body", "fist"};
        doc->setJointNames(joints, 2);
    }

    // A state playing "<name>.zva" for lengthMs, with timing percentages.
    int State(const char* name, std::uint8_t type, float lengthMs, float startup = 0, float attack = 0,
              float recovery = 0) {
        const int s = doc->addState(0, 0);
        FsmState& st = doc->states[s];
        zelvans::fsm::CopyName(st.name, name);
        zelvans::fsm::CopyName(st.animationFileName, (std::string(name) + ".zva").c_str());
        st.animationLength = lengthMs;
        st.moveType = type;
        st.startupPercentage = startup;
        st.attackPercentage = attack;
        st.recoveryPercentage = recovery;
        st.attackingJoint = 1;
        if (doc->startingState == zelvans::fsm::kNone) {
            doc->startingState = s;
            st.flags = zelvans::fsm::kStartingStateFlag;
        }
        return s;
    }
    FsmState& operator[](int s) { return doc->states[s]; }

    int Line(int from, int to, std::uint32_t joystick, std::uint32_t buttons, float active = 100,
             float blend = 0) {
        const int t = doc->addTransition(0, 0);
        auto& tr = doc->transitions[t];
        tr.fromState = tr.fromName = from;
        tr.toState = tr.toName = to;
        tr.joystickCommand = joystick;
        tr.buttonCommand = buttons;
        tr.activeTimePercentage = active;
        tr.blendingLength = blend;
        return t;
    }
};

// Match settings as the tests use them; zero fields keep their defaults.
inline ZelvansMatchSettings Settings(float health, float startDistance, float bodyWidth) {
    ZelvansMatchSettings s;
    s.health = health;
    s.startDistance = startDistance;
    s.bodyWidth = bodyWidth;
    return s;
}

// Controller helpers: a fighter on the left faces right.
inline ZelvansMoveInput Hold(std::uint8_t directions = 0, std::uint8_t buttons = 0) {
    return ZelvansMoveInput{directions, buttons};
}

// Two compiled graphs in a match, with every step's events kept.
struct Match {
    Fighter p1, p2;
    CZelvansMatch match;
    std::vector<ZelvansMoveEvent> events;

    Match(Doc& d1, Doc& d2, ZelvansMatchSettings settings = Settings(0, kDistance, 0.5f)) {
        EXPECT_EQ(p1.Compile(*d1.doc), ZELVANS_OK) << p1.graph.Problem(0);
        EXPECT_EQ(p2.Compile(*d2.doc), ZELVANS_OK) << p2.graph.Problem(0);
        EXPECT_EQ(match.Create(&p1.graph, &p2.graph, &settings), ZELVANS_OK);
    }
    void Step(ZelvansMoveInput a = {}, ZelvansMoveInput b = {}) {
        ASSERT_EQ(match.Step(a, b), ZELVANS_OK);
        for (unsigned i = 0; i < match.NumEvents(); ++i) events.push_back(match.Events()[i]);
    }
    ZelvansFighterStatus Status(unsigned p) const {
        ZelvansFighterStatus s{};
        EXPECT_TRUE(match.GetFighter(p, &s));
        return s;
    }
    int Count(std::uint8_t kind) const {
        int n = 0;
        for (const auto& e : events) n += e.kind == kind;
        return n;
    }
    std::vector<std::uint8_t> Save() const {
        std::vector<std::uint8_t> bytes(match.SaveSize());
        EXPECT_EQ(match.Save(bytes.data(), bytes.size()), ZELVANS_OK);
        return bytes;
    }
    // Along x, from the first fighter to the second.
    float Gap() const { return Status(1).position.x - Status(0).position.x; }
};

}  // namespace movetest
