#include <zelvans/model.h>
#include <zelvans/world.h>

#include <gtest/gtest.h>

#include <lib3ds/file.h>
#include <lib3ds/material.h>
#include <lib3ds/mesh.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "chunk_writer.h"
#include "formats/import_3ds.h"
#include "test_paths.h"

namespace {

using zelvans::ReaderStatus;
using zelvans::testing::TempPath;
using zelvans::testing::WriteFileBytes;
using Bytes = std::vector<unsigned char>;
using zelvans::testing::Chunk;

struct MeshSpec {
    MeshSpec(std::string meshName, std::vector<float> points, std::vector<unsigned> faceList,
             std::vector<std::string> materialNames)
        : name(std::move(meshName)),
          xyz(std::move(points)),
          faces(std::move(faceList)),
          materials(std::move(materialNames)) {}
    std::string name;
    std::vector<float> xyz;
    std::vector<unsigned> faces;
    std::vector<std::string> materials;            // one list each, naming every face unless listFaces says
    std::vector<std::vector<unsigned>> listFaces;  // the faces of each list, when given
    std::vector<std::uint32_t> smoothing;          // one group mask per face; empty: all 0
    std::vector<float> uv;                         // per vertex; empty: no coordinates chunk
    std::vector<float> matrix;                     // 12 floats; empty: all zero
};

Chunk MeshObject(const MeshSpec& m) {
    Chunk points(0x4110);
    points.U16(static_cast<unsigned>(m.xyz.size() / 3));
    for (float f : m.xyz) points.F32(f);
    const unsigned numFaces = static_cast<unsigned>(m.faces.size() / 3);
    Chunk faces(0x4120);
    faces.U16(numFaces);
    for (std::size_t i = 0; i < m.faces.size(); i += 3)
        faces.U16(m.faces[i]).U16(m.faces[i + 1]).U16(m.faces[i + 2]).U16(7);
    for (std::size_t l = 0; l < m.materials.size(); ++l) {
        std::vector<unsigned> listed;
        if (l < m.listFaces.size())
            listed = m.listFaces[l];
        else
            for (unsigned f = 0; f < numFaces; ++f) listed.push_back(f);
        Chunk assignment(0x4130);
        assignment.Text(m.materials[l]).U16(static_cast<unsigned>(listed.size()));
        for (unsigned f : listed) assignment.U16(f);
        faces.Add(assignment);
    }
    Chunk smoothing(0x4150);
    for (unsigned f = 0; f < numFaces; ++f) {
        const std::uint32_t group = f < m.smoothing.size() ? m.smoothing[f] : 0;
        smoothing.U16(group & 0xFFFF).U16(group >> 16);
    }
    faces.Add(smoothing);
    Chunk matrix(0x4160);
    if (m.matrix.empty()) matrix.Raw(Bytes(48, 0));
    for (float f : m.matrix) matrix.F32(f);
    Chunk mesh(0x4100);
    mesh.Add(points);
    if (!m.uv.empty()) {
        Chunk uv(0x4140);
        uv.U16(static_cast<unsigned>(m.uv.size() / 2));
        for (float f : m.uv) uv.F32(f);
        mesh.Add(uv);
    }
    mesh.Add(matrix).Add(faces);
    Chunk object(0x4000);
    object.Text(m.name).Add(mesh);
    return object;
}

Chunk Color(std::uint16_t id, unsigned char r, unsigned char g, unsigned char b) {
    Chunk color(id);
    color.Add(Chunk(0x0011).Raw({r, g, b}));
    return color;
}

Chunk MaterialChunk(const std::string& name, unsigned char red, unsigned shininessPercent,
                    const std::string& texture = "") {
    Chunk material(0xAFFF);
    material.Add(Chunk(0xA000).Text(name));
    material.Add(Color(0xA010, red, 0, 0));
    material.Add(Color(0xA020, 0, red, 0));
    material.Add(Color(0xA030, 0, 0, red));
    material.Add(Chunk(0xA040).Add(Chunk(0x0030).U16(shininessPercent)));
    if (!texture.empty()) {
        Chunk map(0xA200);
        map.Add(Chunk(0x0030).U16(100)).Add(Chunk(0xA300).Text(texture)).Add(Chunk(0xA351).U16(0));
        material.Add(map);
    }
    return material;
}

Bytes File(const std::vector<Chunk>& editorChunks, bool withKeyframer = true) {
    Chunk editor(0x3D3D);
    editor.Add(Chunk(0x3D3E).U16(3).U16(0));  // mesh version
    for (const Chunk& c : editorChunks) editor.Add(c);
    Chunk main(0x4D4D);
    main.Add(Chunk(0x0002).U16(3).U16(0)).Add(editor);
    if (withKeyframer) main.Add(Chunk(0xB000).Raw(Bytes(10, 0xEE)));
    return main.Encode();
}

// Two meshes and two materials whose file order is the reverse of their
// name order.
Bytes TwoMeshFile() {
    const MeshSpec zeta{"Zeta", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {0, 1, 2, 0, 2, 3}, {"Red"}};
    // Both lists name the one face: the last one read gives its material.
    const MeshSpec alpha{"Alpha", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}, {"Red", "Blue"}};
    return File({MeshObject(zeta), MaterialChunk("Red", 255, 50, "RED.BMP"), MeshObject(alpha),
                 MaterialChunk("Blue", 51, 25)});
}

