/*
 * Connects the .ZVM reader and encoder to the model's file operations and to the world's load and
 * save calls. Loading reads the whole file and parses it into a fresh animated model. It then
 * computes the bounding box and joints and registers the model with the world, deleting it on any
 * failure. Saving finds an animated model by name, or takes the first model when no name is given.
 * It encodes the model into a buffer sized in advance and writes it in one call.
 */
#include <zelvans/model.h>
#include <zelvans/world.h>

#include <cstdio>
#include <new>
#include <vector>

#include "formats/file_bytes.h"
#include "formats/zvm_reader.h"
#include "world/registry.h"

int CZelvansModelAnimated::ReadFromFile(const char* fileName, unsigned long) {
    std::vector<std::uint8_t> bytes;
    // Any failure to read the file is a file error, out of memory included.
    if (zelvans::ReadWholeFile(fileName, zelvans::kMaxFileBytes, bytes) != zelvans::ReaderStatus::kOk)
        return static_cast<int>(ZELVANS_E_FILE);
    // The status becomes ZELVANS_OK, ZELVANS_FAIL for out of memory, or ZELVANS_E_FILE for any
    // other reader failure.
    const zelvans::ReaderStatus status = zelvans::ReadZvm(bytes.data(), bytes.size(), *this);
    return static_cast<int>(zelvans::ReaderStatusResult(status));
}

// The joints take the writer's changes only once the file is open.
int CZelvansModelAnimated::SaveToFile(const char* fileName, unsigned long) {
    if (!fileName) return static_cast<int>(ZELVANS_E_FILE);
    std::FILE* file = std::fopen(fileName, "wb");
    if (!file) return static_cast<int>(ZELVANS_E_FILE);
    // The size is taken first, and EncodeZvm is given a buffer of exactly that many bytes.
    const std::size_t size = zelvans::ZvmEncodedSize(*this);
    std::uint8_t* buffer = new (std::nothrow) std::uint8_t[size];
    if (!buffer) {
        std::fclose(file);
        return static_cast<int>(ZELVANS_FAIL);
    }
    zelvans::EncodeZvm(*this, buffer);
    const bool written = std::fwrite(buffer, 1, size, file) == size;
    delete[] buffer;
    const bool closed = std::fclose(file) == 0;
    // A successful save returns ZELVANS_WRITTEN, not ZELVANS_OK.
    return static_cast<int>(written && closed ? ZELVANS_WRITTEN : ZELVANS_E_FILE);
}

unsigned long CZelvansWorld::LoadModel(const char* fileName, CZelvansModel** model, unsigned long flags) {
    // Checked first, so no model is built when the world has no room for one.
    if (!zelvans::WorldHasModelSlot(*this)) return ZELVANS_FAIL;
    CZelvansModelAnimated* loaded = new (std::nothrow) CZelvansModelAnimated();
    if (!loaded) return ZELVANS_FAIL;
    // Any nonzero result, out of memory included, becomes ZELVANS_FAIL, and the partly filled
    // model is deleted.
    if (loaded->ReadFromFile(fileName, flags) != 0) {
        delete loaded;
        return ZELVANS_FAIL;
    }
    // The bounding box and joint setup run only on a model that was read without error, and before
    // it is registered.
    loaded->BuildBoundingBox();
    loaded->InitJoints(0);
    zelvans::RegisterOptions options;
    options.timer = true;
    options.totals = true;
    options.compile = true;
    if (zelvans::RegisterModel(*this, loaded, &loaded->timer, options) != ZELVANS_OK) {
        delete loaded;
        return ZELVANS_FAIL;
    }
    if (model) *model = loaded;
    return ZELVANS_OK;
}

unsigned long CZelvansWorld::LoadModel(const char* fileName, unsigned long flags) {
    return LoadModel(fileName, nullptr, flags);
}

unsigned long CZelvansWorld::SaveModel(const char* modelName, const char* fileName, unsigned long flags) {
    CZelvansModel* found = nullptr;
    if (!modelName) {
        if (numModels == 0) return ZELVANS_FAIL;
        // A null name takes the first model in the world.
        found = models[0];
    } else if (GetModel(modelName, &found) != ZELVANS_OK) {
        return ZELVANS_FAIL;
    }
    // Only animated models can be saved, so the cast below is made only on that kind.
    if (!found || found->kind != MODEL_KIND_ANIMATED) return ZELVANS_FAIL;
    const int written = static_cast<CZelvansModelAnimated*>(found)->SaveToFile(fileName, flags);
    // The int result of SaveToFile is passed through as an unsigned result code.
    return static_cast<std::uint32_t>(written);
}
