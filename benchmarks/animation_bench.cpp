// Per-frame animation cost: 16 characters (or one) of 60 joints, keys at
// 30 fps. Reported per joint and per character-frame; the cursors keep it flat
// whatever the animation length.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <new>

#include <zelvans/animation.h>
#include <zelvans/joint.h>
#include <zelvans/model.h>
#include <zelvans/world.h>

#include "bench_platform.h"
#include "bench_statistics.h"
#include "world/registry.h"

namespace {

constexpr unsigned kMaxCharacters = 16;
constexpr unsigned kJoints = 60;
constexpr double kFrameMs = 1000.0 / 60.0;

// A 60-joint tree (parents before children) with one animation of `seconds`
// length, a position and a rotation key per joint every 1/30 s.
void AddAnimation(CZelvansModelAnimated& model, const char* name, int seconds, float phase) {
    CZelvansAnimationData* a = nullptr;
    model.AddNewAnimation(name, 0, &a);
    a->numFrames = 30.0f * seconds;
    a->duration = 1000.0f * seconds;
    const int keys = 30 * seconds + 1;
    for (unsigned j = 0; j < kJoints; ++j) {
        for (int k = 0; k < keys; ++k) {
            const float t = k * 1000.0f / 30.0f;
            const float s = std::sin(0.1f * k + phase + j);
            const float position[3] = {0.1f * s, 1.0f, 0.05f * s};
            const float rotation[3] = {0.5f * s, 0.25f * s, -0.3f * s};
            a->tracks[j]->InsertKey(KEY_POSITION, t, position);
            a->tracks[j]->InsertKey(KEY_ROTATION, t, rotation);
        }
    }
}

struct Scene {
    zelvans::bench::ScopedClock clock;
    CZelvansWorld world;
    CZelvansModelAnimated* characters[kMaxCharacters] = {};
    unsigned count = 0;

    Scene(int seconds, int boxes, unsigned characterCount) : count(characterCount) {
        for (unsigned c = 0; c < count; ++c) {
            CZelvansModelAnimated* model = new CZelvansModelAnimated;
            for (unsigned j = 0; j < kJoints; ++j) {
                CZelvansJoint* joint = nullptr;
                model->AddNewJoint(&joint, j == 0 ? 255u : (j - 1) / 2);
                joint->rotationOrder = static_cast<std::uint8_t>(1 + j % 6);
            }
            model->InitJoints(0);
            AddAnimation(*model, "walk", seconds, 0.3f * c);
            AddAnimation(*model, "punch", seconds, 1.0f + c);
            for (int b = 0; b < boxes; ++b)
                model->AddOBB(static_cast<unsigned char>(b * 7), 0, 0.2f, 0.5f, 0.2f, false);
            model->LoadFrame(model->animations[0], 0);
            std::snprintf(model->name, sizeof model->name, "fighter%u", c);
            zelvans::RegisterOptions options;
            options.timer = true;
            zelvans::RegisterModel(world, model, &model->timer, options);
            characters[c] = model;
        }
        world.StartAllAnimation(4);
    }
};

Scene* NewScene(const benchmark::State& state) {
    return new Scene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                     static_cast<unsigned>(state.range(2)));
}

void SetJointCounters(benchmark::State& state, const Scene& scene) {
    const double characterFrames = static_cast<double>(state.iterations()) * scene.count;
    state.counters["per_joint_frame"] = benchmark::Counter(
        characterFrames * kJoints, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["per_character_frame"] =
        benchmark::Counter(characterFrames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// seconds: clip length; boxes: hit boxes per character; characters: 16, or
// one for the single-character figures (everything then stays in cache).
void AddSceneArgs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"seconds", "boxes", "characters"})->ArgsProduct({{1, 2, 60}, {0, 8}, {16}})->Args({2, 0, 1});
    b->ComputeStatistics("min", zelvans::bench::Fastest);
}

void BM_AdvanceAllAnimation(benchmark::State& state) {
    std::unique_ptr<Scene> owned(NewScene(state));
    Scene& scene = *owned;
    for (auto _ : state) {
        scene.clock.clock.AdvanceMs(kFrameMs);
        benchmark::DoNotOptimize(scene.world.AdvanceAllAnimation(4));
    }
    SetJointCounters(state, scene);
}
// boxes:0 is the skeleton alone (keys, joint matrices, parents); boxes:8 adds
// posing eight hit boxes per character, as a fighter carries.
BENCHMARK(BM_AdvanceAllAnimation)->Apply(AddSceneArgs);

void BM_BlendAnimation(benchmark::State& state) {
    std::unique_ptr<Scene> owned(NewScene(state));
    Scene& scene = *owned;
    const float duration = 1000.0f * static_cast<float>(state.range(0));
    double now = 0.0;
    for (auto _ : state) {
        scene.clock.clock.AdvanceMs(kFrameMs);
        now += kFrameMs;
        if (now >= duration) {  // blending does not loop by itself
            for (unsigned c = 0; c < scene.count; ++c) scene.characters[c]->StartAnimation();
            for (unsigned c = 0; c < scene.count; ++c) {
                CZelvansModelAnimated* m = scene.characters[c];
                m->LoadFrame(m->animations[1], 0);  // rewinds both
                m->LoadFrame(m->animations[0], 0);
            }
            now = 0.0;
        }
        for (unsigned c = 0; c < scene.count; ++c)
            benchmark::DoNotOptimize(scene.characters[c]->BlendAnimation(0, 1, 1, 1, 0.5f, 0));
    }
    SetJointCounters(state, scene);
}
BENCHMARK(BM_BlendAnimation)->Apply(AddSceneArgs);

}  // namespace
