/// @file
/// The model class family and the mesh records they share.
///
/// Every drawable thing of a world is a model: static (ground, sky dome),
/// dynamic (water, particle systems) or animated (skinned characters). The
/// renderer and the editor read these objects field by field, so field order
/// and widths are a binary contract: add no fields. No class here has a virtual
/// destructor; the world tears each model down by its `kind`.
#pragma once

#include <cstdint>

#include <zelvans/export.h>
#include <zelvans/math.h>

class CZelvansTimer;
class CZelvansJoint;
class CZelvansAnimationData;
class CZelvansOBB;

/// Model kinds, single bits tested against the per-frame masks.
constexpr std::uint32_t MODEL_KIND_STATIC = 2;    ///< ground, sky dome: CZelvansModelStatic
constexpr std::uint32_t MODEL_KIND_ANIMATED = 4;  ///< skinned characters: CZelvansModelAnimated
constexpr std::uint32_t MODEL_KIND_DYNAMIC = 8;   ///< water, particle systems: CZelvansModelDynamic

constexpr unsigned MAX_JOINTS = 128;      ///< joints a model holds at most
constexpr unsigned MAX_ANIMATIONS = 256;  ///< animation slots of a model
constexpr unsigned MAX_OBBS = 128;        ///< hit boxes a model holds at most
/// Joint, animation and box slot value meaning "none".
constexpr std::uint8_t NO_INDEX = 255;

/// One vertex of a static model (and the base of an animated one).
struct ZELVANS_API Vertex {
    std::uint32_t flags;          ///< vertex flags; MilkShape imports OR in the file's flag byte
    std::uint8_t referenceCount;  ///< the MilkShape reference count, not used otherwise
    float location[3];            ///< position in model space
    float normal[3];              ///< unit normal
    float u;                      ///< texture coordinate across, 0..1 over the image
    float v;                      ///< texture coordinate up, 0..1 over the image

    /// flags 1, everything else 0.
    Vertex();
};

/// How much one joint moves a skinned vertex.
struct ZELVANS_API VertexInfluence {
    float weight;             ///< share of the joint, 0..1; a vertex's weights add up to 1
    std::uint8_t jointIndex;  ///< the joint's slot in the model
    /// Vertex location in the space of that joint, set by InitJoints.
    float offset[3];
};

/// A vertex of a skinned model: up to four joints move it.
struct ZELVANS_API AnimatedVertex : Vertex {
    std::uint8_t jointIndex;        ///< 255 = not skinned
    std::uint8_t selected;          ///< editor mark
    std::uint8_t numInfluences;     ///< influences in use, 0 to 4
    VertexInfluence influences[4];  ///< skin weights; the first numInfluences count

    /// Not skinned (jointIndex 255), no influences.
    AnimatedVertex();
};

/// One triangle of a model, by vertex index.
struct ZELVANS_API Triangle {
    std::uint32_t flags;       ///< bit 0: drawn
    std::uint32_t numIndices;  ///< vertices used; always 3
    std::uint32_t indices[3];  ///< indices into the model's vertex array
    std::uint8_t reserved;     ///< not used

    /// Drawn (flags 1), indices 0.
    Triangle();
};

/// A named set of a model's triangles sharing one material.
struct ZELVANS_API Group {
    char name[64];                    ///< group name, zero-terminated
    std::uint32_t reserved;           ///< not used
    std::uint32_t numVertices;        ///< vertices of the group (set by the 3DS import only)
    std::uint32_t numTriangles;       ///< entries in triangleIndices
    std::uint32_t* triangleIndices;   ///< owned
    std::uint8_t* materialIndices;    ///< owned; [0] is the group's material, 255 = none
    std::uint8_t numMaterialIndices;  ///< entries in materialIndices
    Box boundingBox;                  ///< bounds of the group's vertices

    /// Empty, no arrays.
    Group();
};

/// Surface colours and texture of a group.
struct ZELVANS_API Material {
    char name[64];                ///< material name, zero-terminated
    std::uint32_t materialFlags;  ///< bit 0: sphere-mapped environment texture
    Vector ambient;               ///< ambient colour r, g, b, a (0..1)
    Vector diffuse;               ///< diffuse colour r, g, b, a
    Vector specular;              ///< specular colour r, g, b, a
    Vector emissive;              ///< emitted colour r, g, b, a
    float shininess;              ///< 0..1; the renderer multiplies it by 128
    /// The renderer's texture name: -1 no texture file named; 0 the file could
    /// not be found or decoded (ZelvanerSet(ZELVANER_SET_TEXTURES) then fails);
    /// otherwise the loaded texture.
    std::int32_t textureId;
    char textureFile[260];  ///< texture file (BMP, JPEG, PNG, TGA), up to 259 characters; empty = none