ReaderStatus Import(const Bytes& bytes, CZelvansModelAnimated& model) {
    // An exact-size copy, so the sanitizer sees any read past the end.
    std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[bytes.size() ? bytes.size() : 1]);
    if (!bytes.empty()) std::memcpy(exact.get(), bytes.data(), bytes.size());
    return zelvans::Import3ds(exact.get(), bytes.size(), model);
}

TEST(Import3ds, TwoMeshesInFileOrder) {
    CZelvansModelAnimated model;
    ASSERT_EQ(Import(TwoMeshFile(), model), ReaderStatus::kOk);
    ASSERT_EQ(model.numGroups, 2u);
    ASSERT_EQ(model.numVertices, 7u);
    ASSERT_EQ(model.numTriangles, 3u);
    ASSERT_EQ(model.numMaterials, 2u);
    EXPECT_STREQ(model.groups[0].name, "Zeta");
    EXPECT_STREQ(model.groups[1].name, "Alpha");
    EXPECT_STREQ(model.materials[0].name, "Red");
    EXPECT_STREQ(model.materials[1].name, "Blue");
    EXPECT_EQ(model.groups[0].numVertices, 4u);
    EXPECT_EQ(model.groups[0].numTriangles, 2u);
    EXPECT_EQ(model.groups[1].numVertices, 3u);
    ASSERT_EQ(model.groups[1].numTriangles, 1u);

    // The second mesh's triangle is number 2 and refers to vertices 4 to 6.
    EXPECT_EQ(model.groups[1].triangleIndices[0], 2u);
    EXPECT_EQ(model.groups[0].triangleIndices[1], 1u);
    const Triangle& t = model.triangles[2];
    EXPECT_EQ(t.numIndices, 3u);
    EXPECT_EQ(t.flags, 1u);
    EXPECT_EQ(t.indices[0], 4u);
    EXPECT_EQ(t.indices[1], 5u);
    EXPECT_EQ(t.indices[2], 6u);
    EXPECT_EQ(model.triangles[1].indices[2], 3u);

    // (x, y, z) in the file is (x, z, -y) in the model.
    EXPECT_FLOAT_EQ(model.vertices[0].location[0], 1.0f);
    EXPECT_FLOAT_EQ(model.vertices[0].location[1], 3.0f);
    EXPECT_FLOAT_EQ(model.vertices[0].location[2], -2.0f);
    EXPECT_FLOAT_EQ(model.vertices[6].location[1], 0.0f);
    EXPECT_FLOAT_EQ(model.vertices[6].location[2], -1.0f);
    for (unsigned v = 0; v < model.numVertices; ++v) {
        EXPECT_EQ(model.vertices[v].u, 0.0f);
        EXPECT_EQ(model.vertices[v].v, 0.0f);
        EXPECT_EQ(model.vertices[v].jointIndex, NO_INDEX);
    }

    // Each group holds the one material of its faces.
    ASSERT_EQ(model.groups[0].numMaterialIndices, 1u);
    EXPECT_EQ(model.groups[0].materialIndices[0], 0u);
    ASSERT_EQ(model.groups[1].numMaterialIndices, 1u);
    EXPECT_EQ(model.groups[1].materialIndices[0], 1u);

    // Colours become (r, g, b, 1); shininess a fraction.
    const Material& red = model.materials[0];
    EXPECT_FLOAT_EQ(red.ambient.x, 1.0f);
    EXPECT_FLOAT_EQ(red.ambient.w, 1.0f);
    EXPECT_FLOAT_EQ(red.diffuse.y, 1.0f);
    EXPECT_FLOAT_EQ(red.specular.z, 1.0f);
    EXPECT_FLOAT_EQ(red.emissive.w, 1.0f);
    EXPECT_FLOAT_EQ(red.shininess, 0.5f);
    EXPECT_FLOAT_EQ(model.materials[1].ambient.x, 0.2f);
    EXPECT_STREQ(red.textureFile, "RED.BMP");
    EXPECT_STREQ(model.materials[1].textureFile, "");
    EXPECT_EQ(red.materialFlags, 0u);
}

