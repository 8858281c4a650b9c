// The same inputs give the same states on every build and machine: random
// matches between two 21-joint fighters (blended rotation keys, boxes on
// every third joint, hits and pushes) must end with the hashes committed in
// determinism_hashes.inc, whichever compiler, vector path, C library or system
// runs them.
// After a change of the rules, scripts/determinism-hashes.sh writes the list
// again.
#include <gtest/gtest.h>
#include <zelvans/animation.h>
#include <zelvans/joint.h>
#include <zelvans/netplay.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "math/vector_paths.h"
#include "netplay_fixture.h"

namespace {

// Holds a seed and the folded hash its match must produce. kCommitted lists these in the order of
// kSeeds, and ExpectCommitted compares them entry by entry.
struct Committed {
    std::uint32_t seed;
    std::uint64_t hash;
};
const Committed kCommitted[] = {
#include "determinism_hashes.inc"
};

constexpr unsigned kJoints = 21;
// The joint that carries the one box created with the hit flag set. 12 is a multiple of 3, so the
// box loop below reaches it.
constexpr std::uint8_t kHand = 12;
constexpr std::uint32_t kFrames = 5000;
constexpr std::uint32_t kSeeds[] = {1, 2, 3, 4, 5, 6};

// A fighter whose every move animates all 21 joints with rotation keys every
// 1/30 s, so posing runs the vector paths the machine offers.
struct Jointed {
    std::unique_ptr<CZelvansModelAnimated> model = std::make_unique<CZelvansModelAnimated>();
    std::unique_ptr<CZelvansTimer> timer = std::make_unique<CZelvansTimer>("fighter");
    CZelvansMoveGraph graph;

