// CZelvansWorld: the one object that owns a whole scene, and the library's two
// C entry points. The renderer reads the world's tables and counts directly,
// so the field order is part of the binary contract.
//
// Ownership: the world owns every object added to it and destroys it when it
// is removed or when the world is destroyed; the host never frees them.
// Threading: no locks; the host calls the world and the renderer from the one
// thread that owns the OpenGL context.
#pragma once

#include <cstdint>

#include <zelvans/export.h>
#include <zelvans/math.h>
#include <zelvans/result.h>

class CZelvansCamera;
class CZelvansLight;
class CZelvansModel;
class CZelvansModelAnimated;
class CZelvansModelDynamic;
class CZelvans2DObject;
class CZelvansTimer;
class CZelvansAnimationData;
class CZelvansParticleSystem;
struct _TWOD_OBJECT_PROP;

constexpr unsigned MAX_CAMERAS = 4;
constexpr unsigned MAX_LIGHTS = 8;
constexpr unsigned MAX_MODELS = 16;
constexpr unsigned MAX_TWOD_OBJECTS = 16;

// The `fileType` of AddSkeletonAnimation that reads the file as BVH; any
// other value skips reading.
constexpr unsigned long SKELETON_FILE_BVH = 0xF0000000u;

struct TimerNode {
    CZelvansTimer* timer;
    TimerNode* previous;
    TimerNode* next;
};

// Owns its nodes and their timers; nodes are appended at the tail and never
// removed before the world ends.
struct ZELVANS_API TimerList {
    TimerNode* head;
    std::uint32_t count;

    TimerList();
    ~TimerList();
    // Appends a node owning `timer`; false when no memory.
    bool Append(CZelvansTimer* timer);
};

class ZELVANS_API CZelvansWorld {
public:
    CZelvansCamera* cameras[MAX_CAMERAS];
    CZelvansLight* lights[MAX_LIGHTS];
    CZelvansModel* models[MAX_MODELS];  // a dynamic model's entry is its CZelvansModel part
    CZelvans2DObject* twoDObjects[MAX_TWOD_OBJECTS];
    TimerList* timers;
    std::uint32_t totalVertices;
    std::uint32_t totalTriangles;
    std::uint32_t numModels;
    std::uint32_t numCameras;
    std::uint32_t numLights;
    std::uint32_t numTwoDObjects;
    std::uint32_t animating;  // 1 while the world's animations run
    Box bounds;

    CZelvansWorld();
    ~CZelvansWorld();
    CZelvansWorld(const CZelvansWorld&) = delete;
    CZelvansWorld& operator=(const CZelvansWorld&) = delete;

    // Registry.
    unsigned long GetModel(const char* name, CZelvansModel** model);
    unsigned long GetModel(const char* name, CZelvansModelAnimated** model);
    unsigned long GetModel(const char* name, CZelvansModelDynamic** model);
    unsigned long DeleteModel(const char* name);
    unsigned long Compile();

    // Model files.
    unsigned long LoadModel(const char* fileName, CZelvansModel** model, unsigned long flags);
    unsigned long LoadModel(const char* fileName, unsigned long flags);
    unsigned long SaveModel(const char* modelName, const char* fileName, unsigned long flags);

    // Imports.
    unsigned long Add3DSModel(const char* fileName, float height);
    unsigned long AddMilkShapeModel(const char* fileName, float height);
    unsigned long AddSkeletonAnimation(const char* fileName, unsigned long fileType, const char* modelName,
                                       int loadMotion);

    // Skeletons and animation.
    unsigned long DropModelToFloor(const char* name, float floorY);
    unsigned long LoadKeyFrame(CZelvansAnimationData* animation, unsigned int frame);
    unsigned long StartAllAnimation(unsigned mask);
    unsigned long PauseAllAnimation(unsigned mask, bool stop);
    unsigned long UnpauseAllAnimation(unsigned mask);
    unsigned long AdvanceAllAnimation(unsigned mask);

    // Scene elements.
    unsigned long AddCamera(unsigned kind, CZelvansCamera** camera);
    unsigned long RemoveCamera(CZelvansCamera* camera);
    unsigned long AddLight(const char* fileName, CZelvansLight** light);
    unsigned long AddLight(unsigned type, const char* name);
    unsigned long RemoveLight(const char* name);
    unsigned long GetLight(CZelvansLight** light);
    unsigned long AddFlatGround(float width, float depth, unsigned n, const char* textureFile);
    unsigned long AddSkyDome(float radius, unsigned a, unsigned b, const char* textureFile);
    unsigned long AddWater(unsigned cols, unsigned rows, float spacing, float waveSpeed, float rainDepth,
                           const char* textureFile);
    unsigned long AddParticleSystem(const char* name, CZelvansParticleSystem** out);
    unsigned long Add2DObject(_TWOD_OBJECT_PROP* prop, CZelvans2DObject** object);
};

extern "C" {
// Creates a world, writes it to *world (null on failure) and makes it the
// library's current world. 0, or ZELVANS_FAIL.
ZELVANS_API std::uint32_t ZELVANS_CALL ZelvansStartup(CZelvansWorld** world);
// Destroys the current world, if any, and everything in it. Always 0.
ZELVANS_API std::uint32_t ZELVANS_CALL ZelvansShutdown();
}
