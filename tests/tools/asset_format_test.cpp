// The generated demo assets are well formed, checked against the formats
// themselves with small bounded readers written here (independent of the
// engine's importers, which have their own tests below).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <lib3ds/file.h>
#include <lib3ds/material.h>
#include <lib3ds/mesh.h>

#include "test_paths.h"

namespace {

using zelvans::testing::ReadFileBytes;

// Joins the build-time asset folder and the name with '/'. A missing asset is not reported here:
// ReadFileBytes then yields no bytes and the readers fail their checks.
std::string Asset(const std::string& name) {
    return std::string(ZELVANS_ASSET_DIR) + "/" + name;
}

// Reads little-endian fields and fails (without reading) past the end.
class Cursor {
public:
    explicit Cursor(const std::vector<unsigned char>& b) : b_(b) {}
    // Comparing the bytes left with n, instead of pos_ + n with the size, cannot overflow. A
    // failed skip leaves pos_ unchanged and sets ok_ to false, and nothing sets it back.
    bool Skip(std::size_t n) {
        if (b_.size() - pos_ < n) return ok_ = false;
        pos_ += n;
        return true;
    }
    // Builds the value least significant byte first, for n up to 4. For example, bytes 0x34 0x12
    // with n = 2 give 0x1234. A short read returns 0 and does not move the cursor.
    std::uint32_t U(std::size_t n) {
        if (b_.size() - pos_ < n) {
            ok_ = false;
            return 0;
        }
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < n; ++i) v |= static_cast<std::uint32_t>(b_[pos_ + i]) << (8 * i);
        pos_ += n;
        return v;
    }
    // Copies the four bytes' bit pattern into a float rather than converting the integer. A short
    // read gives bits 0, which is 0.0f.
    float F() {
        std::uint32_t bits = U(4);
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    std::string Str(std::size_t n) {
        if (b_.size() - pos_ < n) {
            ok_ = false;
            return "";
        }
        // The text stops at the first NUL inside the n-byte field, but the cursor still moves past
        // all n bytes, so padded fixed-width names line up with what follows.
        std::string s(reinterpret_cast<const char*>(&b_[pos_]),
                      strnlen(reinterpret_cast<const char*>(&b_[pos_]), n));
        pos_ += n;
        return s;
    }
    bool Ok() const { return ok_; }
    // True only when every byte has been used, which lets readers reject data after the last
    // record.
    bool AtEnd() const { return pos_ == b_.size(); }

private:
    const std::vector<unsigned char>& b_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

struct Ms3dSummary {
    unsigned vertices = 0, triangles = 0, groups = 0, materials = 0, joints = 0;
    int totalFrames = 0;
    std::vector<std::string> jointNames, textures;
    // Cleared by any triangle vertex index, group triangle index or vertex bone index that is out
    // of range.
    bool indicesValid = true;
};

// Walks the sections in file order: header, vertices, triangles, groups, materials, frame count,
// joints. Each loop also stops once the cursor has failed, so a short file ends the walk instead
// of running through a count read as 0.
Ms3dSummary ReadMs3d(const std::vector<unsigned char>& bytes) {
    Ms3dSummary s;
    Cursor c(bytes);
    // A ten-byte magic, then version 4 as a 32-bit value.
    EXPECT_EQ(c.Str(10).substr(0, 10), "MS3D000000");
    EXPECT_EQ(c.U(4), 4u);
    s.vertices = c.U(2);
    std::vector<int> boneOfVertex;
    for (unsigned i = 0; i < s.vertices && c.Ok(); ++i) {
        // Each vertex record is 15 bytes: 13 skipped, a signed bone byte and one more. The bones
        // are kept, because the joint count they are checked against comes last in the file.
        c.Skip(13);
        boneOfVertex.push_back(static_cast<std::int8_t>(c.U(1)));
        c.Skip(1);
    }
    s.triangles = c.U(2);
    // Each triangle record is 2 + 3×2 + 62 = 70 bytes. Each of the three vertex indices must be
    // below the vertex count.
    for (unsigned i = 0; i < s.triangles && c.Ok(); ++i) {
        c.Skip(2);
        for (int k = 0; k < 3; ++k)
            if (c.U(2) >= s.vertices) s.indicesValid = false;
        c.Skip(62);
    }
    s.groups = c.U(2);
    for (unsigned g = 0; g < s.groups && c.Ok(); ++g) {
        // Each group has 33 bytes before its triangle count, then that many 16-bit triangle
        // indices, then one byte.
        c.Skip(33);
        unsigned n = c.U(2);
        for (unsigned i = 0; i < n && c.Ok(); ++i)
            if (c.U(2) >= s.triangles) s.indicesValid = false;
        c.Skip(1);
    }
    s.materials = c.U(2);
    for (unsigned m = 0; m < s.materials && c.Ok(); ++m) {
        // 32 + 64 + 8 + 1 = 105 bytes come before the 128-byte texture name, and another 128-byte
        // field follows it.
        c.Skip(32 + 16 * 4 + 8 + 1);
        s.textures.push_back(c.Str(128));
        c.Skip(128);
    }
    c.Skip(8);
    s.totalFrames = static_cast<int>(c.U(4));
    s.joints = c.U(2);
    for (unsigned j = 0; j < s.joints && c.Ok(); ++j) {
        c.Skip(1);
        s.jointNames.push_back(c.Str(32));
        c.Skip(32 + 24);
        unsigned rot = c.U(2), pos = c.U(2);
        // Every key here is 16 bytes, so a joint with 3 rotation and 2 position keys skips 80
        // bytes.
        c.Skip(16u * (rot + pos));
    }
    // A bone byte of -1, or one at or beyond the joint count, marks the file invalid.
    for (int b : boneOfVertex)
        if (b < 0 || b >= static_cast<int>(s.joints)) s.indicesValid = false;
    EXPECT_TRUE(c.Ok()) << "file shorter than its counts";
    EXPECT_TRUE(c.AtEnd()) << "bytes after the joints";
    return s;
}

TEST(GeneratedAssets, FightersAreMilkShapeV4WithSkeletonAndTwoMaterials) {
    for (const char* name : {"fighter.ms3d", "opponent.ms3d"}) {
        SCOPED_TRACE(name);
        const Ms3dSummary s = ReadMs3d(ReadFileBytes(Asset(name)));
        EXPECT_GE(s.joints, 20u);
        EXPECT_GE(s.triangles, 200u);
        EXPECT_LE(s.triangles, 600u);
        EXPECT_EQ(s.groups, 2u);
        EXPECT_EQ(s.materials, 2u);
        EXPECT_TRUE(s.indicesValid);
        EXPECT_GT(s.totalFrames, 60);
        for (const char* j :
             {"hips", "spine", "chest", "neck", "head", "l_hand", "r_hand", "l_foot", "r_foot"})
            EXPECT_NE(std::find(s.jointNames.begin(), s.jointNames.end(), j), s.jointNames.end()) << j;
    }
    // The opponent differs by its suit texture only.
    const Ms3dSummary a = ReadMs3d(ReadFileBytes(Asset("fighter.ms3d")));
    const Ms3dSummary b = ReadMs3d(ReadFileBytes(Asset("opponent.ms3d")));
    EXPECT_EQ(a.textures[0], b.textures[0]);
    EXPECT_NE(a.textures[1], b.textures[1]);
}

// The layout read here is an 80-byte header (a 64-byte name and four 4-byte fields). Each joint
// then has 4 bytes, two key counts and 24 more bytes (36 in all), followed by 16-byte keys,
// position keys before rotation keys.
TEST(GeneratedAssets, AnimationFilesMatchTheirAnnouncedSize) {
    for (const char* name : {"idle", "punch", "kick", "hit"}) {
        SCOPED_TRACE(name);
        const auto bytes = ReadFileBytes(Asset(std::string(name) + ".zva"));
        Cursor c(bytes);
        EXPECT_EQ(c.Str(64), name);
        EXPECT_FLOAT_EQ(c.F(), 30.0f);
        const float frames = c.F(), duration = c.F();
        // Duration is in milliseconds, so 1000 ms at 30 fps must announce 30 frames.
        EXPECT_NEAR(frames, duration * 30.0f / 1000.0f, 1e-3);
        const unsigned joints = c.U(1);
        c.Skip(3);
        EXPECT_EQ(joints, 21u);
        std::size_t expected = 80;
        for (unsigned j = 0; j < joints && c.Ok(); ++j) {
            c.Skip(4);
            unsigned rot = c.U(4), pos = c.U(4);
            c.Skip(24);
            // Starting at -1 lets a first rotation key at time 0 pass the rising-time check. A
            // joint with no rotation keys keeps -1 and fails the duration check.
            float last = -1;
            for (unsigned k = 0; k < pos + rot && c.Ok(); ++k) {
                float t = c.F();
                c.Skip(12);
                if (k >= pos) {  // rotation keys ascend in time and end at the duration
                    EXPECT_GT(t, last);
                    last = t;
                }
            }
            EXPECT_FLOAT_EQ(last, duration);
            // For example, a joint with 2 position and 3 rotation keys adds 36 + 80 = 116 bytes.
            expected += 36 + 16 * (pos + rot);
        }
        EXPECT_TRUE(c.AtEnd());
        EXPECT_EQ(bytes.size(), expected);
    }
}

TEST(GeneratedAssets, BitmapsAreUncompressedPowerOfTwo24Or8Bit) {
    struct Case {
        const char* name;
        int bits;
    };
    const Case cases[] = {{"fighter_skin.bmp", 24},
                          {"fighter_suit_blue.bmp", 24},
                          {"fighter_suit_red.bmp", 8},
                          {"ground.bmp", 24},
                          {"sky.bmp", 24},
                          {"water_env.bmp", 24},
                          {"spark.bmp", 8},
                          {"panel.bmp", 8},
                          {"hit.bmp", 24}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const auto bytes = ReadFileBytes(Asset(k.name));
        Cursor c(bytes);
        // Header fields in order: magic, file size, 4 reserved bytes, pixel offset, 40-byte info
        // header, width, height, planes, bit depth and compression, which must be 0.
        EXPECT_EQ(c.Str(2), "BM");
        EXPECT_EQ(c.U(4), bytes.size());
        c.Skip(4);
        const unsigned offset = c.U(4);
        EXPECT_EQ(c.U(4), 40u);
        const unsigned w = c.U(4), h = c.U(4);
        c.Skip(2);
        EXPECT_EQ(static_cast<int>(c.U(2)), k.bits);
        EXPECT_EQ(c.U(4), 0u);
        // w & (w - 1) is 0 for powers of two; for example, 64 & 63 = 0.
        EXPECT_EQ(w & (w - 1), 0u);
        EXPECT_EQ(h & (h - 1), 0u);
        // Rows are padded to 4 bytes: a width of 10 at 24 bits is 30 bytes, stored as 32. Any
        // palette lies before offset.
        const unsigned stride = ((w * static_cast<unsigned>(k.bits) / 8) + 3) & ~3u;
        // Pixel rows must end exactly at the file's end.
        EXPECT_EQ(bytes.size(), offset + stride * h);
    }
}

TEST(GeneratedAssets, BvhHasOneMotionLinePerFrameWithEveryChannel) {
    const auto bytes = ReadFileBytes(Asset("fighter_punch.bvh"));
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::string token;
    int channels = 0, joints = 0, endSites = 0, frames = -1;
    // Sums every CHANNELS count and counts ROOT/JOINT and End tokens up to the MOTION keyword.
    while (in >> token && token != "MOTION") {
        if (token == "CHANNELS") {
            int n;
            in >> n;
            channels += n;
        }
        if (token == "ROOT" || token == "JOINT") ++joints;
        if (token == "End") ++endSites;
    }
    in >> token >> frames;
    EXPECT_EQ(token, "Frames:");
    std::string frame, time;
    float frameTime = 0;
    in >> frame >> time >> frameTime;
    EXPECT_EQ(frame + " " + time, "Frame Time:");
    EXPECT_NEAR(frameTime, 1.0f / 30.0f, 1e-6);
    EXPECT_EQ(joints, 21);
    EXPECT_EQ(endSites, 5);
    // 6 channels for the root and 3 for each of the other 20 joints give 66.
    EXPECT_EQ(channels, 6 + 3 * 20);
    int values = 0;
    float v;
    while (in >> v) ++values;
    EXPECT_TRUE(in.eof());
    // For example, 20 frames × 66 channels must give 1320 values.
    EXPECT_EQ(values, frames * channels);
    EXPECT_GT(frames, 10);
}

TEST(GeneratedAssets, StagePropHasNamedMeshesAndMaterials) {
    Lib3dsFile* file = lib3ds_file_load(Asset("lantern.3ds").c_str());
    ASSERT_NE(file, nullptr);
    int meshes = 0, materials = 0, faces = 0;
    for (Lib3dsMesh* m = file->meshes; m; m = m->next) {
        ++meshes;
        faces += static_cast<int>(m->faces);
        for (unsigned f = 0; f < m->faces; ++f)
            for (int k = 0; k < 3; ++k) EXPECT_LT(m->faceL[f].points[k], m->points);
    }
    for (Lib3dsMaterial* m = file->materials; m; m = m->next) ++materials;
    // The file is freed before the count checks, which use only local totals.
    lib3ds_file_free(file);
    EXPECT_EQ(meshes, 3);
    EXPECT_EQ(materials, 3);
    EXPECT_EQ(faces, 36);
}

std::vector<std::string> Lines(const std::string& name) {
    const auto bytes = ReadFileBytes(Asset(name));
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::vector<std::string> lines;
    // A last line without a newline still counts, and a final newline adds no empty line.
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

TEST(GeneratedAssets, TextSettingsHaveTheItemsTheirReadersTake) {
    EXPECT_EQ(Lines("key.light").size(), 7u);    // directional: items 1 to 7
    EXPECT_EQ(Lines("fill.light").size(), 10u);  // point: items 1 to 10
    const auto particles = Lines("spark.particles");
    ASSERT_EQ(particles.size(), 27u);
    // rfind(prefix, 0) == 0 tests that the line starts with the prefix.
    EXPECT_EQ(particles.front().rfind("ColorRedStart  ", 0), 0u);
    EXPECT_EQ(particles.back().rfind("ParticlesPerSec  ", 0), 0u);
}

TEST(GeneratedAssets, MoveGraphHasTheFightMovesOneStartAndNamedEnds) {
    const auto bytes = ReadFileBytes(Asset("fighter.fsm"));
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::string key;
    int boxSize, joints, states, transitions, shortcuts;
    in >> key >> boxSize >> key >> joints >> key >> states >> key >> transitions >> key >> shortcuts;
    EXPECT_EQ(states, 30);
    EXPECT_EQ(shortcuts, 1);
    EXPECT_GE(transitions, 5);
    EXPECT_EQ(joints, 21);
    int starting = 0, stateBlocks = 0, transitionBlocks = 0;
    // The Rules section at the end names states too: count the records before it.
    for (std::string t; in >> t && t != "Rules";) {
        if (t == "State") ++stateBlocks;
        if (t == "Transition") ++transitionBlocks;
        if (t == "Flags") {
            int f;
            in >> f;
            // Bit 0 of each Flags value marks a starting state; exactly one record may set it.
            starting += f & 1;
        }
    }
    EXPECT_EQ(stateBlocks, states);
    EXPECT_EQ(transitionBlocks, transitions);
    EXPECT_EQ(starting, 1);
}

}  // namespace
