/// @file
/// Import by file name: the one place that tells a model file's kind from its
/// extension and calls the world's matching import, for every host and tool.
#pragma once

#include <cstdint>

#include <zelvans/export.h>
#include <zelvans/result.h>

class CZelvansWorld;
class CZelvansModelAnimated;

/// Kinds of file a model can be imported from, by extension (A to Z in either
/// case: ".MS3D" is a MilkShape file).
constexpr std::uint32_t IMPORT_FILE_UNKNOWN = 0;
constexpr std::uint32_t IMPORT_FILE_ZVM = 1;   ///< the engine's model file, .zvm
constexpr std::uint32_t IMPORT_FILE_MS3D = 2;  ///< MilkShape 3D version 4, .ms3d
constexpr std::uint32_t IMPORT_FILE_BVH = 3;   ///< BVH skeleton and motion, .bvh
constexpr std::uint32_t IMPORT_FILE_3DS = 4;   ///< 3D Studio, .3ds

extern "C" {
/// The IMPORT_FILE_ kind of a file name; IMPORT_FILE_UNKNOWN for any other
/// extension, none, or a null name.
ZELVANS_API std::uint32_t ZELVANS_CALL ZelvansImportKind(const char* fileName);

/// The file's own height as the MilkShape import measures it (the model of
/// height h at scale 1), learnt without adding a model to any world.
/// 0, or ZELVANS_FAIL when the file cannot be read as MilkShape 3D version 4.
ZELVANS_API std::uint32_t ZELVANS_CALL ZelvansMilkShapeHeight(const char* fileName, float* height);

/// Imports `fileName` into `world` as a new animated model, chosen by the
/// file's extension: .zvm, .ms3d, .bvh (hierarchy and motion) or .3ds. A
/// MilkShape model is scaled to `height`, or keeps its own size when `height`
/// is 0 or less; the other kinds keep the file's size. 0 with *model set to the
/// new model; otherwise ZELVANS_FAIL, the world as it was, and *reason (when
/// given) a short static text saying why. *model may be null.
ZELVANS_API std::uint32_t ZELVANS_CALL ZelvansImportFile(CZelvansWorld* world, const char* fileName,
                                                         float height, CZelvansModelAnimated** model,
                                                         const char** reason);
}
