#include "test_paths.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace zelvans::testing {

std::string RealTestFile(const std::string& relative) {
    std::filesystem::path p = std::filesystem::path(ZELVANS_REAL_TESTDATA) / relative;
    std::error_code ec;
    return std::filesystem::exists(p, ec) ? p.string() : std::string();
}

std::string TempPath(const std::string& name) {
    std::filesystem::path dir(ZELVANS_TEST_TMP);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return (dir / name).string();
}

std::vector<unsigned char> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteFileBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace zelvans::testing