    /// Zeros, textureId 0.
    Material();
};

/// What every model has: a name, a mesh (triangles, groups, materials) and a
/// place in the world. Owned by the world; never delete one yourself.
class ZELVANS_API CZelvansModel {
public:
    char name[64];  ///< zero-terminated, at most 63 characters; the world finds models by it (exact case)
    std::uint32_t flags;         ///< bit 0 set by the MilkShape import; stored in the model file
    std::uint32_t numVertices;   ///< entries in the derived class's vertex array
    std::uint32_t numTriangles;  ///< entries in triangles
    std::uint8_t numGroups;      ///< entries in groups
    std::uint8_t numMaterials;   ///< entries in materials
    Triangle* triangles;         ///< owned
    Group* groups;               ///< owned
    Material* materials;         ///< owned; an array, a single record in a static model
    Box boundingBox;             ///< bounds of the model in model space
    /// Where the model stands: `location` in world units, and its turn about
    /// the Y axis in degrees in `orientation.y` (0 faces +Z, 90 faces +X; the
    /// other components are not read). Drawing and hit boxes both use it.
    Position position;
    std::uint32_t kind;  ///< MODEL_KIND_STATIC, MODEL_KIND_ANIMATED or MODEL_KIND_DYNAMIC

    /// An empty static-kind model at the origin.
    CZelvansModel();
    /// Frees the owned arrays.
    ~CZelvansModel();
    /// A model owns its arrays; a copy would free them twice. No caller copies
    /// models, so copying is not offered.
    CZelvansModel(const CZelvansModel&) = delete;
    CZelvansModel& operator=(const CZelvansModel&) = delete;

    /// Places the model at the point (does not move it by the amount).
    void Translate(float* p);
    /// Places the model at (x, y, z): sets position.location.
    void Translate(float x, float y, float z);
};

/// A model that never moves: the ground and the sky dome.
class ZELVANS_API CZelvansModelStatic : public CZelvansModel {
public:
    Vertex* vertices;           ///< owned, numVertices entries
    std::uint32_t displayList;  ///< compiled by the renderer

    /// Empty, kind MODEL_KIND_STATIC.
    CZelvansModelStatic();
    /// Frees the vertices and the base arrays.
    ~CZelvansModelStatic();
};

/// A model that changes itself every frame (water, particle systems): the
/// world calls Update from AdvanceAllAnimation.
class ZELVANS_API CZelvansModelDynamic : public CZelvansModel {
public:
    /// Owned; layout defined by the derived class. The base teardown releases
    /// it as an unsigned char array (allocate it with new unsigned char[]); a
    /// derived class that allocates it otherwise releases it itself and sets
    /// it to null.
    void* vertices;
    CZelvansTimer* timer;  ///< owned by the world's timer list

    /// Empty, kind MODEL_KIND_DYNAMIC, no timer.
    CZelvansModelDynamic();

    /// Moves the model on to its timer's reading; called once per AdvanceAllAnimation.
    virtual void Update() = 0;
    /// Restarts the timer from 0 (nothing without a timer).
    void ResetTimer();
    /// Freezes the timer (nothing without a timer).
    void PauseTimer();
    /// Lets the timer run again (nothing without a timer).
    void UnpauseTimer();

protected:
    /// Not virtual: the world destroys a dynamic model through its own class
    /// (declare that class `final`), never through this base.
    /// Frees `vertices` as an unsigned char array and the base arrays.
    ~CZelvansModelDynamic();
};

/// A skinned character: a skeleton of joints, a skin of vertices that follow
/// them, animations that pose the joints over time, and hit boxes on the
/// joints. A joint's posed transform is its finalMatrix (joint.h), in model
/// space: its translation (elements 12, 13, 14) is where the joint stands
/// before `position` places the model in the world.
class ZELVANS_API CZelvansModelAnimated : public CZelvansModel {
public:
    float scale;                        ///< factor AdjustVertices applied to the imported vertex locations
    float height;                       ///< wanted height of the model (world units), given to the importers
    float jointScale;                   ///< size of the drawn joints; set by ScaleJoints
    std::uint8_t numJoints;             ///< joints in use: slots 0 to numJoints - 1 of `joints`
    AnimatedVertex* vertices;           ///< owned, numVertices entries
    AnimatedVertex* bindPoseVertices;   ///< owned copy taken by InitJoints
    CZelvansJoint* joints[MAX_JOINTS];  ///< the skeleton, owned; a joint's parent comes before it
    CZelvansTimer* timer;               ///< owned by the world's timer list; may be null
    std::uint8_t numAnimations;         ///< animations held
    /// Slot of the animation AdvanceAnimation plays; 255 = none. Chosen by
    /// LoadFrame or PoseAnimationAt; an import makes its first animation current.
    std::uint8_t currentAnimation;
    CZelvansAnimationData* animations[MAX_ANIMATIONS];  ///< slots, owned; null = empty
    float timeScale;              ///< slowness: key times are multiplied by it, so 2 plays at half speed
    std::uint8_t numOBBs;         ///< hit boxes held
    CZelvansOBB* obbs[MAX_OBBS];  ///< hit boxes, owned; null = empty slot

