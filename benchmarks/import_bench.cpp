// Import throughput of the BVH and MilkShape readers on generated files: a
// 60-joint, 20,000-frame BVH and a MilkShape mesh of about 30,000 triangles.
// With assimp present, the same bytes go through it for a ratio.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <zelvans/model.h>
#include <zelvans/result.h>
#include "formats/bvh_loader.h"

#include "bench_meshes.h"
#include "bench_platform.h"
#include "formats/ms3d_reader.h"
#include "ms3d_fixture.h"

#if defined(ZELVANS_BENCH_ASSIMP)
#include "bench_assimp.h"
#endif

namespace {

// Root with 6 channels and five limbs of 12, 12, 12, 12 and 11 joints, each
// limb ending in an End Site: 60 joints, at most 14 braces open.
std::string MotionCaptureText(int frames) {
    std::string s =
        "HIERARCHY\nROOT Hips\n{\n\tOFFSET 0.00 0.00 0.00\n"
        "\tCHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation\n";
    const int limbs[5] = {12, 12, 12, 12, 11};
    int channels = 6;
    for (int limb = 0; limb < 5; ++limb) {
        for (int i = 0; i < limbs[limb]; ++i) {
            s += "\tJOINT L" + std::to_string(limb) + "_" + std::to_string(i) +
                 "\n\t{\n\t\tOFFSET 0.00 4.50 0.00\n\t\tCHANNELS 3 Zrotation Xrotation Yrotation\n";
            channels += 3;
        }
        s += "\t\tEnd Site\n\t\t{\n\t\t\tOFFSET 0.00 2.00 0.00\n\t\t}\n";
        for (int i = 0; i < limbs[limb]; ++i) s += "\t}\n";
    }
    s += "}\nMOTION\nFrames:\t" + std::to_string(frames) + "\nFrame Time: 0.0083333\n";
    s.reserve(s.size() + static_cast<std::size_t>(frames) * channels * 10);
    char number[32];
    for (int f = 0; f < frames; ++f) {
        for (int c = 0; c < channels; ++c) {
            const int n = std::snprintf(number, sizeof number, "%.4f ", 40.0 * std::sin(0.01 * f + c));
            s.append(number, static_cast<std::size_t>(n));
        }
        s.back() = '\n';
    }
    return s;
}

const std::string& BvhText() {
    static const std::string text = MotionCaptureText(20000);
    return text;
}

// A grid of 123 x 123 vertices (29,768 triangles) skinned to 20 joints.
const std::vector<std::uint8_t>& Ms3dBytes() {
    static const std::vector<std::uint8_t> bytes = [] {
        animtest::Ms3dRecipe s = zelvans::bench::SkinnedGrid(123, 20);
        for (animtest::Ms3dRecipe::J& joint : s.joints) {
            for (int k = 0; k <= 48; ++k) {
                joint.rotationKeys.push_back({k / 24.0f, 0.1f * k, 0, 0});
                joint.positionKeys.push_back({k / 24.0f, 0, 1, 0});
            }
        }
        return animtest::WriteMs3d(s);
    }();
    return bytes;
}

void BM_BvhImport(benchmark::State& state) {
    zelvans::bench::ScopedClock clock;
    const std::string& text = BvhText();
    for (auto _ : state) {
        CZelvansModelAnimated model;
        CZelvansBVHLoader loader;
        const unsigned long r =
            loader.Load(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), &model, 1);
        if (r != ZELVANS_OK || model.numJoints != 65) state.SkipWithError("BVH import failed");
        benchmark::DoNotOptimize(model.animations[0]);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_BvhImport)->Unit(benchmark::kMillisecond);

// Every corner has values of its own, so every corner but a vertex's first
// becomes a vertex of its own (15,129 vertices become 89,304): the model is
// six times larger than the file's vertex table, and so is the work.
void BM_Ms3dImportEveryCornerDiffers(benchmark::State& state) {
    const std::vector<std::uint8_t>& bytes = Ms3dBytes();
    for (auto _ : state) {
        CZelvansModelAnimated model;
        if (zelvans::LoadMilkShape(bytes.data(), bytes.size(), &model) != ZELVANS_OK)
            state.SkipWithError("import failed");
        if (model.numVertices != 3 * model.numTriangles) state.SkipWithError("corners kept together");
        benchmark::DoNotOptimize(model.vertices);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(bytes.size()));
    state.counters["MB"] = static_cast<double>(bytes.size()) / 1e6;
}
BENCHMARK(BM_Ms3dImportEveryCornerDiffers)->Unit(benchmark::kMillisecond);

constexpr int kGridSide = 123;

// Corners of the grid that agree as a modeller writes a smooth surface: each
// vertex's one normal and texture coordinates. With `creases`, the vertices
// of every tenth column (about 10 % of them) are hard edges, their corners
// on either side with a normal of their own: those vertices split in two.
const std::vector<std::uint8_t>& GridWithCorners(bool creases) {
    static const auto make = [](bool withCreases) {
        animtest::Ms3dRecipe s = zelvans::bench::SkinnedGrid(kGridSide, 20);
        for (const animtest::Ms3dRecipe::T& t : s.triangles) {
            const int ids[3] = {t.a, t.b, t.c};
            float left = 1e9f;
            for (int v : ids) left = std::fmin(left, s.vertices[static_cast<std::size_t>(v)].x);
            std::vector<animtest::Ms3dRecipe::C> corners;
            for (int v : ids) {
                const animtest::Ms3dRecipe::V& p = s.vertices[static_cast<std::size_t>(v)];
                const bool crease = withCreases && static_cast<int>(p.x) % 10 == 5;
                const float side = !crease ? 0.0f : (left < p.x ? -0.6f : 0.6f);
                corners.push_back({{side, 0, 0.8f}, p.x / (kGridSide - 1.0f), p.y / (kGridSide - 1.0f)});
            }
            s.corners.push_back(corners);
        }
        return animtest::WriteMs3d(s);
    };
    static const std::vector<std::uint8_t> smooth = make(false), creased = make(true);
    return creases ? creased : smooth;
}

void ImportGrid(benchmark::State& state, bool creases, std::uint32_t expectedVertices) {
    const std::vector<std::uint8_t>& bytes = GridWithCorners(creases);
    for (auto _ : state) {
        CZelvansModelAnimated model;
        if (zelvans::LoadMilkShape(bytes.data(), bytes.size(), &model) != ZELVANS_OK)
            state.SkipWithError("import failed");
        if (model.numVertices != expectedVertices) state.SkipWithError("unexpected vertex count");
        benchmark::DoNotOptimize(model.vertices);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(bytes.size()));
    state.counters["MB"] = static_cast<double>(bytes.size()) / 1e6;
}

// Like for like with the import before corners kept their own values: no
// vertex splits.
void BM_Ms3dImportSharedCorners(benchmark::State& state) {
    ImportGrid(state, false, kGridSide * kGridSide);
}
BENCHMARK(BM_Ms3dImportSharedCorners)->Unit(benchmark::kMillisecond);

// A realistic model: hard edges on 12 of 123 columns, 1,476 vertices split.
void BM_Ms3dImportHardEdges(benchmark::State& state) {
    ImportGrid(state, true, kGridSide * kGridSide + 12 * kGridSide);
}
BENCHMARK(BM_Ms3dImportHardEdges)->Unit(benchmark::kMillisecond);

#if defined(ZELVANS_BENCH_ASSIMP)
void BM_AssimpBvhImport(benchmark::State& state) {
    const std::string& text = BvhText();
    zelvans::bench::ReadWithAssimp(state, text.data(), text.size(), "bvh");
}
BENCHMARK(BM_AssimpBvhImport)->Unit(benchmark::kMillisecond);

void BM_AssimpMs3dImport(benchmark::State& state) {
    const std::vector<std::uint8_t>& bytes = Ms3dBytes();
    zelvans::bench::ReadWithAssimp(state, bytes.data(), bytes.size(), "ms3d");
}
BENCHMARK(BM_AssimpMs3dImport)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
