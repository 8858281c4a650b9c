/// @file
/// CZelvansWorld: the one object that owns a whole scene, and the library's two
/// C entry points. The renderer reads the world's tables and counts directly,
/// so the field order is part of the binary contract.
///
/// Ownership: the world owns every object added to it and destroys it when it
/// is removed or when the world is destroyed; the host never frees them.
/// Threading: no locks; the host calls the world and the renderer from the one
/// thread that owns the OpenGL context.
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

constexpr unsigned MAX_CAMERAS = 4;        ///< cameras a world holds at most
constexpr unsigned MAX_LIGHTS = 8;         ///< lights a world holds at most
constexpr unsigned MAX_MODELS = 16;        ///< models (of every kind) a world holds at most
constexpr unsigned MAX_TWOD_OBJECTS = 16;  ///< 2D overlay objects a world holds at most

/// The `fileType` of AddSkeletonAnimation that reads the file as BVH; any
/// other value skips reading.
constexpr unsigned long SKELETON_FILE_BVH = 0xF0000000u;

/// One entry of the world's timer list.
struct TimerNode {
    CZelvansTimer* timer;  ///< owned by the list
    TimerNode* previous;   ///< the node before; null for the head
    TimerNode* next;       ///< the node after; null for the tail
};

/// Owns its nodes and their timers; nodes are appended at the tail and never
/// removed before the world ends.
struct ZELVANS_API TimerList {
    TimerNode* head;      ///< first node; null when empty
    std::uint32_t count;  ///< nodes in the list

    /// Empty.
    TimerList();
    /// Destroys every node and its timer.
    ~TimerList();
    /// Appends a node owning `timer`; false when no memory.
    bool Append(CZelvansTimer* timer);
};

/// The scene: it owns every model, camera, light and 2D object added to it.
/// Made by ZelvansStartup, destroyed by ZelvansShutdown. Adding operations
/// return 0, or ZELVANS_FAIL with the world unchanged.
class ZELVANS_API CZelvansWorld {
public:
    CZelvansCamera* cameras[MAX_CAMERAS];             ///< slots 0 to numCameras - 1 are used
    CZelvansLight* lights[MAX_LIGHTS];                ///< slots 0 to numLights - 1 are used
    CZelvansModel* models[MAX_MODELS];                ///< a dynamic model's entry is its CZelvansModel part
    CZelvans2DObject* twoDObjects[MAX_TWOD_OBJECTS];  ///< slots 0 to numTwoDObjects - 1 are used
    TimerList* timers;                                ///< owns every model's clock
    std::uint32_t totalVertices;   ///< vertices of the models added with counts (imports, model files)
    std::uint32_t totalTriangles;  ///< triangles of the same models
    std::uint32_t numModels;       ///< used slots of `models`, in the order added
    std::uint32_t numCameras;      ///< used slots of `cameras`
    std::uint32_t numLights;       ///< used slots of `lights`
    std::uint32_t numTwoDObjects;  ///< used slots of `twoDObjects`
    std::uint32_t animating;       ///< 1 while the world's animations run
    Box bounds;                    ///< union of the models' bounding boxes, as of the last Compile

    /// An empty world; hosts call ZelvansStartup instead.
    CZelvansWorld();
    /// Destroys everything the world holds.
    ~CZelvansWorld();
    CZelvansWorld(const CZelvansWorld&) = delete;
    CZelvansWorld& operator=(const CZelvansWorld&) = delete;

    // Registry.
    /// Writes the first model named exactly `name` to *model. 0, or ZELVANS_FAIL when none is.
    unsigned long GetModel(const char* name, CZelvansModel** model);
    /// The same for an animated model. 0, or ZELVANS_FAIL when none is, or it is not animated.
    unsigned long GetModel(const char* name, CZelvansModelAnimated** model);
    /// The same for a dynamic model (the object itself, not its base part).
    unsigned long GetModel(const char* name, CZelvansModelDynamic** model);
    /// Destroys the model named exactly `name`; later models move down a slot.
    /// 0, or ZELVANS_FAIL when none is. Pointers to it become invalid.
    unsigned long DeleteModel(const char* name);
    /// Recomputes `bounds` from the models. Always 0.
    unsigned long Compile();

    // Model files.
    /// Adds an animated model read from a .zvm file, named after the file,
    /// and writes it to *model (`model` may be null). 0, or ZELVANS_FAIL
    /// (file unreadable, table full). `flags` is not read.
    unsigned long LoadModel(const char* fileName, CZelvansModel** model, unsigned long flags);
    /// LoadModel without handing the model back.
    unsigned long LoadModel(const char* fileName, unsigned long flags);
    /// Writes the animated model named `modelName` to a .zvm file. 1 (the
    /// writer's success), or ZELVANS_FAIL (no such animated model, file not written).
    unsigned long SaveModel(const char* modelName, const char* fileName, unsigned long flags);

    // Imports.
    /// Adds an animated model read from a 3D Studio (.3ds) file, named after
    /// the file; `height` is not read (the file's size is kept). 0, or ZELVANS_FAIL.
    unsigned long Add3DSModel(const char* fileName, float height);
    /// Adds a skinned model read from a MilkShape 3D (.ms3d, version 4) file,
    /// named after the file and scaled to `height` world units (must be above
    /// 0; ZelvansImportFile also takes 0 for the file's own size). Its first
    /// animation is current. 0, or ZELVANS_FAIL.
    unsigned long AddMilkShapeModel(const char* fileName, float height);
    /// Reads a BVH file (`fileType` SKELETON_FILE_BVH): its skeleton replaces
    /// the joints of the animated model named `modelName`, or of a new model
    /// named after the file when `modelName` is null; a nonzero `loadMotion`
    /// also adds its motion as an animation, current when none was. 0, or
    /// ZELVANS_FAIL (nothing changed).
    unsigned long AddSkeletonAnimation(const char* fileName, unsigned long fileType, const char* modelName,
                                       int loadMotion);

