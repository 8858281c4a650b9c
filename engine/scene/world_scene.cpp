// The world's operations on cameras, lights and 2D objects.
#include <new>

#include <zelvans/camera.h>
#include <zelvans/light.h>
#include <zelvans/overlay2d.h>
#include <zelvans/world.h>

#include "formats/names.h"
#include "scene/scene_hooks.h"

namespace {

// Uses nothrow new, so running out of memory gives null instead of throwing; any kind other than
// the four listed also gives null.
CZelvansCamera* NewCamera(unsigned kind) {
    switch (kind) {
        case CAMERA_FREE: {
            CZelvansFreeCamera* camera = new (std::nothrow) CZelvansFreeCamera;
            // A free camera is useless without its position.
            if (camera && !camera->position) {
                delete camera;
                return nullptr;
            }
            return camera;
        }
        case CAMERA_TRACKBALL:
            return new (std::nothrow) CZelvansTrackballCamera;
        case CAMERA_ORTHO:
            return new (std::nothrow) CZelvansOrthoCamera;
        case CAMERA_AUTO_TRACKBALL:
            return new (std::nothrow) CZelvansAutoTrackballCamera;
        default:
            return nullptr;
    }
}

// Removes entry `slot` of a table whose used entries are 0 .. count - 1,
// moving the later ones down and clearing the freed slot.
template <typename T, unsigned N>
void RemoveSlot(T* (&table)[N], std::uint32_t& count, std::uint32_t slot) {
    // Stops at count - 1 and at the table's size, so it never reads past the array. For example,
    // with count 4 and slot 1, entries 2 and 3 move down to 1 and 2.
    for (std::uint32_t i = slot; i + 1 < count && i + 1 < N; ++i) table[i] = table[i + 1];
    // After the shift, the last used entry is a duplicate of the one before it, so it is cleared
    // to null.
    if (count > 0 && count <= N) table[count - 1] = nullptr;
    --count;
}

}  // namespace

// A full table fails before anything is built. On success the new camera goes at index numCameras
// and the world owns it from then on.
unsigned long CZelvansWorld::AddCamera(unsigned kind, CZelvansCamera** camera) {
    if (numCameras >= MAX_CAMERAS) return ZELVANS_FAIL;
    // An unknown kind creates nothing, and says so: the caller's pointer
    // stays unset.
    if (kind > CAMERA_AUTO_TRACKBALL) return ZELVANS_FAIL;
    CZelvansCamera* made = NewCamera(kind);
    if (!made) return ZELVANS_FAIL;
    // Storing before incrementing keeps every entry from 0 to numCameras - 1 non-null.
    cameras[numCameras] = made;
    ++numCameras;
    // The out-pointer is optional; the camera is registered either way.
    if (camera) *camera = made;
    return ZELVANS_OK;
}

// Matches by pointer identity. A camera not in the table fails and is left alive.
unsigned long CZelvansWorld::RemoveCamera(CZelvansCamera* camera) {
    if (!camera) return ZELVANS_FAIL;
    for (std::uint32_t i = 0; i < numCameras && i < MAX_CAMERAS; ++i) {
        if (cameras[i] != camera) continue;
        // Destroyed before its slot is closed, so once this returns the table never holds the
        // freed pointer.
        zelvans::DestroyCamera(camera);
        RemoveSlot(cameras, numCameras, i);
        return ZELVANS_OK;
    }
    return ZELVANS_FAIL;
}

// The light starts as LIGHT_COLORS_ONLY with an empty name, and LoadFromFile then fills its
// settings.
unsigned long CZelvansWorld::AddLight(const char* fileName, CZelvansLight** light) {
    if (numLights >= MAX_LIGHTS) return ZELVANS_FAIL;
    CZelvansLight* made = new (std::nothrow) CZelvansLight(LIGHT_COLORS_ONLY, "");
    if (!made) return ZELVANS_FAIL;
    // A file that cannot be read adds nothing.
    if (made->LoadFromFile(fileName) != ZELVANS_OK) {
        // Freed with DestroyLight, the same way the world's destructor frees lights.
        zelvans::DestroyLight(made);
        return ZELVANS_FAIL;
    }
    lights[numLights] = made;
    ++numLights;
    if (light) *light = made;
    return ZELVANS_OK;
}

// Unlike the file overload, this one hands back no pointer; the new light is lights[numLights -
// 1].
unsigned long CZelvansWorld::AddLight(unsigned type, const char* name) {
    if (numLights >= MAX_LIGHTS) return ZELVANS_FAIL;
    CZelvansLight* made = new (std::nothrow) CZelvansLight(type, name);
    if (!made) return ZELVANS_FAIL;
    lights[numLights] = made;
    ++numLights;
    return ZELVANS_OK;
}

unsigned long CZelvansWorld::RemoveLight(const char* name) {
    if (!name) return ZELVANS_FAIL;
    for (std::uint32_t i = 0; i < numLights && i < MAX_LIGHTS; ++i) {
        // Names compare ignoring case, and null entries are skipped. Only the first match is
        // removed, so duplicate names need one call each.
        if (!lights[i] || !zelvans::EqualNoCase(lights[i]->name, name)) continue;
        zelvans::DestroyLight(lights[i]);
        RemoveSlot(lights, numLights, i);
        return ZELVANS_OK;
    }
    return ZELVANS_FAIL;
}

// Returns the first entry of the table rather than searching. On an empty table it fails and
// leaves *light untouched.
unsigned long CZelvansWorld::GetLight(CZelvansLight** light) {
    if (!light || numLights == 0) return ZELVANS_FAIL;
    *light = lights[0];
    return ZELVANS_OK;
}

// A null prop or a full table fails before anything is constructed.
unsigned long CZelvansWorld::Add2DObject(_TWOD_OBJECT_PROP* prop, CZelvans2DObject** object) {
    if (!prop || numTwoDObjects >= MAX_TWOD_OBJECTS) return ZELVANS_FAIL;
    CZelvans2DObject* made = new (std::nothrow) CZelvans2DObject(prop);
    if (!made) return ZELVANS_FAIL;
    // If textures were asked for but the textures array is null, the build is treated as failed
    // and the object is discarded.
    if (prop->numTextures > 0 && !made->textures) {
        delete made;
        return ZELVANS_FAIL;
    }
    twoDObjects[numTwoDObjects] = made;
    ++numTwoDObjects;
    if (object) *object = made;
    return ZELVANS_OK;
}
