/// @file
/// CZelvansJoint: one joint of a skeleton, with its rest and posed channel
/// values and its three matrices. Plain class; its field order mirrors the
/// joint record of the model file and is read directly by the renderer.
#pragma once

#include <cstdint>

#include <zelvans/export.h>
#include <zelvans/math.h>

struct RotationChannel {
    std::uint8_t reserved[64];  ///< zero, not interpreted
    float maxAngle;             ///< radians
    float minAngle;             ///< radians
    float initial;              ///< rest angle, radians
    float current;              ///< posed angle, radians
};

struct TranslationChannel {
    float initial;  ///< rest offset from the parent
    float current;  ///< posed offset
};

class ZELVANS_API CZelvansJoint {
public:
    char name[64];
    std::uint32_t reserved;
    std::uint8_t index;        ///< slot in the model's joint table
    std::uint8_t parentIndex;  ///< 255 = root
    std::uint8_t numChildren;
    std::uint8_t children[9];  ///< 255 = unused
    std::uint8_t highlighted;  ///< nonzero: drawn in the second colour
    std::uint8_t reservedByte;
    RotationChannel rotation[3];        ///< x, y, z
    TranslationChannel translation[3];  ///< x, y, z
    Matrix absoluteMatrix;              ///< relativeMatrix x parent's absoluteMatrix
    Matrix relativeMatrix;              ///< relative to the parent
    Matrix finalMatrix;                 ///< the drawn pose; skins the vertices
    std::uint8_t rotationOrder;         ///< 1..6, see ApplyRotationOrder

    CZelvansJoint();
};