TEST(Import3ds, AssignmentsAndNames) {
    const MeshSpec plain{"NoMaterial", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}, {}};
    const MeshSpec missing{"Missing", {0, 0, 0}, {}, {"Nowhere"}};
    const MeshSpec longName{"ElevenChars", {}, {}, {}};
    CZelvansModelAnimated model;
    ASSERT_EQ(Import(File({MeshObject(plain), MeshObject(missing), MeshObject(longName)}), model),
              ReaderStatus::kOk);
    ASSERT_EQ(model.numGroups, 3u);
    EXPECT_EQ(model.numMaterials, 0u);
    EXPECT_EQ(model.materials, nullptr);
    EXPECT_STREQ(model.groups[0].name, "NoMaterial");  // ten characters, whole
    EXPECT_EQ(model.groups[0].numMaterialIndices, 0u);
    EXPECT_EQ(model.groups[0].materialIndices, nullptr);
    ASSERT_EQ(model.groups[1].numMaterialIndices, 1u);
    EXPECT_EQ(model.groups[1].materialIndices[0], NO_INDEX);
    EXPECT_STREQ(model.groups[2].name, "ElevenChar");
    EXPECT_EQ(model.groups[2].numTriangles, 0u);
    EXPECT_EQ(model.numVertices, 4u);
}

TEST(Import3ds, LinearColorsAndFloatPercentages) {
    Chunk material(0xAFFF);
    material.Add(Chunk(0xA000).Text("Mixed"));
    Chunk ambient(0xA010);
    ambient.Add(Chunk(0x0013).F32(0.5f).F32(0.25f).F32(0.125f)).Add(Chunk(0x0011).Raw({255, 255, 255}));
    material.Add(ambient);
    Chunk diffuse(0xA020);
    diffuse.Add(Chunk(0x0010).F32(0.75f).F32(0.5f).F32(0.25f));
    material.Add(diffuse);
    material.Add(Chunk(0xA040).Add(Chunk(0x0031).F32(80.0f)));
    CZelvansModelAnimated model;
    ASSERT_EQ(Import(File({material}), model), ReaderStatus::kOk);
    ASSERT_EQ(model.numMaterials, 1u);
    const Material& m = model.materials[0];
    EXPECT_FLOAT_EQ(m.ambient.x, 0.5f);  // the linear colour wins
    EXPECT_FLOAT_EQ(m.ambient.z, 0.125f);
    EXPECT_FLOAT_EQ(m.diffuse.x, 0.75f);
    EXPECT_FLOAT_EQ(m.specular.x, 0.0f);  // absent: zero
    EXPECT_FLOAT_EQ(m.specular.w, 1.0f);
    EXPECT_FLOAT_EQ(m.shininess, 0.8f);
}

// A roof ridge: a square facing +z in the file (+y here) and a square
// facing +x, sharing the edge of vertices 1 and 2.
MeshSpec Ridge(std::uint32_t topGroup, std::uint32_t sideGroup) {
    MeshSpec m{"Ridge",
               {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 1, 1, -1, 1, 0, -1},
               {0, 1, 2, 0, 2, 3, 1, 5, 4, 1, 4, 2},
               {}};
    m.smoothing = {topGroup, topGroup, sideGroup, sideGroup};
    return m;
}

// Normals follow the smoothing groups: faces sharing a group average their
// normals at shared vertices; faces in different groups (or in group 0) keep
// a hard edge, their shared vertices split.
TEST(Import3ds, SmoothingGroupsDecideWhereEdgesAreHard) {
    struct Case {
        const char* what;
        std::uint32_t top, side;
        bool hard;
    };
    const Case cases[] = {
        {"one group", 1, 1, false},
        {"groups sharing a bit", 3, 6, false},
        {"two groups", 1, 2, true},
        {"group 0: flat faces", 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CZelvansModelAnimated model;
        ASSERT_EQ(Import(File({MeshObject(Ridge(c.top, c.side))}), model), ReaderStatus::kOk);
        ASSERT_EQ(model.numTriangles, 4u);
        EXPECT_EQ(model.numVertices, c.hard ? 8u : 6u);
        EXPECT_EQ(model.groups[0].numVertices, model.numVertices);
        for (unsigned t = 0; t < 4; ++t) {
            const bool top = t < 2;
            for (std::uint32_t index : model.triangles[t].indices) {
                const float* n = model.vertices[index].normal;
                const float* p = model.vertices[index].location;
                const bool onEdge = p[0] == 1.0f && p[1] == 0.0f;
                if (c.hard || !onEdge) {
                    EXPECT_NEAR(n[0], top ? 0.0f : 1.0f, 1e-6) << "triangle " << t;
                    EXPECT_NEAR(n[1], top ? 1.0f : 0.0f, 1e-6) << "triangle " << t;
                } else {
                    EXPECT_GT(n[0], 0.3f) << "triangle " << t;
                    EXPECT_GT(n[1], 0.3f) << "triangle " << t;
                }
                EXPECT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1.0f, 1e-5);
            }
        }
    }
}

