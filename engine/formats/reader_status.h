// Internal: why a file reader did or did not read its input, shared by every
// format. The world's operations turn it into their public result codes.
#pragma once

namespace zelvans {

enum class ReaderStatus {
    kOk,
    kCannotOpen,     // the file cannot be opened or read
    kTooLarge,       // larger than the reader takes
    kNotThisFormat,  // the start is not this format's magic or header
    kTruncated,      // a count, chunk or list runs past the bytes present
    kBadIndex,       // an index or count inside a record points outside its table
    kTooMany,        // more joints, meshes or materials than a model holds
    kNoMemory,
};

// A short English phrase for messages ("file ends before ...").
const char* ReaderStatusText(ReaderStatus status);

// The code the model file operations return: kOk -> ZELVANS_OK, kNoMemory ->
// ZELVANS_FAIL, every other failure -> ZELVANS_E_FILE.
unsigned long ReaderStatusResult(ReaderStatus status);

}  // namespace zelvans
