// Internal: the .ZVM model file as bytes. The reader works on a buffer so a
// fuzzer or a test can feed it without files; ReadFromFile and SaveToFile wrap
// these with file access.
#pragma once

#include <zelvans/model.h>

#include <cstddef>
#include <cstdint>

#include "formats/reader_status.h"

namespace zelvans {

// Fills `model`, which must be fresh from its constructor, from the `size`
// bytes at `data` (which may be null when size is 0). The whole file is
// checked before anything is allocated: on any status but kOk and kNoMemory
// (kNotThisFormat, kTruncated, kTooMany for joints, kBadIndex)
// the model is untouched. On kNoMemory it keeps what was made; the caller
// destroys it. Bytes after the joint records are ignored.
ReaderStatus ReadZvm(const std::uint8_t* data, std::size_t size, CZelvansModelAnimated& model);

// Bytes EncodeZvm writes for `model`.
std::size_t ZvmEncodedSize(const CZelvansModelAnimated& model);
// Writes the version 3 file into `out` (ZvmEncodedSize bytes). Like the
// writer of the model file it clears each joint's `highlighted`; translations
// are written times `jointScale`, the joints themselves keep theirs.
void EncodeZvm(CZelvansModelAnimated& model, std::uint8_t* out);

}  // namespace zelvans
