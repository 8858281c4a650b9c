// CZelvansWorld::Add3DSModel: a model from a 3D Studio file.
#include <new>

#include <zelvans/model.h>
#include <zelvans/world.h>

#include "formats/import_3ds.h"
#include "world/registry.h"

unsigned long CZelvansWorld::Add3DSModel(const char* fileName, float height) {
    if (!zelvans::WorldHasModelSlot(*this)) return ZELVANS_FAIL;
    CZelvansModelAnimated* model = new (std::nothrow) CZelvansModelAnimated;
    if (!model) return ZELVANS_FAIL;
    // The height is only stored: the vertices keep the file's scale.
    model->height = height;
    if (zelvans::Import3dsFile(fileName, *model) != zelvans::ReaderStatus::kOk) {
        delete model;
        return ZELVANS_FAIL;
    }
    zelvans::NameModelFromPath(model->name, fileName);
    // The import has set the normals from the file's smoothing groups.
    model->BuildBoundingBox();
    zelvans::RegisterOptions options;
    options.totals = true;
    options.compile = true;
    if (zelvans::RegisterModel(*this, model, nullptr, options) != ZELVANS_OK) {
        delete model;
        return ZELVANS_FAIL;
    }
    return ZELVANS_OK;
}
