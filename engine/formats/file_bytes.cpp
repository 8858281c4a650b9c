#include "formats/file_bytes.h"

#include <cstdio>

namespace zelvans {

bool ReadWholeFile(const char* path, std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    if (path == nullptr) return false;
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return false;
    std::uint8_t chunk[16384];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
    const bool ok = std::ferror(file) == 0;
    std::fclose(file);
    return ok;
}

}  // namespace zelvans
