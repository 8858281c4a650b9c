#include "formats/file_bytes.h"

#include <cstdio>
#include <new>

namespace zelvans {

namespace {

// The length the file reports, or 0 when it cannot tell (a pipe): the bytes
// are then read in chunks all the same.
std::size_t ReportedLength(std::FILE* file) {
    if (std::fseek(file, 0, SEEK_END) != 0) return 0;
    const long length = std::ftell(file);
    if (std::fseek(file, 0, SEEK_SET) != 0) return 0;
    return length > 0 ? static_cast<std::size_t>(length) : 0;
}

ReaderStatus ReadOpenFile(std::FILE* file, std::size_t maxBytes, std::vector<std::uint8_t>& bytes) {
    const std::size_t reported = ReportedLength(file);
    if (reported > maxBytes) return ReaderStatus::kTooLarge;
    if (reported > 0) {
        bytes.resize(reported);
        bytes.resize(std::fread(bytes.data(), 1, reported, file));
    }
    // Whatever the reported length missed, still bounded by maxBytes.
    std::uint8_t chunk[16384];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        if (got > maxBytes - bytes.size()) return ReaderStatus::kTooLarge;
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    return std::ferror(file) == 0 ? ReaderStatus::kOk : ReaderStatus::kCannotOpen;
}

}  // namespace

ReaderStatus ReadWholeFile(const char* path, std::size_t maxBytes, std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    if (path == nullptr) return ReaderStatus::kCannotOpen;
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return ReaderStatus::kCannotOpen;
    ReaderStatus status = ReaderStatus::kNoMemory;
    try {
        status = ReadOpenFile(file, maxBytes, bytes);
    } catch (const std::bad_alloc&) {
        status = ReaderStatus::kNoMemory;
    }
    std::fclose(file);
    if (status != ReaderStatus::kOk) std::vector<std::uint8_t>().swap(bytes);
    return status;
}

}  // namespace zelvans
