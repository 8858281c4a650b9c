// Import by file name: the extension picks the world's import, and a failed
// import leaves the world as it was.
#include <zelvans/file_import.h>

#include <cstdio>
#include <cstring>
#include <new>

#include <zelvans/model.h>
#include <zelvans/world.h>

#include "animation/pose.h"
#include "formats/ms3d_reader.h"
#include "formats/names.h"
#include "formats/text_scan.h"
#include "world/registry.h"

namespace {

struct KindByExtension {
    const char* extension;
    std::uint32_t kind;
};

constexpr KindByExtension kKinds[] = {
    {"zvm", IMPORT_FILE_ZVM},
    {"ms3d", IMPORT_FILE_MS3D},
    {"bvh", IMPORT_FILE_BVH},
    {"3ds", IMPORT_FILE_3DS},
};

// The text after the last '.' of the file name part; null when there is none.
const char* ExtensionOf(const char* fileName) {
    const char* dot = nullptr;
    for (const char* p = fileName; *p; ++p) {
        if (*p == '/' || *p == '\\')
            dot = nullptr;
        else if (*p == '.')
            dot = p;
    }
    return dot ? dot + 1 : nullptr;
}

bool CanOpen(const char* fileName) {
    std::FILE* file = std::fopen(fileName, "rb");
    if (!file) return false;
    std::fclose(file);
    return true;
}

// The model the last successful add put at the end of the table.
CZelvansModelAnimated* Added(CZelvansWorld& world, std::uint32_t before) {
    if (world.numModels != before + 1 || world.numModels > MAX_MODELS) return nullptr;
    CZelvansModel* model = world.models[world.numModels - 1];
    return model && model->kind == MODEL_KIND_ANIMATED ? static_cast<CZelvansModelAnimated*>(model) : nullptr;
}

// Takes the model that just became the last entry back out again, with the
// totals and bounds from before it came. Its timer stays in the world's list,
// as timers do until the world ends.
void TakeBack(CZelvansWorld& world, std::uint32_t before, const Box& boundsBefore) {
    if (world.numModels != before + 1) return;
    const CZelvansModel* model = world.models[before];
    if (model) {
        world.totalVertices -= model->numVertices;
        world.totalTriangles -= model->numTriangles;
    }
    zelvans::RemoveModelAt(world, before);
    world.bounds = boundsBefore;
}

unsigned long AddByKind(CZelvansWorld& world, std::uint32_t kind, const char* fileName, float height,
                        const char** reason) {
    switch (kind) {
        case IMPORT_FILE_ZVM:
            *reason = "not a valid model file (.zvm)";
            return world.LoadModel(fileName, nullptr, 0);
        case IMPORT_FILE_MS3D:
            *reason = "not a MilkShape 3D version 4 file";
            if (!(height > 0.0f) && ZelvansMilkShapeHeight(fileName, &height) != ZELVANS_OK)
                return ZELVANS_FAIL;
            return world.AddMilkShapeModel(fileName, height);
        case IMPORT_FILE_BVH:
            *reason = "cannot import the BVH file";
            return world.AddSkeletonAnimation(fileName, SKELETON_FILE_BVH, nullptr, 1);
        case IMPORT_FILE_3DS:
            *reason = "not a readable 3D Studio file";
            return world.Add3DSModel(fileName, 0.0f);
        default:
            *reason = "unknown file kind (expected .zvm, .ms3d, .bvh or .3ds)";
            return ZELVANS_FAIL;
    }
}

}  // namespace

ZELVANS_API std::uint32_t ZELVANS_CALL ZelvansImportKind(const char* fileName) {
    const char* extension = fileName ? ExtensionOf(fileName) : nullptr;
    if (!extension) return IMPORT_FILE_UNKNOWN;
    for (const KindByExtension& k : kKinds) {
        if (zelvans::EqualNoCase(extension, k.extension)) return k.kind;
    }
    return IMPORT_FILE_UNKNOWN;
}

ZELVANS_API std::uint32_t ZELVANS_CALL ZelvansMilkShapeHeight(const char* fileName, float* height) {
    if (!fileName || !height) return ZELVANS_FAIL;
    CZelvansModelAnimated* probe = new (std::nothrow) CZelvansModelAnimated;
    if (!probe) return ZELVANS_FAIL;
    const bool read = zelvans::LoadMilkShape(fileName, probe) == ZELVANS_OK;
    if (read) {
        // Scaled to height 1, the scale is the inverse of the file's own height.
        probe->height = 1.0f;
        probe->AdjustVertices();
        *height = probe->scale > 0.0f ? 1.0f / probe->scale : 1.0f;
    }
    zelvans::DestroyModel(probe);
    return read ? ZELVANS_OK : ZELVANS_FAIL;
}

ZELVANS_API std::uint32_t ZELVANS_CALL ZelvansImportFile(CZelvansWorld* world, const char* fileName,
                                                         float height, CZelvansModelAnimated** model,
                                                         const char** reason) {
    const char* unused = nullptr;
    const char*& why = reason ? *reason : unused;
    why = "";
    if (model) *model = nullptr;
    if (!world || !fileName) {
        why = "no world or no file name";
        return ZELVANS_FAIL;
    }
    const std::uint32_t kind = ZelvansImportKind(fileName);
    if (kind != IMPORT_FILE_UNKNOWN && !CanOpen(fileName)) {
        why = "cannot open the file";
        return ZELVANS_FAIL;
    }
    if (kind != IMPORT_FILE_UNKNOWN && !zelvans::WorldHasModelSlot(*world)) {
        why = "the world's model table is full";
        return ZELVANS_FAIL;
    }
    const std::uint32_t before = world->numModels;
    const Box boundsBefore = world->bounds;
    if (AddByKind(*world, kind, fileName, height, &why) != ZELVANS_OK) return ZELVANS_FAIL;
    CZelvansModelAnimated* added = Added(*world, before);
    if (!added) {
        TakeBack(*world, before, boundsBefore);
        why = "the file holds no animated model";
        return ZELVANS_FAIL;
    }
    if (kind == IMPORT_FILE_BVH && added->numJoints == 0) {
        TakeBack(*world, before, boundsBefore);
        why = "no HIERARCHY with joints in the BVH file";
        return ZELVANS_FAIL;
    }
    why = "";
    // A .zvm model plays its first animation too, like the imports.
    zelvans::PlayFirstAnimation(*added);
    if (model) *model = added;
    return ZELVANS_OK;
}
