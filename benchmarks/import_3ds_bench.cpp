// .3ds import throughput on a generated scene of four grid meshes (10,000
// vertices and 19,602 faces each, with texture coordinates and one material).
// With assimp present, the same bytes go through it for a ratio.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <zelvans/model.h>

#include "chunk_writer.h"
#include "formats/import_3ds.h"

#if defined(ZELVANS_BENCH_ASSIMP)
#include "bench_assimp.h"
#endif

namespace {

using zelvans::testing::Chunk;
using Bytes = Chunk::Bytes;

// With 100 per side, a grid has 10,000 vertices and 19,602 faces. Both counts are written as U16
// below, so they must stay under 65,536.
constexpr unsigned kSide = 100;

Chunk GridObject(int index) {
    Chunk points(0x4110), uv(0x4140), faces(0x4120);
    points.U16(kSide * kSide);
    uv.U16(kSide * kSide);
    for (unsigned r = 0; r < kSide; ++r) {
        for (unsigned c = 0; c < kSide; ++c) {
            // x follows the column, y is a sine ripple, and z follows the row plus 120 per grid
            // index. Each grid spans 99 along z, so the four grids do not overlap.
            points.F32(static_cast<float>(c))
                .F32(std::sin(0.1f * static_cast<float>(r + c)))
                .F32(static_cast<float>(r) + 120.0f * index);
            // Texture coordinates run from 0 to 0.99 in steps of 1/kSide.
            uv.F32(static_cast<float>(c) / kSide).F32(static_cast<float>(r) / kSide);
        }
    }
    faces.U16(2 * (kSide - 1) * (kSide - 1));
    for (unsigned r = 0; r + 1 < kSide; ++r) {
        for (unsigned c = 0; c + 1 < kSide; ++c) {
            // Each cell gives two triangles, a-d-b and b-d-e. The cell r = 0, c = 0 has a = 0, b =
            // 1, d = 100, e = 101.
            const unsigned a = r * kSide + c, b = a + 1, d = a + kSide, e = d + 1;
            faces.U16(a).U16(d).U16(b).U16(7);
            faces.U16(b).U16(d).U16(e).U16(7);
        }
    }
    Chunk assignment(0x4130);
    // The faces chunk nests a material assignment that names "skin", the material defined in
    // SceneBytes, with a count of 1 and face index 0.
    assignment.Text("skin").U16(1).U16(0);
    faces.Add(assignment);
    Chunk mesh(0x4100);
    mesh.Add(points).Add(uv).Add(faces);
    Chunk object(0x4000);
    object.Text("grid" + std::to_string(index)).Add(mesh);
    return object;
}

const Bytes& SceneBytes() {
    // A static local, built once on the first call. Both benchmarks share the same bytes, and
    // building them is never timed.
    static const Bytes bytes = [] {
        Chunk material(0xAFFF);
        material.Add(Chunk(0xA000).Text("skin"));
        Chunk editor(0x3D3D);
        editor.Add(material);
        for (int i = 0; i < 4; ++i) editor.Add(GridObject(i));
        Chunk main(0x4D4D);
        main.Add(Chunk(0x0002).U16(3).U16(0)).Add(editor);
        return main.Encode();
    }();
    return bytes;
}

void Bm3dsImport(benchmark::State& state) {
    const Bytes& bytes = SceneBytes();
    for (auto _ : state) {
        CZelvansModelAnimated model;
        // A fresh model per iteration, so every import starts empty.
        if (zelvans::Import3ds(bytes.data(), bytes.size(), model) != zelvans::ReaderStatus::kOk) {
            state.SkipWithError("import failed");
        }
        benchmark::DoNotOptimize(model.vertices);
    }
    // Both factors are widened to 64 bits before they are multiplied.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(bytes.size()));
    state.counters["MB"] = static_cast<double>(bytes.size()) / 1e6;
}
BENCHMARK(Bm3dsImport)->Name("BM_3dsImport")->Unit(benchmark::kMillisecond);

#if defined(ZELVANS_BENCH_ASSIMP)
void BmAssimp3dsImport(benchmark::State& state) {
    const Bytes& bytes = SceneBytes();
    // The identical bytes go to assimp with a "3ds" hint, so the two figures compare directly.
    zelvans::bench::ReadWithAssimp(state, bytes.data(), bytes.size(), "3ds");
}
BENCHMARK(BmAssimp3dsImport)->Name("BM_Assimp3dsImport")->Unit(benchmark::kMillisecond);
#endif

}  // namespace