    /// Empty: no joints, animations or boxes, kind MODEL_KIND_ANIMATED.
    CZelvansModelAnimated();
    /// Frees the joints, animations, boxes and arrays.
    ~CZelvansModelAnimated();

    // Mesh.
    /// Sets jointScale, the drawn size of the joints.
    void ScaleJoints(float f) { jointScale = f; }
    /// Recomputes every vertex normal from the triangles.
    void CalculateNormals();

    /// Reads a .zvm model file into this model, fresh from its constructor
    /// (hosts use CZelvansWorld::LoadModel). 0; 0x80004005 when the file cannot
    /// be opened or is not a model file; ZELVANS_FAIL when out of memory.
    /// `flags` is not read.
    int ReadFromFile(const char* fileName, unsigned long flags);
    /// Writes this model as a .zvm file. 1 (the writer's success); 0x80004005
    /// when the file cannot be created. `flags` is not read.
    int SaveToFile(const char* fileName, unsigned long flags);

    // Skeleton and skinning.
    /// Appends a joint whose parent is slot `parent` (255 = root) and writes it
    /// to *joint. 0, or ZELVANS_FAIL when MAX_JOINTS are held.
    unsigned long AddNewJoint(CZelvansJoint** joint, unsigned int parent);
    /// Slot of the first joint named `name` (ignoring the case of A to Z); 255 if none.
    unsigned char FindJoint(const char* name);
    /// Takes the rest pose and derives the skin offsets from it (after any
    /// change of the skeleton or skin); a nonzero argument also scales the
    /// joint translations by `scale`.
    void InitJoints(int scaleTranslations);
    /// Recomputes every joint's matrices from its current channel values; the argument is not read.
    void UpdateJoint(int unused);
    /// Scales the vertex locations so that the model is `height` tall, and sets `scale`.
    void AdjustVertices();
    /// Recomputes the group boxes and boundingBox from the skinned vertices.
    void BuildBoundingBox();
    /// Back to the rest pose (InitJoints(0)). Always 0.
    unsigned long ResetModel();

    // Animations and key frames.
    /// Creates an empty animation named `name` (at most 63 characters) in the
    /// first empty slot, one track per joint, and writes it to *animation.
    /// 0, or ZELVANS_FAIL when every slot is taken. `unused` is not read.
    unsigned long AddNewAnimation(const char* name, unsigned long unused, CZelvansAnimationData** animation);
    /// Destroys the animation with exactly that name. 0, or ZELVANS_FAIL when none has it.
    unsigned long RemoveAnimation(const char* name);
    /// Renames the animation named exactly `oldName`. 0, or ZELVANS_FAIL when none has it.
    unsigned long RenameAnimation(const char* oldName, const char* newName);
    /// Writes the slot of the animation named `name` (ignoring the case of A
    /// to Z) to `slot`. 0, or ZELVANS_FAIL when none has it.
    unsigned long FindAnimation(const char* name, unsigned char& slot);
    /// Records every joint's current channel values as keys at `frame`
    /// (frame f is at the animation's frame time f). 0, or ZELVANS_FAIL.
    unsigned long SetKeyFrame(CZelvansAnimationData* animation, unsigned int frame);
    /// 1 when any track of `animation` has a key at `frame`, else 0.
    int QueryKeyFrame(CZelvansAnimationData* animation, unsigned int frame);
    /// Removes the keys at `frame` from every track. 0, or ZELVANS_FAIL.
    unsigned long RemoveKeyFrame(CZelvansAnimationData* animation, unsigned int frame);
    /// Copies every joint's current channel values into `values` (6 floats a
    /// joint: rotation x, y, z, translation x, y, z). `animation` is not read. Always 0.
    unsigned long SnapShotCurrentFrame(CZelvansAnimationData* animation, float* values);
    /// Poses the model on one frame of a frame-array (motion capture) animation. Always 0.
    unsigned long LoadKeyFrame(CZelvansAnimationData* animation, unsigned int frame);

