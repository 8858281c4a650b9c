/// @file
/// Result codes shared by the engine, its readers and the renderer.
#pragma once

#include <cstdint>

/// A result code: 0 success, anything else a failure (or ZELVANS_WRITTEN).
using ZelvansResult = std::uint32_t;

/// Success of every operation.
constexpr ZelvansResult ZELVANS_OK = 0;
/// Any failure of the engine or the renderer: not found, table full, cannot be
/// created, reader failed, not running.
constexpr ZelvansResult ZELVANS_FAIL = 0xF0000000u;
/// A file reader could not open the file or it is not of the expected kind; the
/// world turns it into ZELVANS_FAIL.
constexpr ZelvansResult ZELVANS_E_FILE = 0x80004005u;
/// Success of the model file writer and SaveModel.
constexpr ZelvansResult ZELVANS_WRITTEN = 1;
