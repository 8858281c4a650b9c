// docs/formats.md is what exporter writers read: its record sizes must be the
// readers' sizes, and its examples must read with the real readers and come
// back byte for byte from the real writers.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include <zelvans/light.h>
#include <zelvans/particles.h>

#include "formats/fsm/fsm_file.h"
#include "formats/fsm/fsm_graph.h"
#include "formats/light_file.h"
#include "formats/particle_settings.h"
#include "formats/zva_reader.h"
#include "formats/zvm_format.h"
#include "test_paths.h"

namespace {

// An unreadable file leaves the stream empty, so this returns "" rather than failing; the tests
// turn that into a failure through ASSERT_FALSE(doc.empty()).
std::string FormatsDoc() {
    std::ifstream in(std::string(ZELVANS_SOURCE_DIR) + "/docs/formats.md");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The first fenced block after `heading`.
std::string ExampleAfter(const std::string& doc, const std::string& heading) {
    // Finds the first occurrence of the heading. The opening fence must be three backticks
    // followed directly by a newline, and begin skips those four characters. The block ends at the
    // next three backticks, so its last newline stays in the result: for "```\nA\n```" the result
    // is "A\n".
    const std::size_t at = doc.find(heading);
    // A missing heading or fence gives an empty string, which each test rejects with ASSERT_FALSE
    // before parsing anything.
    if (at == std::string::npos) return {};
    const std::size_t open = doc.find("```\n", at);
    if (open == std::string::npos) return {};
    const std::size_t begin = open + 4;
    const std::size_t close = doc.find("```", begin);
    return close == std::string::npos ? std::string() : doc.substr(begin, close - begin);
}

// Reads back what a writer saved so it can be compared with the example text byte for byte.
std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(FormatsDoc, RecordSizesAreTheReadersSizes) {
    const std::string doc = FormatsDoc();
    ASSERT_FALSE(doc.empty());
    namespace zvm = zelvans::zvm;
    const struct {
        const char* label;
        std::size_t bytes;
    } rows[] = {
        {"vertex", zvm::kVertexRecord},
        {"vertex influence (inside the vertex)", zvm::kInfluenceRecord},
        {"triangle", zvm::kTriangleRecord},
        {"group", zvm::kGroupRecord},
        {"material", zvm::kMaterialRecord},
        {"joint", zvm::kJointRecord},
        {"joint, version 2 (tenth magic byte `2`)", zvm::kJointRecordV2},
    };
    for (const auto& row : rows) {
        // The table line must match exactly, with one space on each side of each cell: "| group |
        // " followed by the decimal size and " |". A row padded for column alignment would not be
        // found.
        const std::string line = "| " + std::string(row.label) + " | " + std::to_string(row.bytes) + " |";
        EXPECT_NE(doc.find(line), std::string::npos) << line;
    }
    // The ZVA sizes are not in a table, so they are checked through fixed phrases in the prose
    // around them.
    EXPECT_NE(doc.find("Header: " + std::to_string(zelvans::ZVA_HEADER_SIZE) + " bytes"), std::string::npos);
    EXPECT_NE(doc.find(std::to_string(zelvans::ZVA_TRACK_SIZE) + "-byte track record"), std::string::npos);
    EXPECT_NE(doc.find("each key " + std::to_string(zelvans::ZVA_KEY_SIZE) + " bytes"), std::string::npos);
}

TEST(FormatsDoc, MoveGraphExampleReadsAndWritesBackUnchanged) {
    const std::string example = ExampleAfter(FormatsDoc(), "## .fsm");
    ASSERT_FALSE(example.empty());
    zelvans::fsm::FsmGraph doc;
    const char* reason = nullptr;
    // On failure ReadFsm sets reason, which is streamed into the assertion message.
    ASSERT_TRUE(zelvans::fsm::ReadFsm(example.data(), example.size(), doc, &reason)) << reason;
    EXPECT_EQ(doc.numStates, 1);
    EXPECT_EQ(doc.numShortcuts, 1);
    EXPECT_EQ(doc.numTransitions, 1);
    // The writer must give back exactly the example text, so the documented example has to be in
    // the writer's own layout and spacing.
    EXPECT_EQ(zelvans::fsm::WriteFsm(doc), example);
}

TEST(FormatsDoc, ParticleSettingsExampleReadsAndWritesBackUnchanged) {
    const std::string example = ExampleAfter(FormatsDoc(), "## Particle settings");
    ASSERT_FALSE(example.empty());
    CZelvansParticleSystem system("1");
    // The result of the read is not checked here; the particlesPerSec expectation below is what
    // shows the example was read.
    zelvans::ReadParticleSettings(system, example.data(), example.size());
    EXPECT_EQ(system.particlesPerSec, 100);
    const std::string path = zelvans::testing::TempPath("example.particles");
    // SaveSetting reports 0 on success; the saved file must then equal the example.
    ASSERT_EQ(system.SaveSetting(path.c_str()), 0u);
    EXPECT_EQ(ReadText(path), example);
}

TEST(FormatsDoc, LightExampleReadsAsADirectionalLight) {
    const std::string example = ExampleAfter(FormatsDoc(), "## Light file");
    ASSERT_FALSE(example.empty());
    CZelvansLight light(1, nullptr);
    zelvans::ReadLightText(light, example.data(), example.size());
    EXPECT_STREQ(light.name, "key");
    EXPECT_EQ(light.type, 2u);
    EXPECT_FLOAT_EQ(light.diffuse.y, 0.95f);
    EXPECT_FLOAT_EQ(light.lightPosition.x, -0.4f);
    // An exact comparison rather than EXPECT_FLOAT_EQ: the test requires w to be exactly 0.
    EXPECT_EQ(light.lightPosition.w, 0.0f);
}

}  // namespace
