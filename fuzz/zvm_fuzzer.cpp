// Feeds arbitrary bytes to the model file reader. A file it accepts is then
// set up like a loaded model (bounds, joints, normals, a pose) and written
// back; the written bytes must read again and write back byte for byte.
#include <zelvans/model.h>

#include <cstdint>
#include <cstring>
#include <memory>

#include "formats/zvm_reader.h"

namespace {

std::unique_ptr<std::uint8_t[]> Encode(CZelvansModelAnimated& model, std::size_t* size) {
    *size = zelvans::ZvmEncodedSize(model);
    std::unique_ptr<std::uint8_t[]> bytes(new std::uint8_t[*size]);
    zelvans::EncodeZvm(model, bytes.get());
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CZelvansModelAnimated model;
    if (zelvans::ReadZvm(data, size, model) != zelvans::ReaderStatus::kOk) return 0;

    model.BuildBoundingBox();
    model.InitJoints(0);
    model.CalculateNormals();
    model.UpdateJoint(0);
    model.BuildBoundingBox();

    std::size_t firstSize = 0;
    const std::unique_ptr<std::uint8_t[]> first = Encode(model, &firstSize);
    CZelvansModelAnimated again;
    if (zelvans::ReadZvm(first.get(), firstSize, again) != zelvans::ReaderStatus::kOk) __builtin_trap();
    std::size_t secondSize = 0;
    const std::unique_ptr<std::uint8_t[]> second = Encode(again, &secondSize);
    if (secondSize != firstSize || std::memcmp(first.get(), second.get(), firstSize) != 0) __builtin_trap();
    return 0;
}
