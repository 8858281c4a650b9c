// libFuzzer target: the 3D Studio import over arbitrary bytes, then the
// normals computed from what it accepted (they index the vertices).
#include <cstddef>
#include <cstdint>
#include <memory>

#include <zelvans/model.h>

#include "formats/import_3ds.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto model = std::make_unique<CZelvansModelAnimated>();
    if (zelvans::Import3ds(data, size, *model) != zelvans::ReaderStatus::kOk) return 0;
    for (std::uint32_t t = 0; t < model->numTriangles; ++t) {
        for (std::uint32_t index : model->triangles[t].indices) {
            if (index >= model->numVertices) __builtin_trap();
        }
    }
    model->CalculateNormals();
    return 0;
}
