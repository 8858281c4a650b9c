/*
 * Gives tests three services: the path of an optional real data file, a scratch path kept apart
 * for each test, and whole-file byte reads and writes. TempPath depends on gtest's running test,
 * so the same name gives a different path in each test.
 */
#include "test_paths.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

namespace zelvans::testing {

// The existence check reports errors through ec. A failed check and an absent file both give "",
// which the skip macro treats as missing data.
std::string RealTestFile(const std::string& relative) {
    std::filesystem::path p = std::filesystem::path(ZELVANS_REAL_TESTDATA) / relative;
    std::error_code ec;
    return std::filesystem::exists(p, ec) ? p.string() : std::string();
}

std::string TempPath(const std::string& name) {
    // One folder per test: ctest runs tests in parallel processes that share
    // the scratch folder, so equal file names must not collide.
    std::filesystem::path dir(ZELVANS_TEST_TMP);
    // current_test_info is null outside a running test, so the name then lands directly in the
    // shared scratch folder.
    if (const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info())
        dir /= std::string(test->test_suite_name()) + "." + test->name();
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return (dir / name).string();
}

std::vector<unsigned char> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as an empty vector, just like an empty file.
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteFileBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace zelvans::testing
