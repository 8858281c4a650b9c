// The model class family and the mesh records they share.
//
// Every drawable thing of a world is a model: static (ground, sky dome),
// dynamic (water, particle systems) or animated (skinned characters). The
// renderer and the editor read these objects field by field, so field order
// and widths are a binary contract: add no fields. No class here has a virtual
// destructor; the world tears each model down by its `kind`.
#pragma once

#include <cstdint>

#include <zelvans/export.h>
#include <zelvans/math.h>

class CZelvansTimer;
class CZelvansJoint;
class CZelvansAnimationData;
class CZelvansOBB;

// Model kinds, single bits tested against the per-frame masks.
constexpr std::uint32_t MODEL_KIND_STATIC = 2;
constexpr std::uint32_t MODEL_KIND_ANIMATED = 4;
constexpr std::uint32_t MODEL_KIND_DYNAMIC = 8;

constexpr unsigned MAX_JOINTS = 128;
constexpr unsigned MAX_ANIMATIONS = 256;
constexpr unsigned MAX_OBBS = 128;
// Joint, animation and box slot value meaning "none".
constexpr std::uint8_t NO_INDEX = 255;

struct ZELVANS_API Vertex {
    std::uint32_t flags;
    std::uint8_t referenceCount;
    float location[3];
    float normal[3];
    float u, v;

    Vertex();
};

struct ZELVANS_API VertexInfluence {
    float weight;
    std::uint8_t jointIndex;
    // Vertex location in the space of that joint, set by InitJoints.
    float offset[3];
};

struct ZELVANS_API AnimatedVertex : Vertex {
    std::uint8_t jointIndex;  // 255 = not skinned
    std::uint8_t selected;    // editor mark
    std::uint8_t numInfluences;
    VertexInfluence influences[4];

    AnimatedVertex();
};

struct ZELVANS_API Triangle {
    std::uint32_t flags;  // bit 0: drawn
    std::uint32_t numIndices;
    std::uint32_t indices[3];
    std::uint8_t reserved;

    Triangle();
};

struct ZELVANS_API Group {
    char name[64];
    std::uint32_t reserved;
    std::uint32_t numVertices;
    std::uint32_t numTriangles;
    std::uint32_t* triangleIndices;  // owned
    std::uint8_t* materialIndices;   // owned; [0] is the group's material, 255 = none
    std::uint8_t numMaterialIndices;
    Box boundingBox;

    Group();
};

struct ZELVANS_API Material {
    char name[64];
    std::uint32_t materialFlags;  // bit 0: sphere-mapped environment texture
    Vector ambient, diffuse, specular, emissive;
    float shininess;
    std::int32_t textureId;  // renderer's texture name; -1 = no texture
    char textureFile[260];

    Material();
};

class ZELVANS_API CZelvansModel {
public:
    char name[64];
    std::uint32_t flags;
    std::uint32_t numVertices;
    std::uint32_t numTriangles;
    std::uint8_t numGroups;
    std::uint8_t numMaterials;
    Triangle* triangles;  // owned
    Group* groups;        // owned
    Material* materials;  // owned; an array, a single record in a static model
    Box boundingBox;
    Position position;
    std::uint32_t kind;

    CZelvansModel();
    ~CZelvansModel();
    // A model owns its arrays; a copy would free them twice. No caller copies
    // models, so copying is not offered.
    CZelvansModel(const CZelvansModel&) = delete;
    CZelvansModel& operator=(const CZelvansModel&) = delete;

    // Places the model at the point (does not move it by the amount).
    void Translate(float* p);
    void Translate(float x, float y, float z);
};

class ZELVANS_API CZelvansModelStatic : public CZelvansModel {
public:
    Vertex* vertices;           // owned, numVertices entries
    std::uint32_t displayList;  // compiled by the renderer

    CZelvansModelStatic();
    ~CZelvansModelStatic();
};

class ZELVANS_API CZelvansModelDynamic : public CZelvansModel {
public:
    // Owned; layout defined by the derived class. The base teardown releases
    // it as an unsigned char array (allocate it with new unsigned char[]); a
    // derived class that allocates it otherwise releases it itself and sets
    // it to null.
    void* vertices;
    CZelvansTimer* timer;  // owned by the world's timer list

    CZelvansModelDynamic();

    virtual void Update() = 0;
    void ResetTimer();
    void PauseTimer();
    void UnpauseTimer();

protected:
    // Not virtual: the world destroys a dynamic model through its own class
    // (declare that class `final`), never through this base.
    ~CZelvansModelDynamic();
};

