#include <zelvans/model.h>
#include <zelvans/world.h>

#include <cstdio>
#include <new>

#include "formats/zvm_reader.h"
#include "world/registry.h"

namespace {

// Reads a whole file into a new buffer (null for an empty file). False when
// the file cannot be opened or read.
bool ReadWholeFile(const char* fileName, std::uint8_t** data, std::size_t* size) {
    *data = nullptr;
    *size = 0;
    if (!fileName) return false;
    std::FILE* file = std::fopen(fileName, "rb");
    if (!file) return false;
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    const long length = ok ? std::ftell(file) : -1;
    ok = ok && length >= 0 && std::fseek(file, 0, SEEK_SET) == 0;
    if (ok && length > 0) {
        *data = new (std::nothrow) std::uint8_t[static_cast<std::size_t>(length)];
        ok = *data &&
             std::fread(*data, 1, static_cast<std::size_t>(length), file) == static_cast<std::size_t>(length);
        if (ok) *size = static_cast<std::size_t>(length);
    }
    std::fclose(file);
    if (!ok) {
        delete[] * data;
        *data = nullptr;
    }
    return ok;
}

}  // namespace

int CZelvansModelAnimated::ReadFromFile(const char* fileName, unsigned long) {
    std::uint8_t* data = nullptr;
    std::size_t size = 0;
    if (!ReadWholeFile(fileName, &data, &size)) return static_cast<int>(ZELVANS_E_FILE);
    const zelvans::ZvmStatus status = zelvans::ReadZvm(data, size, *this);
    delete[] data;
    return static_cast<int>(zelvans::ZvmStatusResult(status));
}

// The joints take the writer's changes only once the file is open.
int CZelvansModelAnimated::SaveToFile(const char* fileName, unsigned long) {
    if (!fileName) return static_cast<int>(ZELVANS_E_FILE);
    std::FILE* file = std::fopen(fileName, "wb");
    if (!file) return static_cast<int>(ZELVANS_E_FILE);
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
    return static_cast<int>(written && closed ? ZELVANS_WRITTEN : ZELVANS_E_FILE);
}

unsigned long CZelvansWorld::LoadModel(const char* fileName, CZelvansModel** model, unsigned long flags) {
    if (!zelvans::WorldHasModelSlot(*this)) return ZELVANS_FAIL;
    CZelvansModelAnimated* loaded = new (std::nothrow) CZelvansModelAnimated();
    if (!loaded) return ZELVANS_FAIL;
    if (loaded->ReadFromFile(fileName, flags) != 0) {
        delete loaded;
        return ZELVANS_FAIL;
    }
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
        found = models[0];
    } else if (GetModel(modelName, &found) != ZELVANS_OK) {
        return ZELVANS_FAIL;
    }
    if (!found || found->kind != MODEL_KIND_ANIMATED) return ZELVANS_FAIL;
    const int written = static_cast<CZelvansModelAnimated*>(found)->SaveToFile(fileName, flags);
    return static_cast<std::uint32_t>(written);
}
