// The peer side of the import benchmarks: assimp reading the same bytes from
// memory, with no post-processing, timed as our readers are.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>

#include <assimp/scene.h>
#include <assimp/Importer.hpp>

namespace zelvans::bench {

// `hint` is the file ending assimp picks its reader by ("bvh", "ms3d", "3ds").
inline void ReadWithAssimp(benchmark::State& state, const void* data, std::size_t size, const char* hint) {
    for (auto _ : state) {
        Assimp::Importer importer;
        const aiScene* scene = importer.ReadFileFromMemory(data, size, 0, hint);
        if (scene == nullptr) state.SkipWithError(importer.GetErrorString());
        benchmark::DoNotOptimize(scene);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(size));
}

}  // namespace zelvans::bench
