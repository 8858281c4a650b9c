// Internal: the .ZVM model file as bytes. The reader works on a buffer so a
// fuzzer or a test can feed it without files; ReadFromFile and SaveToFile wrap
// these with file access.
#pragma once

#include <zelvans/model.h>

#include <cstddef>
#include <cstdint>

namespace zelvans {

// Why a buffer was or was not read. Callers map it to a result code with
// ZvmStatusResult; tools print ZvmStatusText with the file name.
enum class ZvmStatus {
    kOk,
    kBadMagic,       // does not start with "ZELVAN"
    kTruncated,      // ends before the data its counts announce
    kTooManyJoints,  // more joints than a model holds
    kBadRecord,      // a count or index inside a record points outside its table
    kNoMemory,
};

const char* ZvmStatusText(ZvmStatus status);
// kOk -> 0; kNoMemory -> 0xF0000000; every rejection -> 0x80004005.
unsigned long ZvmStatusResult(ZvmStatus status);

// Fills `model`, which must be fresh from its constructor, from the `size`
// bytes at `data` (which may be null when size is 0). The whole file is
// checked before anything is allocated: on any status but kOk and kNoMemory
// the model is untouched. On kNoMemory it keeps what was made; the caller
// destroys it. Bytes after the joint records are ignored.
ZvmStatus ReadZvm(const std::uint8_t* data, std::size_t size, CZelvansModelAnimated& model);

// Bytes EncodeZvm writes for `model`.
std::size_t ZvmEncodedSize(const CZelvansModelAnimated& model);
// Writes the version 3 file into `out` (ZvmEncodedSize bytes). Like the
// writer of the model file it clears each joint's `highlighted` and
// multiplies its translations by `jointScale`, in the joints themselves.
void EncodeZvm(CZelvansModelAnimated& model, std::uint8_t* out);

}  // namespace zelvans
