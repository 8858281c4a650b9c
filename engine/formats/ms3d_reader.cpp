// MilkShape 3D import: parse into checked records, then build the model.
#include "formats/ms3d_reader.h"
#include "formats/names.h"

#include <zelvans/joint.h>
#include <zelvans/model.h>
#include <zelvans/result.h>

#include <cstring>
#include <new>

#include "formats/byte_reader.h"
#include "formats/corner_split.h"
#include "formats/file_bytes.h"
#include "formats/ms3d_keys.h"

namespace zelvans {
namespace {

// Vertex, triangle and key blocks are checked once as a whole against the
// bytes left (Fits), then decoded record by record without further checks.

bool ReadVertices(ByteReader& in, Ms3dFile& out) {
    const std::uint16_t count = in.U16();
    if (!in.Fits(count, MS3D_VERTEX_SIZE)) return false;
    const std::uint8_t* p = in.Take(count * MS3D_VERTEX_SIZE);
    out.vertices.resize(count);
    for (Ms3dVertex& v : out.vertices) {
        v.flags = p[0];
        for (int k = 0; k < 3; ++k) v.location[k] = LoadF32(p + 1 + 4 * k);
        v.joint = p[13];  // signed in the file; checked once the joints are known
        v.referenceCount = p[14];
        p += MS3D_VERTEX_SIZE;
    }
    return in.ok();
}

// The corners are split as the records are read, while they are in cache.
// The file's t counts from the top row of the image; textures are uploaded
// bottom row first, so v = 1 - t.
bool ReadTriangles(ByteReader& in, Ms3dFile& out) {
    const std::uint16_t count = in.U16();
    if (!in.Fits(count, MS3D_TRIANGLE_SIZE)) return false;
    const std::uint8_t* records = in.Take(count * MS3D_TRIANGLE_SIZE);
    const std::uint32_t numVertices = static_cast<std::uint32_t>(out.vertices.size());
    if (count == 0) return in.ok();
    if (numVertices == 0) {
        out.triangleIndexBad = true;
        return in.ok();
    }
    out.triangles.reset(new Triangle[count]);
    out.numTriangles = count;
    out.corners = CornerSplit({0, count, 0, numVertices}, numVertices);
    // flags (2), indices, normals, s, t, smoothing group and group (2). A
    // file naming vertices it does not hold is refused once it is read;
    // until then such a corner names vertex 0.
    bool bad = false;
    auto cornerAt = [records, numVertices, &bad](std::uint32_t i, std::uint32_t k) {
        const std::uint8_t* p = records + i * MS3D_TRIANGLE_SIZE;
        Corner corner;
        corner.vertex = LoadU16(p + 2 + 2 * k);
        if (corner.vertex >= numVertices) {
            bad = true;
            corner.vertex = 0;
        }
        for (std::uint32_t a = 0; a < 3; ++a) corner.values.normal[a] = LoadF32(p + 8 + 12 * k + 4 * a);
        corner.values.u = LoadF32(p + 44 + 4 * k);
        corner.values.v = 1.0f - LoadF32(p + 56 + 4 * k);
        return corner;
    };
    Triangle* triangles = out.triangles.get();
    for (std::uint32_t i = 0; i < count; ++i) triangles[i].numIndices = 3;
    out.corners.Split(cornerAt, [triangles](std::uint32_t i) { return triangles[i].indices; });
    out.triangleIndexBad = bad;
    return in.ok();
}

bool ReadGroups(ByteReader& in, Ms3dFile& out) {
    const unsigned count = in.U16() & 0xFFu;
    // Each group holds at least flags, name, count and material.
    if (!in.Fits(count, 36)) return false;
    out.groups.resize(count);
    for (Ms3dGroup& g : out.groups) {
        in.Skip(1);
        in.Text(g.name, 32);
        const std::uint16_t n = in.U16();
        if (!in.Fits(n, 2)) return false;
        const std::uint8_t* p = in.Take(n * std::size_t{2});
        g.triangles.resize(n);
        for (std::size_t k = 0; k < n; ++k) g.triangles[k] = LoadU16(p + 2 * k);
        g.material = in.U8();
    }
    return in.ok();
}

bool ReadMaterials(ByteReader& in, Ms3dFile& out) {
    const unsigned count = in.U16() & 0xFFu;
    if (!in.Fits(count, MS3D_MATERIAL_SIZE)) return false;
    out.materials.resize(count);
    for (Ms3dMaterial& m : out.materials) {
        in.Skip(32);
        for (float* colour : {m.ambient, m.diffuse, m.specular, m.emissive})
            for (int i = 0; i < 4; ++i) colour[i] = in.F32();
        m.shininess = in.F32();
        in.Skip(4 + 1);
        in.Text(m.texture, 128);
        in.Skip(128);
    }
    return in.ok();
}

bool ReadKeys(ByteReader& in, std::vector<Key>& keys, std::uint16_t count) {
    if (!in.Fits(count, MS3D_KEY_SIZE)) return false;
    const std::uint8_t* p = in.Take(count * MS3D_KEY_SIZE);
    keys.resize(count);
    for (Key& k : keys) {
        k.time = LoadF32(p) * 1000.0f;
        for (int i = 0; i < 3; ++i) k.value[i] = LoadF32(p + 4 + 4 * i);
        p += MS3D_KEY_SIZE;
    }
    return in.ok();
}

ReaderStatus ReadJoints(ByteReader& in, Ms3dFile& out) {
    const unsigned count = in.U16() & 0xFFu;
    if (!in.ok()) return ReaderStatus::kTruncated;
    if (count > MAX_JOINTS) return ReaderStatus::kTooMany;
    if (!in.Fits(count, MS3D_JOINT_SIZE)) return ReaderStatus::kTruncated;
    out.joints.resize(count);
    for (Ms3dJoint& j : out.joints) {
        in.Skip(1);
        in.Text(j.name, 32);
        in.Text(j.parent, 32);
        for (float& f : j.rotation) f = in.F32();
        for (float& f : j.position) f = in.F32();
        const std::uint16_t rotations = in.U16();
        const std::uint16_t positions = in.U16();
        if (!ReadKeys(in, j.rotationKeys, rotations) || !ReadKeys(in, j.positionKeys, positions))
            return ReaderStatus::kTruncated;
    }
    return in.ok() ? ReaderStatus::kOk : ReaderStatus::kTruncated;
}

// Indices that would reach outside a table reject the file; references that
// only lose meaning (bone, material) become "none".
ReaderStatus CheckIndices(Ms3dFile& file) {
    if (file.triangleIndexBad) return ReaderStatus::kBadIndex;
    for (Ms3dGroup& g : file.groups) {
        for (std::uint16_t i : g.triangles)
            if (i >= file.numTriangles) return ReaderStatus::kBadIndex;
        if (g.material >= file.materials.size()) g.material = NO_INDEX;
    }
    for (Ms3dVertex& v : file.vertices)
        if (v.joint >= file.joints.size()) v.joint = NO_INDEX;
    return ReaderStatus::kOk;
}

bool BuildMesh(Ms3dFile& file, CZelvansModelAnimated& model) {
    const std::size_t nv = file.vertices.size(), nt = file.numTriangles;
    const std::size_t ng = file.groups.size(), nm = file.materials.size();
    // The corners were split on reading, so the vertex array is made once,
    // copies included.
    const std::size_t total = nv + file.corners.NumCopies();
    if (total != 0 && (model.vertices = new (std::nothrow) AnimatedVertex[total]) == nullptr) return false;
    model.numVertices = static_cast<std::uint32_t>(total);
    for (std::size_t i = 0; i < nv; ++i) {
        const Ms3dVertex& in = file.vertices[i];
        AnimatedVertex& v = model.vertices[i];
        v.flags |= in.flags;
        v.referenceCount = in.referenceCount;
        std::memcpy(v.location, in.location, sizeof v.location);
        v.jointIndex = in.joint;
        v.numInfluences = 1;
        v.influences[0].weight = 1.0f;
        v.influences[0].jointIndex = in.joint;
        file.corners.SetFirstValue(static_cast<std::uint32_t>(i), v);
    }
    file.corners.WriteCopies(model.vertices);

    model.triangles = file.triangles.release();
    model.numTriangles = static_cast<std::uint32_t>(nt);

    if (ng != 0 && (model.groups = new (std::nothrow) Group[ng]) == nullptr) return false;
    model.numGroups = static_cast<std::uint8_t>(ng);
    for (std::size_t i = 0; i < ng; ++i) {
        const Ms3dGroup& in = file.groups[i];
        Group& g = model.groups[i];
        std::memset(g.name, 0, sizeof g.name);
        std::memcpy(g.name, in.name, 32);
        if (!in.triangles.empty()) {
            g.triangleIndices = new (std::nothrow) std::uint32_t[in.triangles.size()];
            if (g.triangleIndices == nullptr) return false;
            for (std::size_t k = 0; k < in.triangles.size(); ++k) g.triangleIndices[k] = in.triangles[k];
        }
        g.numTriangles = static_cast<std::uint32_t>(in.triangles.size());
        g.materialIndices = new (std::nothrow) std::uint8_t[1];
        if (g.materialIndices == nullptr) return false;
        g.materialIndices[0] = in.material;
        g.numMaterialIndices = 1;
    }

    if (nm != 0 && (model.materials = new (std::nothrow) Material[nm]) == nullptr) return false;
    model.numMaterials = static_cast<std::uint8_t>(nm);
    for (std::size_t i = 0; i < nm; ++i) {
        const Ms3dMaterial& in = file.materials[i];
        Material& m = model.materials[i];
        m.ambient.SetValue(in.ambient[0], in.ambient[1], in.ambient[2], in.ambient[3]);
        m.diffuse.SetValue(in.diffuse[0], in.diffuse[1], in.diffuse[2], in.diffuse[3]);
        m.specular.SetValue(in.specular[0], in.specular[1], in.specular[2], in.specular[3]);
        m.emissive.SetValue(in.emissive[0], in.emissive[1], in.emissive[2], in.emissive[3]);
        m.shininess = in.shininess;
        m.textureId = -1;
        std::memset(m.textureFile, 0, sizeof m.textureFile);
        std::memcpy(m.textureFile, in.texture, sizeof in.texture);
    }
    return true;
}

// The parent of each file joint (its file index, or -1): the first joint
// whose name equals the parent name ignoring ASCII case.
std::vector<int> FileParents(const Ms3dFile& file) {
    std::vector<int> parents(file.joints.size(), -1);
    for (std::size_t j = 0; j < file.joints.size(); ++j) {
        if (file.joints[j].parent[0] == '\0') continue;
        for (std::size_t p = 0; p < file.joints.size(); ++p) {
            if (!EqualNoCase(file.joints[p].name, file.joints[j].parent)) continue;
            parents[j] = static_cast<int>(p);
            break;
        }
    }
    return parents;
}

// Table slots for the file's joints with every parent before its children,
// otherwise in file order; a joint whose parents lead back to itself becomes
// a root where the loop closes. `parents` is updated accordingly.
std::vector<std::uint8_t> ParentFirstSlots(std::vector<int>& parents) {
    const std::size_t count = parents.size();
    std::vector<std::uint8_t> slots(count, NO_INDEX);
    std::vector<bool> visiting(count, false);
    std::uint8_t next = 0;
    for (std::size_t first = 0; first < count; ++first) {
        // Walk up to the highest ancestor without a slot, then place the chain down.
        std::vector<std::size_t> chain;
        for (std::size_t j = first; slots[j] == NO_INDEX;) {
            visiting[j] = true;
            chain.push_back(j);
            const int parent = parents[j];
            if (parent < 0) break;
            if (visiting[static_cast<std::size_t>(parent)] &&
                slots[static_cast<std::size_t>(parent)] == NO_INDEX) {
                parents[j] = -1;
                break;
            }
            j = static_cast<std::size_t>(parent);
        }
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) slots[*it] = next++;
    }
    return slots;
}

bool BuildSkeleton(const Ms3dFile& file, const std::vector<int>& parents,
                   const std::vector<std::uint8_t>& slots, CZelvansModelAnimated& model) {
    CZelvansAnimationData* animation = new (std::nothrow) CZelvansAnimationData;
    if (animation == nullptr) return false;
    model.animations[0] = animation;
    model.numAnimations = 1;

    const unsigned count = static_cast<unsigned>(file.joints.size());
    if (count == 0) return true;
    if (!animation->CreateTracks(static_cast<std::uint8_t>(count))) return false;
    animation->index = 0;
    animation->framesPerSecond = file.framesPerSecond;
    animation->numFrames = static_cast<float>(file.totalFrames);
    animation->duration = static_cast<float>(file.totalFrames) * 1000.0f / file.framesPerSecond;
    animation->model = &model;
    animation->SetName("Default MS3D Animation");

    for (unsigned j = 0; j < count; ++j) {
        CZelvansJoint* joint = new (std::nothrow) CZelvansJoint;
        if (joint == nullptr) return false;
        const unsigned slot = slots[j];
        model.joints[slot] = joint;
        joint->index = static_cast<std::uint8_t>(slot);
        std::memset(joint->name, 0, sizeof joint->name);
        std::memcpy(joint->name, file.joints[j].name, 32);
        joint->numChildren = 0;
    }
    model.numJoints = static_cast<std::uint8_t>(count);
    std::vector<Key> rotations, positions;
    for (unsigned j = 0; j < count; ++j) {
        const Ms3dJoint& in = file.joints[j];
        const unsigned slot = slots[j];
        CZelvansJoint& joint = *model.joints[slot];
        joint.parentIndex = NO_INDEX;
        if (parents[j] >= 0) {
            joint.parentIndex = slots[static_cast<std::size_t>(parents[j])];
            CZelvansJoint& parent = *model.joints[joint.parentIndex];
            // The child list holds nine; the parent link of a tenth still holds.
            if (parent.numChildren < sizeof parent.children)
                parent.children[parent.numChildren++] = static_cast<std::uint8_t>(slot);
        }
        float rest[3];
        Ms3dRestAngles(in.rotation, rest);
        for (int axis = 0; axis < 3; ++axis) {
            joint.rotation[axis].initial = rest[axis];
            joint.translation[axis].initial = in.position[axis];
        }
        JointTrack& track = *animation->tracks[slot];
        track.jointIndex = static_cast<std::uint8_t>(slot);
        Ms3dLocalKeys(in, animation->duration, rotations, positions);
        if (!track.BuildRing(KEY_ROTATION, rotations.data(), static_cast<std::uint32_t>(rotations.size())) ||
            !track.BuildRing(KEY_POSITION, positions.data(), static_cast<std::uint32_t>(positions.size())))
            return false;
    }
    return true;
}

// Vertices name their joint by its place in the file; joints may have moved
// to other slots so that parents come first.
void RemapVertexJoints(CZelvansModelAnimated& model, const std::vector<std::uint8_t>& slots) {
    auto remap = [&slots](std::uint8_t& joint) {
        if (joint != NO_INDEX && joint < slots.size()) joint = slots[joint];
    };
    for (std::uint32_t i = 0; model.vertices != nullptr && i < model.numVertices; ++i) {
        AnimatedVertex& v = model.vertices[i];
        remap(v.jointIndex);
        for (unsigned k = 0; k < v.numInfluences && k < 4; ++k) remap(v.influences[k].jointIndex);
    }
}

}  // namespace

