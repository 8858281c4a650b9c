/// @file
/// CZelvansJoint: one joint of a skeleton, with its rest and posed channel
/// values and its three matrices. Plain class; its field order mirrors the
/// joint record of the model file and is read directly by the renderer.
#pragma once

#include <cstdint>

#include <zelvans/export.h>
#include <zelvans/math.h>

/// One rotation axis of a joint: its limits, rest and posed angle.
struct RotationChannel {
    std::uint8_t reserved[64];  ///< zero, not interpreted
    float maxAngle;             ///< radians
    float minAngle;             ///< radians
    float initial;              ///< rest angle, radians
    float current;              ///< posed angle, radians
};

/// One translation axis of a joint: its rest and posed offset.
struct TranslationChannel {
    float initial;  ///< rest offset from the parent
    float current;  ///< posed offset
};

/// One joint of a skeleton. Read a posed joint from finalMatrix.
class ZELVANS_API CZelvansJoint {
public:
    char name[64];                      ///< zero-terminated; FindJoint compares it ignoring case
    std::uint32_t reserved;             ///< not interpreted
    std::uint8_t index;                 ///< slot in the model's joint table
    std::uint8_t parentIndex;           ///< 255 = root
    std::uint8_t numChildren;           ///< entries used in children
    std::uint8_t children[9];           ///< 255 = unused
    std::uint8_t highlighted;           ///< nonzero: drawn in the second colour
    std::uint8_t reservedByte;          ///< not interpreted
    RotationChannel rotation[3];        ///< x, y, z
    TranslationChannel translation[3];  ///< x, y, z
    Matrix absoluteMatrix;              ///< relativeMatrix x parent's absoluteMatrix
    Matrix relativeMatrix;              ///< relative to the parent
    /// The posed joint in model space: it skins the vertices and is drawn;
    /// its translation (m[12], m[13], m[14]) is the joint's position before
    /// the model's `position` places it in the world. Set by every pose.
    Matrix finalMatrix;
    std::uint8_t rotationOrder;  ///< 1..6, see ApplyRotationOrder

    /// Unnamed root with identity matrices and zero channels.
    CZelvansJoint();
};