// Files repeat a vertex where its texture coordinates change; its copies
// still smooth with each other, and keep their coordinates.
TEST(Import3ds, VerticesAtOnePlaceSmoothTogetherAndKeepTheirTextureCoordinates) {
    MeshSpec m = Ridge(1, 1);
    // Vertices 1 and 2 of the side face are repeated as 6 and 7.
    m.xyz.insert(m.xyz.end(), {1, 0, 0, 1, 1, 0});
    m.faces = {0, 1, 2, 0, 2, 3, 6, 5, 4, 6, 4, 7};
    m.uv = {0, 0, 1, 0, 1, 1, 0, 1, 0.5f, 0.5f, 0.25f, 0.25f, 0.75f, 0.0f, 0.75f, 1.0f};
    CZelvansModelAnimated model;
    ASSERT_EQ(Import(File({MeshObject(m)}), model), ReaderStatus::kOk);
    ASSERT_EQ(model.numVertices, 8u) << "nothing to split";
    for (unsigned v = 0; v < 8; ++v) {
        EXPECT_EQ(model.vertices[v].u, m.uv[2 * v]) << v;
        EXPECT_EQ(model.vertices[v].v, m.uv[2 * v + 1]) << v;
    }
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(model.vertices[1].normal[k], model.vertices[6].normal[k]);
        EXPECT_EQ(model.vertices[2].normal[k], model.vertices[7].normal[k]);
    }
    EXPECT_GT(model.vertices[6].normal[0], 0.3f);
    EXPECT_GT(model.vertices[6].normal[1], 0.3f);
}

// Every per-face material list counts: one group per material the mesh's
// faces use, and one without material for faces no list names.
TEST(Import3ds, EachMaterialOfAMeshKeepsItsFaces) {
    MeshSpec m{"Cart",
               {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 2, 0, 0},
               {0, 1, 2, 0, 2, 3, 1, 4, 2},
               {"Wood", "Iron", "Gone"}};
    m.listFaces = {{2, 0}, {1}, {}};
    m.uv = {0, 0, 1, 0, 1, 1, 0, 1, 2, 0};
    CZelvansModelAnimated model;
    ASSERT_EQ(
        Import(File({MaterialChunk("Iron", 10, 0), MaterialChunk("Wood", 200, 0, "wood.jpg"), MeshObject(m)}),
               model),
        ReaderStatus::kOk);
    ASSERT_EQ(model.numGroups, 2u);
    ASSERT_EQ(model.numMaterials, 2u);
    EXPECT_STREQ(model.materials[1].textureFile, "wood.jpg");
    EXPECT_STREQ(model.materials[0].textureFile, "");
    const Group& wood = model.groups[0];
    const Group& iron = model.groups[1];
    EXPECT_STREQ(wood.name, "Cart");
    EXPECT_STREQ(iron.name, "Cart");
    ASSERT_EQ(wood.numMaterialIndices, 1u);
    EXPECT_EQ(wood.materialIndices[0], 1u);
    ASSERT_EQ(wood.numTriangles, 2u);
    EXPECT_EQ(wood.triangleIndices[0], 0u);
    EXPECT_EQ(wood.triangleIndices[1], 2u);
    EXPECT_EQ(wood.numVertices, 4u);
    ASSERT_EQ(iron.numMaterialIndices, 1u);
    EXPECT_EQ(iron.materialIndices[0], 0u);
    ASSERT_EQ(iron.numTriangles, 1u);
    EXPECT_EQ(iron.triangleIndices[0], 1u);
    EXPECT_EQ(iron.numVertices, 3u);

    // A face no list names: a third group, without material.
    m.listFaces = {{2}, {1}, {}};
    CZelvansModelAnimated partly;
    ASSERT_EQ(
        Import(File({MaterialChunk("Iron", 10, 0), MaterialChunk("Wood", 200, 0), MeshObject(m)}), partly),
        ReaderStatus::kOk);
    ASSERT_EQ(partly.numGroups, 3u);
    EXPECT_EQ(partly.groups[0].materialIndices[0], 1u);
    EXPECT_EQ(partly.groups[0].triangleIndices[0], 2u);
    EXPECT_EQ(partly.groups[1].materialIndices[0], 0u);
    ASSERT_EQ(partly.groups[2].numMaterialIndices, 1u);
    EXPECT_EQ(partly.groups[2].materialIndices[0], NO_INDEX);
    ASSERT_EQ(partly.groups[2].numTriangles, 1u);
    EXPECT_EQ(partly.groups[2].triangleIndices[0], 0u);
}

