// A writer of MilkShape 3D version 4 files for generated fixtures.
#pragma once

#include <string>
#include <vector>

#include "animation_test_util.h"

namespace animtest {

struct Ms3dRecipe {
    struct V {
        float x, y, z;
        int bone;
    };
    struct T {
        int a, b, c;
    };
    // A corner's normal and texture coordinates as the file stores them
    // (t counts from the image's top row).
    struct C {
        float normal[3];
        float s, t;
    };
    struct G {
        std::string name;
        std::vector<int> triangles;
        int material;
    };
    struct J {
        std::string name, parent;
        float rot[3], pos[3];
        std::vector<std::vector<float>> rotationKeys, positionKeys;  // {seconds, x, y, z}
    };
    std::vector<V> vertices;
    std::vector<T> triangles;
    // Per triangle, its three corners; when empty, made-up values that
    // differ from corner to corner.
    std::vector<std::vector<C>> corners;
    std::vector<G> groups;
    std::vector<std::string> materials;  // texture names
    float fps = 24.0f;
    int frames = 48;
    std::vector<J> joints;
    std::size_t trailing = 0;
    std::uint32_t version = 4;
};

inline std::vector<std::uint8_t> WriteMs3d(const Ms3dRecipe& s) {
    Bytes b;
    b.text("MS3D000000", 10).u32(s.version);
    b.u16(static_cast<std::uint16_t>(s.vertices.size()));
    for (const auto& v : s.vertices)
        b.u8(0).f32(v.x).f32(v.y).f32(v.z).u8(static_cast<std::uint8_t>(v.bone)).u8(1);
    b.u16(static_cast<std::uint16_t>(s.triangles.size()));
    for (std::size_t i = 0; i < s.triangles.size(); ++i) {
        const auto& t = s.triangles[i];
        b.u16(0)
            .u16(static_cast<std::uint16_t>(t.a))
            .u16(static_cast<std::uint16_t>(t.b))
            .u16(static_cast<std::uint16_t>(t.c));
        if (i < s.corners.size()) {
            const auto& c = s.corners[i];
            for (int k = 0; k < 3; ++k) b.f32(c[k].normal[0]).f32(c[k].normal[1]).f32(c[k].normal[2]);
            for (int k = 0; k < 3; ++k) b.f32(c[k].s);
            for (int k = 0; k < 3; ++k) b.f32(c[k].t);
        } else {
            for (int k = 0; k < 3; ++k) b.f32(0).f32(1).f32(static_cast<float>(k));  // normals
            for (int k = 0; k < 3; ++k) b.f32(0.25f * k);                            // s
            for (int k = 0; k < 3; ++k) b.f32(static_cast<float>(i));                // t: triangle number
        }
        b.u8(1).u8(0);
    }
    b.u16(static_cast<std::uint16_t>(s.groups.size()));
    for (const auto& g : s.groups) {
        b.u8(0).text(g.name, 32).u16(static_cast<std::uint16_t>(g.triangles.size()));
        for (int t : g.triangles) b.u16(static_cast<std::uint16_t>(t));
        b.u8(static_cast<std::uint8_t>(g.material));
    }
    b.u16(static_cast<std::uint16_t>(s.materials.size()));
    for (const auto& texture : s.materials) {
        b.text("mat", 32);
        for (int c = 0; c < 16; ++c) b.f32(0.1f * (c % 4));
        b.f32(12.5f).f32(1.0f).u8(0).text(texture, 128).text("", 128);
    }
    b.f32(s.fps).f32(0.0f).u32(static_cast<std::uint32_t>(s.frames));
    b.u16(static_cast<std::uint16_t>(s.joints.size()));
    for (const auto& j : s.joints) {
        b.u8(0).text(j.name, 32).text(j.parent, 32);
        for (float f : j.rot) b.f32(f);
        for (float f : j.pos) b.f32(f);
        b.u16(static_cast<std::uint16_t>(j.rotationKeys.size()))
            .u16(static_cast<std::uint16_t>(j.positionKeys.size()));
        for (const auto& k : j.rotationKeys) b.f32(k[0]).f32(k[1]).f32(k[2]).f32(k[3]);
        for (const auto& k : j.positionKeys) b.f32(k[0]).f32(k[1]).f32(k[2]).f32(k[3]);
    }
    b.zeros(s.trailing);
    return b.data;
}

// Four vertices on two joints (one unskinned), two triangles, two groups, one
// material, and a child whose parent name differs in letter case.
inline Ms3dRecipe SmallCharacter() {
    Ms3dRecipe s;
    s.vertices = {{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 2, 0, 1}, {1, 2, 0, -1}};
    s.triangles = {{0, 1, 2}, {1, 3, 2}};
    s.groups = {{"body", {0, 1}, 0}, {"extra", {1}, -1}};
    s.materials = {"data/Wood.bmp"};
    Ms3dRecipe::J root{
        "Hips",           "", {0, 0, 0}, {0, 1, 0}, {{0.0f, 0, 0, 0}, {0.5f, 0.1f, 0, 0}, {1.0f, 0.2f, 0, 0}},
        {{0.0f, 0, 1, 0}}};
    Ms3dRecipe::J child{
        "Spine", "hips", {0.1f, 0, 0}, {0, 1, 0}, {{0.0f, 0, 0, 0}}, {{0.0f, 0, 1, 0}, {0.5f, 0, 1.5f, 0}}};
    s.joints = {root, child};
    return s;
}

}  // namespace animtest