    explicit Jointed(const zelvans::fsm::FsmGraph& doc) {
        model->timer = timer.get();
        for (unsigned j = 0; j < kJoints; ++j) {
            CZelvansJoint* joint = nullptr;
            // Joint j hangs from joint (j - 1) / 2, which builds a binary tree rooted at joint 0
            // (255 is passed for the root). For example, joints 1 and 2 hang from 0, and joint 12
            // hangs from 5.
            model->AddNewJoint(&joint, j == 0 ? 255u : (j - 1) / 2);
            std::snprintf(joint->name, sizeof joint->name, "j%u", j);
            // The x offsets cycle through -0.05, 0 and 0.05, and the rotation orders cycle through
            // 1 to 6. So the tree is not symmetric, and all six orders are used.
            joint->translation[0].initial = 0.05f * static_cast<float>(j % 3) - 0.05f;
            joint->translation[1].initial = 0.15f;
            joint->translation[2].initial = 0.05f;
            joint->rotationOrder = static_cast<std::uint8_t>(1 + j % 6);
        }
        // Boxes go on joints 0, 3, ..., 18, seven in all. Only the kHand box gets true as its last
        // argument, as the fixture's fist does.
        for (unsigned j = 0; j < kJoints; j += 3)
            model->AddOBB(static_cast<unsigned char>(j), 0, 0.3f, 0.3f, 0.3f, j == kHand);
        model->height = 1.8f;
        zelvans::moves::AnimationLoader loader = [this](const std::string& name, std::uint8_t& slot,
                                                        float& ms, std::string&) {
            CZelvansAnimationData* a = nullptr;
            model->AddNewAnimation(name.c_str(), 0, &a);
            a->duration = 1000.0f;
            for (unsigned j = 0; j < kJoints; ++j)
                for (int k = 0; k <= 30; ++k) {
                    // A wave from whole numbers, not std::sin: the keys themselves must
                    // be the same bits with every C library.
                    const auto step =
                        static_cast<int>((static_cast<std::size_t>(k) * 5 + j * 3 + name.size()) % 16);
                    // step runs from 0 to 15 and folds into a triangle 0..8..0, which is scaled to
                    // -0.5..0.5. For example, k = 0, j = 0 and "Idle.zva" (8 characters) give step
                    // 8 and s = 0.5. Names of other lengths shift the wave, so each move poses
                    // differently.
                    const float s = static_cast<float>(step < 8 ? step : 16 - step) / 8.0f - 0.5f;
                    const float rotation[3] = {0.5f * s, 0.25f * s, -0.3f * s};
                    a->tracks[j]->InsertKey(KEY_ROTATION, k * 1000.0f / 30.0f, rotation);
                }
            slot = a->index;
            ms = a->duration;
            return true;
        };
        zelvans::moves::CompileDocument(graph, doc, loader, model.get());
    }
    ~Jointed() { model->timer = nullptr; }
};

movetest::Doc JointedDoc() {
    movetest::Doc d;
    std::vector<std::string> names;
    for (unsigned j = 0; j < kJoints; ++j) names.push_back("j" + std::to_string(j));
    std::vector<const char*> pointers;
    for (const auto& n : names) pointers.push_back(n.c_str());
    // These names replace the two that the Doc constructor set. They must match the "j%u" names
    // the Jointed constructor gives its joints.
    d.doc->setJointNames(pointers.data(), static_cast<int>(pointers.size()));
    const int idle = d.State("Idle", MOVE_TYPE_MOVEMENT, 1300);
    d[idle].blockingCapability = 1;
    const int punch = d.State("Punch", MOVE_TYPE_ATTACK, 650, 30, 30, 40);
    const int kick = d.State("Kick", MOVE_TYPE_ATTACK, 1000, 30, 30, 40);
    const int walk = d.State("Walk", MOVE_TYPE_MOVEMENT, 800);
    d[walk].translation[0] = 0.6f;
    d.State("Hit", MOVE_TYPE_HIT, 600);
    const int block = d.State("Block", MOVE_TYPE_BLOCK, 400);
    d[block].blockingCapability = 1;
    for (const int attack : {punch, kick}) {
        d[attack].attackingJoint = kHand;
        d[attack].attackArea = attack == punch ? MOVE_AREA_HIGH : MOVE_AREA_MID;
        d[attack].attackDamage = 1;
        d[attack].pushbackSide = 0.05f;
        d[attack].translation[0] = 0.04f;
    }
    // Idle leads to Punch on LP, Kick on LK and Walk on forward, and Walk returns to Idle when
    // nothing is held. Every line blends over 120.
    d.Line(idle, punch, 0, zelvans::fsm::kButtonLP, 100, 120);
    d.Line(idle, kick, 0, zelvans::fsm::kButtonLK, 100, 120);
    d.Line(idle, walk, nettest::kF, 0, 100, 120);
    d.Line(walk, idle, 0, 0, 100, 120);
    return d;
}

// Every frame's hash folded into one: a difference that heals later still shows.
std::uint64_t PlayRandomMatch(std::uint32_t seed) {
    movetest::Doc doc = JointedDoc();
    Jointed one(*doc.doc), two(*doc.doc);
    CZelvansMatch match;
    EXPECT_EQ(match.Create(&one.graph, &two.graph, nullptr), 0u);
    // The two controllers get different seeds so the sides do not mirror each other.
    nettest::Controller a(seed), b(seed + 1000);
    std::uint64_t folded = ZELVANS_FNV_OFFSET;
    int hits = 0;
    for (std::uint32_t f = 0; f < kFrames; ++f) {
        match.Step(a.Input(), b.Input());
        for (unsigned i = 0; i < match.NumEvents(); ++i) hits += match.Events()[i].kind == MOVE_EVENT_HIT;
        const std::uint64_t h = match.Hash();
        std::uint8_t bytes[8];
        // The hash is split into bytes lowest first, so the fold does not depend on the machine's
        // byte order.
        for (int i = 0; i < 8; ++i) bytes[i] = static_cast<std::uint8_t>(h >> (8 * i));
        folded = ZelvansFnv1a(folded, bytes, sizeof bytes);
    }
    // Too few hits would mean the contact and damage paths were barely run, which would make the
    // hash a weak check.
    EXPECT_GT(hits, 10) << "seed " << seed << ": the fighters must fight";
    return folded;
}

std::vector<Committed> PlayEverySeed() {
    std::vector<Committed> found;
    for (const std::uint32_t seed : kSeeds) found.push_back(Committed{seed, PlayRandomMatch(seed)});
    return found;
}

void ExpectCommitted(const std::vector<Committed>& found, const char* path) {
    // A list of a different length means the seeds changed and the list was not written again. In
    // that case the hashes are not compared.
    ASSERT_EQ(sizeof kCommitted / sizeof kCommitted[0], found.size()) << "run scripts/determinism-hashes.sh";
    for (std::size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(kCommitted[i].seed, found[i].seed);
        EXPECT_EQ(kCommitted[i].hash, found[i].hash) << "seed " << found[i].seed << ", " << path;
    }
}

TEST(Determinism, RandomMatchesGiveTheCommittedHashes) {
    const std::vector<Committed> found = PlayEverySeed();
    // When ZELVANS_DETERMINISM_WRITE names a path, the found hashes are written there in the form
    // of determinism_hashes.inc, one {seed, hash} line each. The test is then skipped instead of
    // checked.
    if (const char* out = std::getenv("ZELVANS_DETERMINISM_WRITE")) {
        std::FILE* f = std::fopen(out, "w");
        ASSERT_NE(f, nullptr) << out;
        std::fprintf(f,
                     "// Written by scripts/determinism-hashes.sh: seed, then every frame's hash folded.\n");
        for (const Committed& c : found)
            std::fprintf(f, "{%uu, 0x%016llxull},\n", c.seed, static_cast<unsigned long long>(c.hash));
        std::fclose(f);
        GTEST_SKIP() << "wrote " << out;
    }
    ExpectCommitted(found, "the widest vector path");
}

// The same matches with posing held to each narrower vector path in turn.
TEST(Determinism, EveryVectorPathGivesTheCommittedHashes) {
    // While the list is being written only the widest path counts, so this test steps aside.
    if (std::getenv("ZELVANS_DETERMINISM_WRITE")) GTEST_SKIP() << "writing the list";
    struct Path {
        zelvans::VectorPath path;
        const char* name;
    };
    for (const Path p : {Path{zelvans::VectorPath::kPortable, "portable sines"},
                         Path{zelvans::VectorPath::kSse2, "SSE2"}, Path{zelvans::VectorPath::kAvx, "AVX"}}) {
        zelvans::SetWidestVectorPath(p.path);
        const std::vector<Committed> found = PlayEverySeed();
        // kAvx2 is set back before any check runs, so a failed check cannot leave a narrower path
        // in force for later tests.
        zelvans::SetWidestVectorPath(zelvans::VectorPath::kAvx2);
        ExpectCommitted(found, p.name);
    }
}

}  // namespace
