/*
 * Turns a reader status into a short message phrase or into the result code returned by the model
 * file operations; both are plain switches that keep no state.
 */
#include "formats/reader_status.h"

#include <zelvans/result.h>

namespace zelvans {

const char* ReaderStatusText(ReaderStatus status) {
    switch (status) {
        case ReaderStatus::kOk:
            return "read";
        case ReaderStatus::kCannotOpen:
            return "cannot be opened or read";
        case ReaderStatus::kTooLarge:
            return "larger than the reader takes";
        case ReaderStatus::kNotThisFormat:
            return "not a file of this format";
        case ReaderStatus::kTruncated:
            return "file ends before the data its counts announce";
        case ReaderStatus::kBadIndex:
            return "a record refers outside its table";
        case ReaderStatus::kTooMany:
            return "more joints, meshes or materials than a model holds";
        case ReaderStatus::kNoMemory:
            return "out of memory";
    }
    // Reached only for a value outside the enumeration, because every listed status returns inside
    // the switch.
    return "unknown";
}

unsigned long ReaderStatusResult(ReaderStatus status) {
    if (status == ReaderStatus::kOk) return ZELVANS_OK;
    // Running out of memory is reported as a general failure rather than a file error, so callers
    // can tell a bad file from a failed allocation.
    if (status == ReaderStatus::kNoMemory) return ZELVANS_FAIL;
    return ZELVANS_E_FILE;
}

}  // namespace zelvans
