// The benchmark program's entry: Google Benchmark's table, then the speed of
// each of our readers relative to the peer library timed on the same bytes,
// and the per-frame animation and skinning figures next to their targets.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// Ours, then the peer's benchmark on the same input.
const char* const kPeerPairs[][2] = {
    {"BM_BvhImport", "BM_AssimpBvhImport"},
    {"BM_Ms3dImportEveryCornerDiffers", "BM_AssimpMs3dImport"},
    {"BM_3dsImport", "BM_Assimp3dsImport"},
};

// Per-frame work with a time budget: the benchmark instance, how many
// characters one iteration poses (0: the figure is per iteration), and the
// budget in microseconds of CPU time (0.9 of the best open runtime library's
// time for the same work on a 2-core build machine; 0 for none).
struct Target {
    const char* label;
    const char* instance;
    unsigned characters;
    double microseconds;
};
const Target kTargets[] = {
    {"blend two clips, 16 characters", "BM_BlendAnimation/seconds:2/boxes:0/characters:16", 16, 1.75},
    {"one clip, 16 characters", "BM_AdvanceAllAnimation/seconds:2/boxes:0/characters:16", 16, 0.95},
    {"blend two clips, 1 character", "BM_BlendAnimation/seconds:2/boxes:0/characters:1", 1, 1.75},
    {"one clip, 1 character", "BM_AdvanceAllAnimation/seconds:2/boxes:0/characters:1", 1, 0.95},
    // Skinning: the peer's skinning job on the same vertices, weights and
    // joint matrices, timed in one program beside ours on a 2-core machine
    // (medians of 15 interleaved repetitions): positions 34-35 us built with
    // AVX2 and FMA (39-41 us with its default flags), positions and normals
    // 44 us (46-48 us).
    {"skinning 10,000 x 4 influences", "BM_SkinFourInfluences", 0, 31.0},
    {"skinning with normals 10,000 x 4", "BM_SkinFourInfluencesWithNormals", 0, 39.5},
    // The move runtime's frame for two fighters; no peer does the same work.
    {"match step, two fighters", "BM_MatchStep", 0, 0.0},
};

class TableWithRatios : public benchmark::ConsoleReporter {
public:
    // Counters stay beside each row, so every benchmark fits under one header.
    TableWithRatios() : ConsoleReporter(OO_None) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            // With repetitions the median stands for the family; otherwise the run.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            const double nanoseconds =
                run.GetAdjustedCPUTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            if (run.run_type == Run::RT_Iteration || median) {
                cpuNanoseconds_[run.run_name.function_name] = nanoseconds;
                instanceNanoseconds_[InstanceName(run)] = nanoseconds;
            }
            // A single run is its own fastest; repetitions bring a "min" aggregate.
            if (run.run_type == Run::RT_Iteration ||
                (run.run_type == Run::RT_Aggregate && run.aggregate_name == "min")) {
                auto fastest = fastestNanoseconds_.emplace(InstanceName(run), nanoseconds).first;
                fastest->second = std::min(fastest->second, nanoseconds);
            }
        }
    }

    void Finalize() override {
        PrintRatios();
        PrintTargets();
        ConsoleReporter::Finalize();
    }

private:
    static std::string InstanceName(const Run& run) {
        return run.run_name.args.empty() ? run.run_name.function_name
                                         : run.run_name.function_name + "/" + run.run_name.args;
    }

    void PrintRatios() const {
        bool header = false;
        for (const auto& pair : kPeerPairs) {
            const auto ours = cpuNanoseconds_.find(pair[0]);
            const auto peer = cpuNanoseconds_.find(pair[1]);
            if (ours == cpuNanoseconds_.end() || peer == cpuNanoseconds_.end() || ours->second <= 0.0)
                continue;
            if (!header) std::printf("\nSame input, peer CPU time / ours:\n");
            header = true;
            std::printf("  %-32s %8.1fx  (%s)\n", pair[0], peer->second / ours->second, pair[1]);
        }
    }

    // CPU microseconds per character-frame (or per iteration): the median of
    // the repetitions, or the single run, and the fastest run.
    void PrintTargets() const {
        bool header = false;
        for (const Target& target : kTargets) {
            const auto typical = instanceNanoseconds_.find(target.instance);
            if (typical == instanceNanoseconds_.end()) continue;
            if (!header) std::printf("\nPer-frame work, CPU us (per character-frame for posing):\n");
            header = true;
            const double divisor = 1000.0 * (target.characters > 0 ? target.characters : 1);
            const auto fastest = fastestNanoseconds_.find(target.instance);
            const double typicalUs = typical->second / divisor;
            const double fastestUs =
                fastest != fastestNanoseconds_.end() ? fastest->second / divisor : typicalUs;
            if (target.microseconds <= 0.0) {
                std::printf("  %-32s %8.2f  (fastest %.2f)\n", target.label, typicalUs, fastestUs);
                continue;
            }
            std::printf("  %-32s %8.2f  (fastest %.2f)  target <= %.2f  %s\n", target.label, typicalUs,
                        fastestUs, target.microseconds, typicalUs <= target.microseconds ? "met" : "not met");
        }
    }

    std::map<std::string, double> cpuNanoseconds_;
    std::map<std::string, double> instanceNanoseconds_;
    std::map<std::string, double> fastestNanoseconds_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    TableWithRatios reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