// An object whose matrix has a negative determinant is stored mirrored: it
// is mirrored back through its matrix and lands on its twin's mirror image,
// facing outwards.
TEST(Import3ds, MirroredMeshLandsOnItsTwin) {
    // A tetrahedron-like wedge at x = 4..6, outward-facing, and its copy as a
    // mirroring tool stores it: the same points, the matrix mirroring x.
    const std::vector<float> points = {4, 0, 0, 6, 0, 0, 5, 2, 0, 5, 1, 2};
    const std::vector<unsigned> faces = {0, 2, 1, 0, 1, 3, 1, 2, 3, 2, 0, 3};
    MeshSpec right{"Right", points, faces, {}};
    right.smoothing = {1, 2, 4, 8};
    right.matrix = {1, 0, 0, 0, 1, 0, 0, 0, 1, 5, 0, 0};
    MeshSpec left = right;
    left.name = "Left";
    left.matrix = {-1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    // A scaled mirror whose origin is not the world's: mirrored across the
    // plane of its y and z axes through its origin.
    MeshSpec offset = right;
    offset.name = "Offset";
    offset.matrix = {-2, 0, 0, 0, 1, 0, 0, 0, 1, -5, 0, 0};
    CZelvansModelAnimated model;
    ASSERT_EQ(Import(File({MeshObject(right), MeshObject(left), MeshObject(offset)}), model),
              ReaderStatus::kOk);
    ASSERT_EQ(model.numTriangles, 12u);
    for (unsigned mesh = 1; mesh < 3; ++mesh) {
        SCOPED_TRACE(mesh == 1 ? "mirrored about x = 0" : "mirrored about x = -5");
        const float mirrorX = mesh == 1 ? 0.0f : -5.0f;
        for (unsigned f = 0; f < 4; ++f) {
            const Triangle& twin = model.triangles[f];
            const Triangle& t = model.triangles[4 * mesh + f];
            // Same corners mirrored, in reverse order: 0, 2, 1.
            const int order[3] = {0, 2, 1};
            for (int k = 0; k < 3; ++k) {
                const AnimatedVertex& a = model.vertices[twin.indices[order[k]]];
                const AnimatedVertex& b = model.vertices[t.indices[k]];
                EXPECT_NEAR(b.location[0], 2.0f * mirrorX - a.location[0], 1e-5);
                EXPECT_NEAR(b.location[1], a.location[1], 1e-5);
                EXPECT_NEAR(b.location[2], a.location[2], 1e-5);
                // Facing outwards: the twin's normal, mirrored.
                EXPECT_NEAR(b.normal[0], -a.normal[0], 1e-5);
                EXPECT_NEAR(b.normal[1], a.normal[1], 1e-5);
                EXPECT_NEAR(b.normal[2], a.normal[2], 1e-5);
            }
        }
    }
    // The unmirrored wedge's normals point away from its middle.
    for (unsigned f = 0; f < 4; ++f) {
        const AnimatedVertex& v = model.vertices[model.triangles[f].indices[0]];
        const float out[3] = {v.location[0] - 5.0f, v.location[1] - 0.5f, v.location[2] + 0.75f};
        EXPECT_GT(out[0] * v.normal[0] + out[1] * v.normal[1] + out[2] * v.normal[2], 0.0f) << f;
    }
}

TEST(Import3ds, RefusedFiles) {
    struct Case {
        const char* what;
        Bytes bytes;
        ReaderStatus error;
    };
    const MeshSpec badIndex{"Bad", {0, 0, 0, 1, 0, 0}, {0, 1, 2}, {}};
    const MeshSpec facesOnly{"Faces", {}, {0, 0, 0}, {}};
    Bytes lying = TwoMeshFile();
    lying[2] = static_cast<unsigned char>(lying[2] + 1);  // main chunk one byte too long
    Bytes notMain = TwoMeshFile();
    notMain[0] = 0x3D;
    std::vector<Chunk> tooMany;
    for (int i = 0; i < 256; ++i) tooMany.push_back(MeshObject({"m" + std::to_string(i), {}, {}, {}}));
    std::vector<Chunk> tooManyMaterials;
    for (int i = 0; i < 256; ++i) tooManyMaterials.push_back(Chunk(0xAFFF).Add(Chunk(0xA000).Text("x")));
    Chunk unterminated(0x4000);
    unterminated.Raw({'a', 'b', 'c'});
    const Case cases[] = {
        {"empty", {}, ReaderStatus::kNotThisFormat},
        {"not a main chunk", notMain, ReaderStatus::kNotThisFormat},
        {"length past the end", lying, ReaderStatus::kTruncated},
        {"face names a missing vertex", File({MeshObject(badIndex)}), ReaderStatus::kBadIndex},
        {"faces without vertices", File({MeshObject(facesOnly)}), ReaderStatus::kBadIndex},
        {"256 meshes", File(tooMany), ReaderStatus::kTooMany},
        {"256 materials", File(tooManyMaterials), ReaderStatus::kTooMany},
        {"object name without terminator", File({unterminated}), ReaderStatus::kTruncated},
    };
    for (const Case& c : cases) {
        CZelvansModelAnimated model;
        EXPECT_EQ(Import(c.bytes, model), c.error) << c.what;
    }
    // 255 of each is the most a model holds, and is accepted.
    tooMany.pop_back();
    CZelvansModelAnimated model;
    EXPECT_EQ(Import(File(tooMany), model), ReaderStatus::kOk);
    EXPECT_EQ(model.numGroups, 255u);
}

// Every prefix of a valid file is refused cleanly (the chunk lengths no
// longer fit), except the whole file; every single-byte corruption of the
// chunk headers is survived.
TEST(Import3ds, TruncationAndCorruptionSweeps) {
    const Bytes bytes = TwoMeshFile();
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        CZelvansModelAnimated model;
        const Bytes prefix(bytes.begin(), bytes.begin() + static_cast<long>(n));
        ASSERT_NE(Import(prefix, model), ReaderStatus::kOk) << n;
    }
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        for (unsigned char value : {0x00, 0x01, 0x7F, 0xFF}) {
            Bytes corrupt = bytes;
            corrupt[i] = value;
            CZelvansModelAnimated model;
            const ReaderStatus error = Import(corrupt, model);
            if (error != ReaderStatus::kOk) continue;
            // Accepted: everything the model holds is consistent.
            for (unsigned t = 0; t < model.numTriangles; ++t)
                for (unsigned k = 0; k < 3; ++k) ASSERT_LT(model.triangles[t].indices[k], model.numVertices);
        }
    }
}