ReaderStatus ParseMs3d(const std::uint8_t* data, std::size_t size, Ms3dFile& out) {
    ByteReader in(data, size);
    char id[10] = {};
    in.Bytes(id, sizeof id);
    const std::uint32_t version = in.U32();
    if (!in.ok() || std::memcmp(id, "MS3D000000", 10) != 0 || version != 4)
        return ReaderStatus::kNotThisFormat;

    if (!ReadVertices(in, out) || !ReadTriangles(in, out) || !ReadGroups(in, out) || !ReadMaterials(in, out))
        return ReaderStatus::kTruncated;
    out.framesPerSecond = in.F32();
    in.Skip(4);
    out.totalFrames = static_cast<std::int32_t>(in.U32());
    if (!in.ok()) return ReaderStatus::kTruncated;
    const ReaderStatus joints = ReadJoints(in, out);
    if (joints != ReaderStatus::kOk) return joints;
    // Later versions append comments and extra vertex data: not read.
    return CheckIndices(out);
}

unsigned long LoadMilkShape(const std::uint8_t* data, std::size_t size, CZelvansModelAnimated* model) {
    if (model == nullptr) return ZELVANS_FAIL;
    Ms3dFile file;
    if (ParseMs3d(data, size, file) != ReaderStatus::kOk) return ZELVANS_E_FILE;
    model->flags |= 1u;
    std::vector<int> parents = FileParents(file);
    const std::vector<std::uint8_t> slots = ParentFirstSlots(parents);
    // The mesh, copies of split vertices included, is built before the joint
    // remap below, so the remap reaches the copies too.
    if (!BuildMesh(file, *model) || !BuildSkeleton(file, parents, slots, *model)) return ZELVANS_FAIL;
    RemapVertexJoints(*model, slots);
    return ZELVANS_OK;
}

unsigned long LoadMilkShape(const char* fileName, CZelvansModelAnimated* model) {
    std::vector<std::uint8_t> bytes;
    const ReaderStatus read = ReadWholeFile(fileName, kMaxFileBytes, bytes);
    if (read != ReaderStatus::kOk) return ReaderStatusResult(read);
    return LoadMilkShape(bytes.data(), bytes.size(), model);
}

}  // namespace zelvans
