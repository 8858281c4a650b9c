// The benchmark program's entry: Google Benchmark's table, then the speed of
// each of our readers relative to the peer library timed on the same bytes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// Ours, then the peer's benchmark on the same input.
const char* const kPeerPairs[][2] = {
    {"BM_BvhImport", "BM_AssimpBvhImport"},
    {"BM_Ms3dImport", "BM_AssimpMs3dImport"},
    {"BM_3dsImport", "BM_Assimp3dsImport"},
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
            if (run.run_type == Run::RT_Iteration || median) {
                cpuNanoseconds_[run.run_name.function_name] =
                    run.GetAdjustedCPUTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            }
        }
    }

    void Finalize() override {
        bool header = false;
        for (const auto& pair : kPeerPairs) {
            const auto ours = cpuNanoseconds_.find(pair[0]);
            const auto peer = cpuNanoseconds_.find(pair[1]);
            if (ours == cpuNanoseconds_.end() || peer == cpuNanoseconds_.end() || ours->second <= 0.0) continue;
            if (!header) std::printf("\nSame input, peer CPU time / ours:\n");
            header = true;
            std::printf("  %-16s %8.1fx  (%s)\n", pair[0], peer->second / ours->second, pair[1]);
        }
        ConsoleReporter::Finalize();
    }

private:
    std::map<std::string, double> cpuNanoseconds_;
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