class ZELVANS_API CZelvansModelAnimated : public CZelvansModel {
public:
    float scale;
    float height;
    float jointScale;
    std::uint8_t numJoints;
    AnimatedVertex* vertices;          // owned, numVertices entries
    AnimatedVertex* bindPoseVertices;  // owned copy taken by InitJoints
    CZelvansJoint* joints[MAX_JOINTS];
    CZelvansTimer* timer;  // owned by the world's timer list; may be null
    std::uint8_t numAnimations;
    std::uint8_t currentAnimation;  // 255 = none
    CZelvansAnimationData* animations[MAX_ANIMATIONS];
    float timeScale;
    std::uint8_t numOBBs;
    CZelvansOBB* obbs[MAX_OBBS];

    CZelvansModelAnimated();
    ~CZelvansModelAnimated();

    // Mesh.
    void ScaleJoints(float f) { jointScale = f; }
    void CalculateNormals();

    // Model file. ReadFromFile expects a model fresh from its constructor.
    int ReadFromFile(const char* fileName, unsigned long flags);
    int SaveToFile(const char* fileName, unsigned long flags);

    // Skeleton and skinning.
    unsigned long AddNewJoint(CZelvansJoint** joint, unsigned int parent);
    unsigned char FindJoint(const char* name);
    void InitJoints(int scaleTranslations);
    void UpdateJoint(int unused);
    void AdjustVertices();
    void BuildBoundingBox();
    unsigned long ResetModel();

    // Animations and key frames.
    unsigned long AddNewAnimation(const char* name, unsigned long unused, CZelvansAnimationData** animation);
    unsigned long RemoveAnimation(const char* name);
    unsigned long RenameAnimation(const char* oldName, const char* newName);
    unsigned long FindAnimation(const char* name, unsigned char& slot);
    unsigned long SetKeyFrame(CZelvansAnimationData* animation, unsigned int frame);
    int QueryKeyFrame(CZelvansAnimationData* animation, unsigned int frame);
    unsigned long RemoveKeyFrame(CZelvansAnimationData* animation, unsigned int frame);
    unsigned long SnapShotCurrentFrame(CZelvansAnimationData* animation, float* values);
    unsigned long LoadKeyFrame(CZelvansAnimationData* animation, unsigned int frame);

    // Playback and blending.
    unsigned long StartAnimation();
    unsigned long PauseAnimation();
    unsigned long UnpauseAnimation();
    double GetTickCount();
    unsigned long LoadFrame(CZelvansAnimationData* animation, float unused);
    unsigned long RestartAnimation(int resetTimer);
    unsigned long AdvanceAnimation(float time);
    unsigned long BlendAnimation(unsigned char first, unsigned char second, float firstScale,
                                 float secondScale, float weight, float firstOffset);
    unsigned long SetTransformValues(CZelvansAnimationData* animation, float time);

    // Animation files.
    unsigned long SaveAnimationToFile(unsigned int slot, unsigned long unused);
    unsigned long LoadAnimationFromFile(const char* fileName, unsigned long unused,
                                        CZelvansAnimationData** animation);

    // Oriented bounding boxes and hit tests.
    unsigned long AddOBB(unsigned char joint, unsigned char secondJoint, float width, float height,
                         float depth, bool skipCollision);
    unsigned long RemoveOBB(unsigned char joint, unsigned char secondJoint);
    unsigned long AdjustOBBTranslationRotation(unsigned char joint, unsigned char secondJoint,
                                               Vector& translation, Vector& rotation);
    int CheckCollsion(CZelvansOBB* other, Vector* point);
};

namespace zelvans {
// How many times any model's skin offsets were derived (InitJoints, which
// every import and model file read runs after filling the skin). A copy of
// skin data made at one count is current while the count stays the same.
ZELVANS_API std::uint64_t SkinEditCount();

// Poses `model` from the animation in `slot` at `time` milliseconds of that
// animation (key times scaled by the model's timeScale; past the end it wraps
// round, as playback loops), as AdvanceAnimation would at that clock reading,
// moving the joints' finalMatrix and the hit boxes. The animation becomes the
// current one; no clock is read or changed, so a host can step at any fixed
// rate or go back in time. 0, or ZELVANS_FAIL (nothing changed) for an empty
// or out-of-range slot or a negative or NaN time.
ZELVANS_API unsigned long PoseAnimationAt(CZelvansModelAnimated& model, unsigned slot, float time);
}  // namespace zelvans