    // Skeletons and animation.
    /// Raises or lowers the root joint of the animated model `name` (every
    /// animated model when null) so that its lowest point stands at y = floorY.
    /// 0, or ZELVANS_FAIL when a named model is not there.
    unsigned long DropModelToFloor(const char* name, float floorY);
    /// Poses the animation's own model on one frame of it (see
    /// CZelvansModelAnimated::LoadKeyFrame). Always 0.
    unsigned long LoadKeyFrame(CZelvansAnimationData* animation, unsigned int frame);
    /// Restarts from 0 the clocks of the models whose kind bit is in `mask`
    /// (MODEL_KIND_ANIMATED | MODEL_KIND_DYNAMIC) and lets AdvanceAllAnimation run. Always 0.
    unsigned long StartAllAnimation(unsigned mask);
    /// Freezes the clocks of the models in `mask`; `stop` also makes
    /// AdvanceAllAnimation fail until the next Start or Unpause. Always 0.
    unsigned long PauseAllAnimation(unsigned mask, bool stop);
    /// Lets the clocks of the models in `mask` run on. Always 0.
    unsigned long UnpauseAllAnimation(unsigned mask);
    /// One frame: poses every animated model in `mask` from its clock
    /// (AdvanceAnimation(-1); a model with no current animation stays as it
    /// is), moving its hit boxes; updates the dynamic models in `mask`; moves
    /// every 2D object on. 0, or ZELVANS_FAIL (nothing done) before
    /// StartAllAnimation.
    unsigned long AdvanceAllAnimation(unsigned mask);

    // Scene elements.
    /// Adds a camera of `kind` (CAMERA_FREE, CAMERA_TRACKBALL, CAMERA_ORTHO,
    /// CAMERA_AUTO_TRACKBALL) and writes it to *camera. 0, or ZELVANS_FAIL
    /// (MAX_CAMERAS held, unknown kind).
    unsigned long AddCamera(unsigned kind, CZelvansCamera** camera);
    /// Destroys `camera`; later cameras move down a slot. 0, or ZELVANS_FAIL when it is not the world's.
    unsigned long RemoveCamera(CZelvansCamera* camera);
    /// Adds a light read from a light file and writes it to *light (may be
    /// null); a file that cannot be read still adds a light with the
    /// defaults. 0, or ZELVANS_FAIL when MAX_LIGHTS are held.
    unsigned long AddLight(const char* fileName, CZelvansLight** light);
    /// Adds a light of `type` (LIGHT_ constants) named `name`. It is not handed
    /// back: it is `lights[numLights - 1]` (GetLight gives the first light).
    /// 0, or ZELVANS_FAIL when MAX_LIGHTS are held.
    unsigned long AddLight(unsigned type, const char* name);
    /// Destroys the first light named `name` (ignoring the case of A to Z).
    /// 0, or ZELVANS_FAIL when none is.
    unsigned long RemoveLight(const char* name);
    /// Writes the light in slot 0 to *light. 0, or ZELVANS_FAIL when there is no light.
    unsigned long GetLight(CZelvansLight** light);
    /// Adds the ground: a grid of n x n cells over x from -width to width and
    /// z from -depth to depth at y = 0, its texture repeated once per cell
    /// (`textureFile` may be empty). 0, or ZELVANS_FAIL.
    unsigned long AddFlatGround(float width, float depth, unsigned n, const char* textureFile);
    /// Adds the sky: a half sphere of `radius` around the origin; `a` sets the
    /// steps around (2a steps of pi / a), `b` the steps up (b / 2 rings of
    /// pi / b from the zenith to the horizon). 0, or ZELVANS_FAIL.
    unsigned long AddSkyDome(float radius, unsigned a, unsigned b, const char* textureFile);
    /// Adds a water surface of cols x rows points `spacing` apart whose waves
    /// travel at `waveSpeed`, with raindrops `rainDepth` deep. 0, or ZELVANS_FAIL.
    unsigned long AddWater(unsigned cols, unsigned rows, float spacing, float waveSpeed, float rainDepth,
                           const char* textureFile);
    /// Adds an empty particle system named `name` and writes it to *out; then
    /// call its LoadSetting, Init and AddMaterial. 0, or ZELVANS_FAIL.
    unsigned long AddParticleSystem(const char* name, CZelvansParticleSystem** out);
    /// Adds a 2D overlay object made from `prop` and writes it to *object. 0,
    /// or ZELVANS_FAIL when MAX_TWOD_OBJECTS are held.
    unsigned long Add2DObject(_TWOD_OBJECT_PROP* prop, CZelvans2DObject** object);
};

extern "C" {
/// Creates a world, writes it to *world (null on failure) and makes it the
/// library's current world. 0, or ZELVANS_FAIL.
ZELVANS_API std::uint32_t ZELVANS_CALL ZelvansStartup(CZelvansWorld** world);
/// Destroys the current world, if any, and everything in it. Always 0.
ZELVANS_API std::uint32_t ZELVANS_CALL ZelvansShutdown();
}