TEST(Add3DSModel, RegistersNamedNormalsAndBoundsWithoutScaling) {
    const std::string path = TempPath("two.meshes.3ds");
    ASSERT_TRUE(WriteFileBytes(path, TwoMeshFile()));
    CZelvansWorld world;
    ASSERT_EQ(world.Add3DSModel(path.c_str(), 180.0f), ZELVANS_OK);
    ASSERT_EQ(world.numModels, 1u);
    CZelvansModelAnimated* model = nullptr;
    ASSERT_EQ(world.GetModel("two", &model), ZELVANS_OK);
    EXPECT_FLOAT_EQ(model->height, 180.0f);
    EXPECT_EQ(model->timer, nullptr);
    EXPECT_EQ(world.timers->count, 0u);
    EXPECT_FLOAT_EQ(model->vertices[0].location[1], 3.0f);  // file scale kept
    EXPECT_EQ(world.totalVertices, 7u);
    EXPECT_EQ(world.totalTriangles, 3u);
    // The file's triangle (0,0,0), (1,0,0), (0,1,0) faces +z there; the axis
    // change turns it to face +y here.
    EXPECT_NEAR(model->vertices[4].normal[1], 1.0f, 1e-6);
    // Compiled: the world's bounds cover the model.
    EXPECT_FLOAT_EQ(world.bounds.max.x, 10.0f);
    EXPECT_FLOAT_EQ(world.bounds.max.y, 12.0f);
}

TEST(Add3DSModel, FailuresLeaveTheWorldUnchanged) {
    CZelvansWorld world;
    EXPECT_EQ(world.Add3DSModel(TempPath("absent.3ds").c_str(), 1.0f), ZELVANS_FAIL);
    EXPECT_EQ(world.Add3DSModel(nullptr, 1.0f), ZELVANS_FAIL);
    const std::string empty = TempPath("empty.3ds");
    ASSERT_TRUE(WriteFileBytes(empty, {}));
    EXPECT_EQ(world.Add3DSModel(empty.c_str(), 1.0f), ZELVANS_FAIL);
    const std::string junk = TempPath("junk.3ds");
    Bytes bytes = TwoMeshFile();
    bytes.resize(bytes.size() / 2);
    ASSERT_TRUE(WriteFileBytes(junk, bytes));
    EXPECT_EQ(world.Add3DSModel(junk.c_str(), 1.0f), ZELVANS_FAIL);
    EXPECT_EQ(world.numModels, 0u);
    EXPECT_EQ(world.totalVertices, 0u);
}

// A file written by another tool's writer (lib3ds) reads back.
TEST(Add3DSModel, ReadsAFileWrittenByLib3ds) {
    Lib3dsFile* file = lib3ds_file_new();
    ASSERT_NE(file, nullptr);
    Lib3dsMaterial* material = lib3ds_material_new();
    std::strcpy(material->name, "Steel");
    material->diffuse[0] = 0.5f;
    material->diffuse[1] = 0.25f;
    material->diffuse[2] = 1.0f;
    lib3ds_file_insert_material(file, material);
    Lib3dsMesh* mesh = lib3ds_mesh_new("Box");
    lib3ds_mesh_new_point_list(mesh, 3);
    lib3ds_mesh_new_face_list(mesh, 1);
    const float points[3][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) mesh->pointL[i].pos[k] = points[i][k];
    mesh->faceL[0].points[0] = 0;
    mesh->faceL[0].points[1] = 1;
    mesh->faceL[0].points[2] = 2;
    std::strcpy(mesh->faceL[0].material, "Steel");
    lib3ds_file_insert_mesh(file, mesh);
    const std::string path = TempPath("lib3ds.3ds");
    ASSERT_TRUE(lib3ds_file_save(file, path.c_str()));
    lib3ds_file_free(file);

    CZelvansModelAnimated model;
    ASSERT_EQ(zelvans::Import3dsFile(path.c_str(), model), ReaderStatus::kOk);
    ASSERT_EQ(model.numGroups, 1u);
    ASSERT_EQ(model.numVertices, 3u);
    ASSERT_EQ(model.numMaterials, 1u);
    EXPECT_STREQ(model.groups[0].name, "Box");
    EXPECT_FLOAT_EQ(model.vertices[2].location[1], 9.0f);
    EXPECT_FLOAT_EQ(model.vertices[2].location[2], -8.0f);
    EXPECT_NEAR(model.materials[0].diffuse.y, 0.25f, 1.0f / 255.0f);
    ASSERT_EQ(model.groups[0].numMaterialIndices, 1u);
    EXPECT_EQ(model.groups[0].materialIndices[0], 0u);
}

