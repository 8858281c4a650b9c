// Save and load of whole files: a .zvm model of about 20,000 triangles and 60
// joints (encoded to and read from memory, so the disk does not blur the
// figure), and a full .fsm move graph (256 states, 512 transitions).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <zelvans/model.h>
#include <zelvans/result.h>

#include "bench_meshes.h"
#include "formats/fsm/fsm_file.h"
#include "formats/fsm/fsm_graph.h"
#include "formats/ms3d_reader.h"
#include "formats/zvm_reader.h"

namespace {

// A 100 x 100 grid (19,602 triangles) skinned to a chain of 60 joints.
std::unique_ptr<CZelvansModelAnimated> LargeModel() {
    // SkinnedGrid(100, 60) gives 100 x 100 = 10,000 vertices and 2 x 99 x 99 = 19,602 triangles,
    // with vertex (x, y) on joint (x + y) % 60. The model is built by passing written MilkShape
    // bytes through the real reader.
    const animtest::Ms3dRecipe s = zelvans::bench::SkinnedGrid(100, 60);
    const std::vector<std::uint8_t> bytes = animtest::WriteMs3d(s);
    auto model = std::make_unique<CZelvansModelAnimated>();
    // A failed load returns null, and both ZVM benchmarks turn that into SkipWithError instead of
    // timing an empty model.
    if (zelvans::LoadMilkShape(bytes.data(), bytes.size(), model.get()) != ZELVANS_OK) return nullptr;
    model->InitJoints(0);
    return model;
}

void BM_ZvmSave(benchmark::State& state) {
    std::unique_ptr<CZelvansModelAnimated> model = LargeModel();
    if (!model) return state.SkipWithError("fixture failed");
    // The buffer is sized once outside the timed loop, so each iteration measures only the encode,
    // overwriting the same bytes.
    std::vector<std::uint8_t> out(zelvans::ZvmEncodedSize(*model));
    for (auto _ : state) {
        zelvans::EncodeZvm(*model, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    // Throughput is iterations times the encoded size; the MB counter reports that size in units
    // of 1e6 bytes.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * out.size()));
    state.counters["MB"] = static_cast<double>(out.size()) / 1e6;
}
BENCHMARK(BM_ZvmSave)->Unit(benchmark::kMillisecond);

void BM_ZvmLoad(benchmark::State& state) {
    std::unique_ptr<CZelvansModelAnimated> source = LargeModel();
    if (!source) return state.SkipWithError("fixture failed");
    std::vector<std::uint8_t> bytes(zelvans::ZvmEncodedSize(*source));
    // Encoded once before timing: every iteration reads the same in-memory bytes.
    zelvans::EncodeZvm(*source, bytes.data());
    for (auto _ : state) {
        // A fresh model each iteration, so no state from the previous read carries over and
        // building its buffers is part of the figure.
        CZelvansModelAnimated model;
        if (zelvans::ReadZvm(bytes.data(), bytes.size(), model) != zelvans::ReaderStatus::kOk)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(model.vertices);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
    state.counters["MB"] = static_cast<double>(bytes.size()) / 1e6;
}
BENCHMARK(BM_ZvmLoad)->Unit(benchmark::kMillisecond);

// Every state, transition and shortcut slot in use.
std::unique_ptr<zelvans::fsm::FsmGraph> FullGraph() {
    auto doc = std::make_unique<zelvans::fsm::FsmGraph>();
    for (int s = 0; s < zelvans::fsm::kMaxStates; ++s) {
        // The returned slot is used, not s. Positions run 16 per row, 150 apart: s = 17 gives
        // (190, 190).
        const std::int32_t slot = doc->addState(40 + (s % 16) * 150, 40 + (s / 16) * 150);
        std::snprintf(doc->states[slot].name, sizeof doc->states[slot].name, "move%d", s);
        std::snprintf(doc->states[slot].animationFileName, sizeof doc->states[slot].animationFileName,
                      "move%d.zva", s);
    }
    // State 0 is marked as the start twice over: by its flag and by startingState.
    doc->states[0].flags = zelvans::fsm::kStartingStateFlag;
    doc->startingState = 0;
    for (int c = 0; c < zelvans::fsm::kMaxShortcuts; ++c) doc->addShortcut(60 + c * 3, 2600, c);
    for (int t = 0; t < zelvans::fsm::kMaxTransitions; ++t) {
        const std::int32_t slot = doc->addTransition(100 + t, 120 + t);
        zelvans::fsm::FsmTransition& line = doc->transitions[slot];
        // Each of the 256 states starts exactly two of the 512 transitions. For example, t = 300
        // runs from 44 to (2101 % 256) = 53.
        line.fromState = t % zelvans::fsm::kMaxStates;
        line.toState = (t * 7 + 1) % zelvans::fsm::kMaxStates;
        line.connected = 1;
        line.buttonCommand = 16;
        line.activeTimePercentage = 100.0f;
        line.blendingLength = 0.15f;
    }
    return doc;
}

void BM_FsmSave(benchmark::State& state) {
    std::unique_ptr<zelvans::fsm::FsmGraph> doc = FullGraph();
    std::size_t bytes = 0;
    for (auto _ : state) {
        // A new string each iteration, so building the text is timed along with formatting.
        const std::string text = zelvans::fsm::WriteFsm(*doc);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    // Every write of the same graph has the same size, so the last one stands for all.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_FsmSave)->Unit(benchmark::kMillisecond);

void BM_FsmLoad(benchmark::State& state) {
    // The text is written once from a temporary graph, so only ReadFsm is inside the loop.
    const std::string text = zelvans::fsm::WriteFsm(*FullGraph());
    for (auto _ : state) {
        auto doc = std::make_unique<zelvans::fsm::FsmGraph>();
        const char* reason = nullptr;
        // ReadFsm fills reason on failure, and that text becomes the skip message.
        if (!zelvans::fsm::ReadFsm(text.data(), text.size(), *doc, &reason)) state.SkipWithError(reason);
        benchmark::DoNotOptimize(doc->numStates);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_FsmLoad)->Unit(benchmark::kMillisecond);

}  // namespace
