// Where tests find real files from other tools and where they write.
#pragma once

#include <string>
#include <vector>

namespace zelvans::testing {

// Path below ../shared/testdata/real, or "" when that folder is absent.
std::string RealTestFile(const std::string& relative);
// A path in the current test's own scratch folder (created on demand).
std::string TempPath(const std::string& name);
std::vector<unsigned char> ReadFileBytes(const std::string& path);
bool WriteFileBytes(const std::string& path, const std::vector<unsigned char>& bytes);

}  // namespace zelvans::testing

// Skips the current test, saying why, when a real test file is missing.
#define ZELVANS_REQUIRE_REAL_FILE(var, relative)                        \
    const std::string var = ::zelvans::testing::RealTestFile(relative); \
    if (var.empty()) GTEST_SKIP() << "real test data not present: " << (relative)