TEST(Add3DSModel, RealFiles) {
    struct Case {
        const char* file;
        unsigned meshes, vertices, faces, materials;
        const char* texture;  // of material 0
    };
    const Case cases[] = {
        {"3ds/fels.3ds", 1, 386, 768, 1, ""},
        {"3ds/test1.3ds", 9, 288, 108, 3, "IMAGE1.JPG"},
        {"3ds/cube.3ds", 1, 8, 12, 1, ""},
        {"3ds/boss01.3DS", 1, 1493, 900, 1, "PHALANX.BMP"},
    };
    for (const Case& c : cases) {
        ZELVANS_REQUIRE_REAL_FILE(path, c.file);
        SCOPED_TRACE(c.file);
        CZelvansWorld world;
        ASSERT_EQ(world.Add3DSModel(path.c_str(), 1.0f), ZELVANS_OK);
        ASSERT_EQ(world.numModels, 1u);
        const auto* model = static_cast<const CZelvansModelAnimated*>(world.models[0]);
        // One material per mesh in these files: one group each.
        EXPECT_EQ(model->numGroups, c.meshes);
        // Vertices whose corners differ in normal or texture coordinates split.
        EXPECT_GE(model->numVertices, c.vertices);
        EXPECT_EQ(model->numTriangles, c.faces);
        EXPECT_EQ(model->numMaterials, c.materials);
        EXPECT_STREQ(model->materials[0].textureFile, c.texture);
        for (unsigned g = 0; g < model->numGroups; ++g) {
            ASSERT_GE(model->groups[g].numMaterialIndices, 1u);
            EXPECT_NE(model->groups[g].materialIndices[0], NO_INDEX) << g;
        }
        // No corner faces against its face (nothing drawn inside out); a
        // degenerate face's corners may have no normal.
        for (unsigned t = 0; t < model->numTriangles; ++t) {
            const std::uint32_t* i = model->triangles[t].indices;
            const float* p0 = model->vertices[i[0]].location;
            const float* p1 = model->vertices[i[1]].location;
            const float* p2 = model->vertices[i[2]].location;
            const float a[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
            const float b[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
            const float face[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                                   a[0] * b[1] - a[1] * b[0]};
            for (int k = 0; k < 3; ++k) {
                const float* n = model->vertices[i[k]].normal;
                EXPECT_GE(n[0] * face[0] + n[1] * face[1] + n[2] * face[2], 0.0f) << "triangle " << t;
            }
        }
    }
    ZELVANS_REQUIRE_REAL_FILE(empty, "3ds/empty.3ds");
    CZelvansWorld world;
    EXPECT_EQ(world.Add3DSModel(empty.c_str(), 1.0f), ZELVANS_FAIL);
    EXPECT_EQ(world.numModels, 0u);
}

}  // namespace

namespace {

// A file of the small cases beside the real test files, imported.
ReaderStatus ImportCase(const char* name, CZelvansModelAnimated& model) {
    const std::string path = zelvans::testing::RealTestFile(std::string("../3ds-cases/") + name);
    if (path.empty()) return ReaderStatus::kCannotOpen;
    return Import(zelvans::testing::ReadFileBytes(path), model);
}

struct Face {
    float normal[3];  // unit, from the winding
    float doubleSignedVolume;
};

Face FaceOf(const CZelvansModelAnimated& model, const Triangle& t) {
    const float* p0 = model.vertices[t.indices[0]].location;
    const float* p1 = model.vertices[t.indices[1]].location;
    const float* p2 = model.vertices[t.indices[2]].location;
    const float a[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
    const float b[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
    float n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    Face face{{n[0] / length, n[1] / length, n[2] / length}, p0[0] * n[0] + p0[1] * n[1] + p0[2] * n[2]};
    return face;
}

float Dot(const float* a, const float* b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The two corners of the roof's ridge at one point: the left slope's
// (facing -x) and the right one's.
std::pair<const float*, const float*> RidgeNormals(const CZelvansModelAnimated& model) {
    const float* left = nullptr;
    const float* right = nullptr;
    for (unsigned t = 0; t < model.numTriangles; ++t) {
        const Face face = FaceOf(model, model.triangles[t]);
        for (std::uint32_t i : model.triangles[t].indices) {
            const float* p = model.vertices[i].location;
            if (std::fabs(p[0]) > 1e-3f || p[2] < 0.0f) continue;
            (face.normal[0] < 0.0f ? left : right) = model.vertices[i].normal;
        }
    }
    return {left, right};
}

// Each small case file shows one rule of the format as its authoring tool
// computes it.
TEST(Import3dsCases, NormalsAndPlacesAsAuthored) {
    using Check = void (*)(const CZelvansModelAnimated&);
    struct Case {
        const char* file;
        Check check;
    };
    const Case cases[] = {
        // Copies with different texture coordinates are one vertex, even
        // one float step apart: the ridge is smooth.
        {"split_uv_seam.3ds",
         [](const CZelvansModelAnimated& m) {
             const auto [left, right] = RidgeNormals(m);
             ASSERT_TRUE(left && right);
             EXPECT_GT(Dot(left, right), 0.9999f);
         }},
        {"split_ulp.3ds",
         [](const CZelvansModelAnimated& m) {
             const auto [left, right] = RidgeNormals(m);
             ASSERT_TRUE(left && right);
             EXPECT_GT(Dot(left, right), 0.9999f);
         }},
        // Two vertices at one place with the same coordinates: a hard edge.
        {"split_same_uv.3ds",
         [](const CZelvansModelAnimated& m) {
             const auto [left, right] = RidgeNormals(m);
             ASSERT_TRUE(left && right);
             EXPECT_NEAR(Dot(left, right), 0.0f, 1e-5f);
         }},
        // Faces weighted by area: the large face wins the shared corner.
        {"weighting.3ds",
         [](const CZelvansModelAnimated& m) {
             unsigned shared = 0;
             for (unsigned t = 0; t < m.numTriangles; ++t) {
                 for (std::uint32_t i : m.triangles[t].indices) {
                     const float* p = m.vertices[i].location;
                     if (p[0] != 0.0f || p[1] != 0.0f || p[2] != 0.0f) continue;
                     const float* n = m.vertices[i].normal;
                     EXPECT_NEAR(n[0], -0.020f, 0.001f);
                     EXPECT_NEAR(n[1], 1.000f, 0.001f);
                     EXPECT_NEAR(n[2], 0.0f, 1e-6f);
                     ++shared;
                 }
             }
             EXPECT_EQ(shared, 3u);
         }},
        // Group 0: every corner is flat.
        {"sg0_box.3ds",
         [](const CZelvansModelAnimated& m) {
             for (unsigned t = 0; t < m.numTriangles; ++t) {
                 const Face face = FaceOf(m, m.triangles[t]);
                 for (std::uint32_t i : m.triangles[t].indices)
                     EXPECT_NEAR(Dot(m.vertices[i].normal, face.normal), 1.0f, 1e-5f) << t;
             }
         }},
        // Sides in one group smooth among themselves (round the corners,
        // not up onto the top); top and bottom flat.
        {"sg_mixed_box.3ds",
         [](const CZelvansModelAnimated& m) {
             for (unsigned t = 0; t < m.numTriangles; ++t) {
                 const Face face = FaceOf(m, m.triangles[t]);
                 const bool side = std::fabs(face.normal[1]) < 0.5f;
                 for (std::uint32_t i : m.triangles[t].indices) {
                     const float* n = m.vertices[i].normal;
                     if (side) {
                         EXPECT_NEAR(n[1], 0.0f, 1e-5f) << t;
                         EXPECT_GT(Dot(n, face.normal), 0.3f) << t;
                         EXPECT_LT(Dot(n, face.normal), 0.95f) << t;
                     } else {
                         EXPECT_NEAR(Dot(n, face.normal), 1.0f, 1e-5f) << t;
                     }
                 }
             }
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        CZelvansModelAnimated model;
        const ReaderStatus status = ImportCase(c.file, model);
        if (status == ReaderStatus::kCannotOpen) GTEST_SKIP() << "case files not present";
        ASSERT_EQ(status, ReaderStatus::kOk);
        c.check(model);
    }
}

// A mirrored mesh (with or without a keyframer) lands where it was placed
// and faces out, each corner along its face.
TEST(Import3dsCases, MirroredBoxesFaceOut) {
    for (const char* file : {"mirrored_box.3ds", "mirrored_box_nokf.3ds"}) {
        SCOPED_TRACE(file);
        CZelvansModelAnimated model;
        const ReaderStatus status = ImportCase(file, model);
        if (status == ReaderStatus::kCannotOpen) GTEST_SKIP() << "case files not present";
        ASSERT_EQ(status, ReaderStatus::kOk);
        float volume = 0.0f;
        for (unsigned t = 0; t < model.numTriangles; ++t) {
            const Face face = FaceOf(model, model.triangles[t]);
            volume += face.doubleSignedVolume / 6.0f;
            for (std::uint32_t i : model.triangles[t].indices) {
                EXPECT_GT(Dot(model.vertices[i].normal, face.normal), 0.0f) << t;
                EXPECT_GE(model.vertices[i].location[0], -5.0f);
                EXPECT_LE(model.vertices[i].location[0], 5.0f);
            }
        }
        EXPECT_NEAR(volume, 1000.0f, 0.01f);
    }
}

}  // namespace
