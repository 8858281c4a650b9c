/// @file
/// Oriented bounding boxes carried by the joints of a skinned model, for hit
/// tests between fighters. The renderer reads boxes field by field and writes
/// back `collided`, so field order and widths are fixed: add no fields.
#pragma once

#include <cstdint>

#include <zelvans/export.h>
#include <zelvans/math.h>

/// A face plane of a box: the points p with normal . p = distance.
struct ZELVANS_API Plane {
    Vector normal;   ///< unit length, pointing out of the box
    float distance;  ///< the normal times any point of the plane

    /// The plane through three points, normal (p2 - p1) x (p3 - p1).
    void SetFromPoints(const Vector& p1, const Vector& p2, const Vector& p3);
    /// On or behind the plane (the side the normal points away from).
    bool IsBehind(const Vector& p) const;
};

/// Corners of each face, in the order the renderer draws them; plane k of a box
/// passes through corners OBB_FACES[k][0], [1] and [3].
constexpr std::uint8_t OBB_FACES[6][4] = {{0, 4, 6, 2}, {3, 5, 1, 7}, {0, 2, 5, 3},
                                          {4, 7, 1, 6}, {2, 6, 1, 5}, {0, 3, 7, 4}};

/// A hit box riding on a joint (CZelvansModelAnimated::AddOBB); every pose
/// moves it to world space.
class ZELVANS_API CZelvansOBB {
public:
    std::uint8_t collided;          ///< 1 after a hit test found a corner inside; the renderer clears it
    bool skipCollision;             ///< posed and drawn, but never reported by hit tests
    std::uint8_t jointIndex;        ///< the joint slot the box rides on
    std::uint8_t secondJointIndex;  ///< completes the box's key; no effect on placement
    Vector translation;             ///< offset in the joint's space
    Vector rotation;                ///< x, y, z angles in the joint's space, radians
    Vector corners[8];              ///< world space, as of the last UpdatePose
    Vector localCorners[8];         ///< the box's own space
    Plane planes[6];                ///< faces of `corners`, normals outwards

    CZelvansOBB();

    /// Width along x, height along +y from the base, depth along z. Clears
    /// `collided`; the planes are left until the next UpdatePose.
    void SetSize(float width, float height, float depth);
    /// Places the box on a joint pose, turned by the model heading
    /// (orientation->y, degrees) and moved to `location`; both may be null.
    void UpdatePose(const Matrix& jointMatrix, const Vector* orientation, const Vector* location);
    /// 1 when a corner of `other` lies inside this box (copied to *point when
    /// point is not null, and `collided` set), else 0 with `collided` cleared.
    int Contains(const CZelvansOBB* other, Vector* point);
};