    // Playback and blending.
    /// Restarts the model's clock from 0 (nothing without a timer). Always 0.
    unsigned long StartAnimation();
    /// Freezes the model's clock, so the pose holds. Always 0.
    unsigned long PauseAnimation();
    /// Lets a paused clock run on from where it stopped. Always 0.
    unsigned long UnpauseAnimation();
    /// The model's clock reading in milliseconds; 0 without a timer.
    double GetTickCount();
    /// Makes `animation` (one of this model's) the one AdvanceAnimation plays
    /// and rewinds it; null does nothing. The float is not read. Always 0.
    unsigned long LoadFrame(CZelvansAnimationData* animation, float unused);
    /// Rewinds the current animation; a nonzero `resetTimer` also restarts the clock. Always 0.
    unsigned long RestartAnimation(int resetTimer);
    /// Poses the joints and hit boxes from the current animation at `time`
    /// milliseconds, or at the clock's reading when `time` is negative. A time
    /// past the end (duration x timeScale) rewinds, restarts the clock and
    /// poses time 0: playback loops. Times should grow between calls (use
    /// zelvans::PoseAnimationAt for any order). 0, or ZELVANS_FAIL (nothing
    /// posed) when no animation is current.
    unsigned long AdvanceAnimation(float time);
    /// Poses the model from a mix of the animations in slots `first` and
    /// `second` at the clock's reading: weight 0 is all `first` (read at the
    /// reading plus `firstOffset` ms), 1 all `second`; each one's key times
    /// are scaled by its scale. An empty slot poses nothing. Always 0.
    unsigned long BlendAnimation(unsigned char first, unsigned char second, float firstScale,
                                 float secondScale, float weight, float firstOffset);
    /// Writes the animation's values at `time` ms into the joints' current
    /// channel values and recomputes the matrices (an editor's preview). Always 0.
    unsigned long SetTransformValues(CZelvansAnimationData* animation, float time);

    // Animation files.
    /// Writes the animation in `slot` to NAME.zva in the working folder, NAME
    /// being its name. 0, or ZELVANS_FAIL (empty slot, file not written). `unused` is not read.
    unsigned long SaveAnimationToFile(unsigned int slot, unsigned long unused);
    /// Reads a .zva file into a new animation of this model (not made current)
    /// and writes it to *animation. 0, or ZELVANS_FAIL (file unreadable or
    /// malformed, no free slot). `unused` is not read.
    unsigned long LoadAnimationFromFile(const char* fileName, unsigned long unused,
                                        CZelvansAnimationData** animation);

    /// Oriented bounding boxes and hit tests.
    /// Adds a hit box of width x height x depth (world units) that rides on
    /// joint slot `joint`. `secondJoint` only completes the box's key (one box
    /// per pair; it does not place the box): pass `joint` again, or any slot.
    /// A box the pair already has is resized instead. With `skipCollision` the
    /// box is posed and drawn but never hit. 0, or ZELVANS_FAIL when MAX_OBBS are held.
    unsigned long AddOBB(unsigned char joint, unsigned char secondJoint, float width, float height,
                         float depth, bool skipCollision);
    /// Destroys the pair's box. 0, or ZELVANS_FAIL when there is none.
    unsigned long RemoveOBB(unsigned char joint, unsigned char secondJoint);
    /// Sets the pair's box offset (world units) and rotation (x, y, z radians)
    /// in its joint's space. 0, or ZELVANS_FAIL when there is none.
    unsigned long AdjustOBBTranslationRotation(unsigned char joint, unsigned char secondJoint,
                                               Vector& translation, Vector& rotation);
    /// The hit test (the name keeps its historical spelling): 1 when a corner
    /// of `other` (a box of another model, as last posed) lies inside one of
    /// this model's boxes (those without skipCollision, in slot order; the
    /// first such box is marked `collided`); `point` (may be null) receives
    /// that corner in world space. 0 when none does. Test every box of the
    /// attacker (its `obbs`) against the defender.
    int CheckCollsion(CZelvansOBB* other, Vector* point);
};

namespace zelvans {
/// How many times any model's skin offsets were derived (InitJoints, which
/// every import and model file read runs after filling the skin). A copy of
/// skin data made at one count is current while the count stays the same.
ZELVANS_API std::uint64_t SkinEditCount();

/// Poses `model` from the animation in `slot` at `time` milliseconds of that
/// animation (key times scaled by the model's timeScale; past the end it wraps
/// round, as playback loops), as AdvanceAnimation would at that clock reading,
/// moving the joints' finalMatrix and the hit boxes. The animation becomes the
/// current one; no clock is read or changed, so a host can step at any fixed
/// rate or go back in time. 0, or ZELVANS_FAIL (nothing changed) for an empty
/// or out-of-range slot or a negative or NaN time.
ZELVANS_API unsigned long PoseAnimationAt(CZelvansModelAnimated& model, unsigned slot, float time);
}  // namespace zelvans
