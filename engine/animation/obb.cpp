// Oriented bounding boxes on joints and the hit test between fighters.
#include <zelvans/model.h>
#include <zelvans/obb.h>
#include <zelvans/result.h>

#include <cmath>
#include <new>

#include "animation/pose.h"

namespace {

// Vector::Transform's arithmetic in the same order, inline: every box moves
// eight corners a frame.
void TransformPoint(const float* e, const Vector& p, Vector* out) {
    // The point is taken with w = 1: elements 12 to 14 add the translation, and w of the result
    // comes from elements 3, 7, 11 and 15.
    const float px = p.x, py = p.y, pz = p.z;
    out->x = e[0] * px + e[4] * py + e[8] * pz + e[12];
    out->y = e[1] * px + e[5] * py + e[9] * pz + e[13];
    out->z = e[2] * px + e[6] * py + e[10] * pz + e[14];
    out->w = e[3] * px + e[7] * py + e[11] * pz + e[15];
}

// Plane::SetFromPoints's arithmetic in the same order, inline.
void PlaneThrough(const Vector& p1, const Vector& p2, const Vector& p3, Plane* plane) {
    // Normal is (p2 - p1) x (p3 - p1) made unit length, and distance puts p1 on the plane.
    const float ax = p2.x - p1.x, ay = p2.y - p1.y, az = p2.z - p1.z;
    const float bx = p3.x - p1.x, by = p3.y - p1.y, bz = p3.z - p1.z;
    float nx = ay * bz - az * by;
    float ny = az * bx - ax * bz;
    float nz = ax * by - ay * bx;
    const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
    // Three points in a line give a zero normal; it is left at zero rather than divided by zero.
    if (length > 0.0f) {
        nx /= length;
        ny /= length;
        nz /= length;
    }
    plane->normal.SetValue(nx, ny, nz, 0.0f);
    plane->distance = -(nx * p1.x + ny * p1.y + nz * p1.z);
}

}  // namespace

namespace zelvans {

// Only the turn about y is used; when either vector is null the default Matrix is returned.
Matrix ModelPlacement(const Vector* orientation, const Vector* location) {
    Matrix world;
    if (orientation != nullptr && location != nullptr) {
        MatrixRotationY(&world, orientation->y * 0.017453292f);
        MatrixTranslation(&world, location->x, location->y, location->z);
    }
    return world;
}

// Corners go through placement x joint x the box's own turn and offset; each face plane is then
// built from three of its corners, so planes always match the posed corners.
void PoseBox(CZelvansOBB& box, const Matrix& jointMatrix, const Matrix& placement) {
    Matrix local;
    // An unturned box needs no trigonometry: the turn it would build is the
    // identity exactly.
    const Vector& r = box.rotation;
    if (r.x != 0.0f || r.y != 0.0f || r.z != 0.0f) MatrixRotationYawPitchRoll(&local, r.z, r.y, r.x);
    MatrixTranslation(&local, box.translation.x, box.translation.y, box.translation.z);
    Matrix joint = jointMatrix;
    joint *= local;
    Matrix world = placement;
    world *= joint;
    for (int i = 0; i < 8; ++i) TransformPoint(world.m, box.localCorners[i], &box.corners[i]);
    for (int k = 0; k < 6; ++k) {
        PlaneThrough(box.corners[OBB_FACES[k][0]], box.corners[OBB_FACES[k][1]], box.corners[OBB_FACES[k][3]],
                     &box.planes[k]);
    }
}

namespace {

// Built from the posed corners, for the separating axis test below.
struct Axes {
    float edge[3][3];  // the box's x, y and z edges, as posed
    float centre[3];
    float radius;  // half the diagonal
};

// Corners 0 (-w, 0, -d), 4 (+w, 0, -d), 3 (-w, h, -d), 2 (-w, 0, +d) and 1 (+w, h, +d) of SetSize.
Axes AxesOf(const CZelvansOBB& box) {
    // Example: width 2, height 4, depth 2 give corners 0 (-1, 0, -1) and 1 (1, 4, 1), so centre
    // (0, 2, 0) and radius 0.5 x sqrt(24), about 2.45.
    const Vector* c = box.corners;
    const Vector& origin = c[0];
    const Vector* ends[3] = {&c[4], &c[3], &c[2]};
    Axes a{};
    for (int k = 0; k < 3; ++k) {
        a.edge[k][0] = ends[k]->x - origin.x;
        a.edge[k][1] = ends[k]->y - origin.y;
        a.edge[k][2] = ends[k]->z - origin.z;
    }
    a.centre[0] = 0.5f * (c[0].x + c[1].x);
    a.centre[1] = 0.5f * (c[0].y + c[1].y);
    a.centre[2] = 0.5f * (c[0].z + c[1].z);
    const float dx = c[1].x - c[0].x, dy = c[1].y - c[0].y, dz = c[1].z - c[0].z;
    a.radius = 0.5f * std::sqrt(dx * dx + dy * dy + dz * dz);
    return a;
}

void Cross(const float* u, const float* v, float* out) {
    out[0] = u[1] * v[2] - u[2] * v[1];
    out[1] = u[2] * v[0] - u[0] * v[2];
    out[2] = u[0] * v[1] - u[1] * v[0];
}

// Whether the corners' shadows on the axis leave a gap between the boxes.
bool Separates(const float* axis, const CZelvansOBB& a, const CZelvansOBB& b) {
    // Each box's eight corners are projected on the axis, which need not be unit length since both
    // boxes use the same one. Touching ranges count as no gap, because the test is strict.
    float lo[2] = {INFINITY, INFINITY}, hi[2] = {-INFINITY, -INFINITY};
    const CZelvansOBB* boxes[2] = {&a, &b};
    for (int i = 0; i < 2; ++i) {
        for (const Vector& c : boxes[i]->corners) {
            const float d = axis[0] * c.x + axis[1] * c.y + axis[2] * c.z;
            lo[i] = d < lo[i] ? d : lo[i];
            hi[i] = d > hi[i] ? d : hi[i];
        }
    }
    return hi[0] < lo[1] || hi[1] < lo[0];
}

// Gives the first corner of other that lies behind all six planes of box, writing it to point when
// point is not null.
bool CornerInside(const CZelvansOBB& box, const CZelvansOBB& other, Vector* point) {
    for (const Vector& c : other.corners) {
        bool inside = true;
        for (int k = 0; k < 6 && inside; ++k) inside = box.planes[k].IsBehind(c);
        if (!inside) continue;
        if (point != nullptr) *point = c;
        return true;
    }
    return false;
}

}  // namespace

// A separating axis test: a sphere check first, then the six edge axes (a box's edge is the normal
// of the faces it crosses), then the nine edge cross products; no gap on any of them means
// overlap.
bool BoxesOverlap(const CZelvansOBB& a, const CZelvansOBB& b, Vector* point) {
    const Axes A = AxesOf(a), B = AxesOf(b);
    const float dx = A.centre[0] - B.centre[0], dy = A.centre[1] - B.centre[1],
                dz = A.centre[2] - B.centre[2];
    const float reach = A.radius + B.radius;
    // Example: two boxes of radius 2.45 with centres 6 apart give 36 > 24.01, so no overlap and no
    // axis is tried.
    if (dx * dx + dy * dy + dz * dz > reach * reach) return false;
    for (int k = 0; k < 3; ++k)
        if (Separates(A.edge[k], a, b) || Separates(B.edge[k], a, b)) return false;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            float axis[3];
            Cross(A.edge[i], B.edge[j], axis);
            // Parallel edges give no axis; the face normals have covered them.
            const float u =
                A.edge[i][0] * A.edge[i][0] + A.edge[i][1] * A.edge[i][1] + A.edge[i][2] * A.edge[i][2];
            const float v =
                B.edge[j][0] * B.edge[j][0] + B.edge[j][1] * B.edge[j][1] + B.edge[j][2] * B.edge[j][2];
            // The squared cross length is u x v x sin squared of the angle, so this skips pairs
            // whose sin squared is at most 1e-10.
            if (axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2] <= 1e-10f * u * v) continue;
            if (Separates(axis, a, b)) return false;
        }
    }
    // Contact point: a corner of a inside b, else a corner of b inside a, else the midpoint of the
    // centres, with w 0.
    if (point != nullptr && !CornerInside(b, a, point) && !CornerInside(a, b, point))
        point->SetValue(0.5f * (A.centre[0] + B.centre[0]), 0.5f * (A.centre[1] + B.centre[1]),
                        0.5f * (A.centre[2] + B.centre[2]), 0.0f);
    return true;
}

}  // namespace zelvans

void Plane::SetFromPoints(const Vector& p1, const Vector& p2, const Vector& p3) {
    Vector a = p2;
    a -= p1;
    Vector b = p3;
    b -= p1;
    normal = a.Cross(b);
    normal.Normalize();
    distance = -normal.Dot(p1);
}

// A point on the plane counts as behind, so corners on a face count as inside.
bool Plane::IsBehind(const Vector& p) const {
    return normal.z * p.z + normal.y * p.y + normal.x * p.x + distance <= 0.0f;
}

CZelvansOBB::CZelvansOBB()
    : collided(0),
      skipCollision(false),
      jointIndex(0),
      secondJointIndex(0),
      translation(0, 0, 0, 0),
      rotation(0, 0, 0, 0) {
    for (Vector& c : corners) c.SetValue(0, 0, 0, 0);
    for (Vector& c : localCorners) c.SetValue(0, 0, 0, 0);
    for (Plane& p : planes) {
        p.normal.SetValue(0, 0, 0, 0);
        p.distance = 0.0f;
    }
}

// The box stands on the joint: y runs from 0 to height, and x and z are centred. AxesOf reads
// corners 0, 4, 3, 2 and 1 by this order, so the table order must stay. Corners equal the local
// ones until the box is posed.
void CZelvansOBB::SetSize(float width, float height, float depth) {
    const float w = width * 0.5f;
    const float d = depth * 0.5f;
    const float h = height;
    const float table[8][3] = {{-w, 0, -d}, {w, h, d},  {-w, 0, d}, {-w, h, -d},
                               {w, 0, -d},  {-w, h, d}, {w, 0, d},  {w, h, -d}};
    for (int i = 0; i < 8; ++i) {
        localCorners[i].SetValue(table[i][0], table[i][1], table[i][2], 0.0f);
        corners[i] = localCorners[i];
    }
    collided = 0;
}

void CZelvansOBB::UpdatePose(const Matrix& jointMatrix, const Vector* orientation, const Vector* location) {
    zelvans::PoseBox(*this, jointMatrix, zelvans::ModelPlacement(orientation, location));
}

// Hit only when a corner of other is behind all of this box's planes; boxes that cross with no
// corner inside report 0 here. Planes are only set by posing, and zero planes hold every point
// behind, so pose both boxes first.
int CZelvansOBB::Contains(const CZelvansOBB* other, Vector* point) {
    collided = 0;
    if (other == nullptr) return 0;
    for (const Vector& c : other->corners) {
        bool inside = true;
        for (int k = 0; k < 6 && inside; ++k) inside = planes[k].IsBehind(c);
        if (!inside) continue;
        collided = 1;
        if (point != nullptr) *point = c;
        return 1;
    }
    return 0;
}

namespace {

// The first slot whose box has this joint pair, or -1.
int SlotOfPair(const CZelvansModelAnimated& model, unsigned char joint, unsigned char secondJoint) {
    for (unsigned slot = 0; slot < MAX_OBBS; ++slot) {
        const CZelvansOBB* box = model.obbs[slot];
        if (box != nullptr && box->jointIndex == joint && box->secondJointIndex == secondJoint)
            return static_cast<int>(slot);
    }
    return -1;
}

}  // namespace

// An existing pair is only resized, keeping its skip flag, offset and turn; otherwise the first
// free slot gets the box. Full slots or no memory give ZELVANS_FAIL.
unsigned long CZelvansModelAnimated::AddOBB(unsigned char joint, unsigned char secondJoint, float width,
                                            float height, float depth, bool skipCollision) {
    const int existing = SlotOfPair(*this, joint, secondJoint);
    if (existing >= 0) {
        obbs[existing]->SetSize(width, height, depth);
        return ZELVANS_OK;
    }
    for (unsigned slot = 0; slot < MAX_OBBS; ++slot) {
        if (obbs[slot] != nullptr) continue;
        CZelvansOBB* box = new (std::nothrow) CZelvansOBB;
        if (box == nullptr) return ZELVANS_FAIL;
        box->skipCollision = skipCollision;
        box->jointIndex = joint;
        box->secondJointIndex = secondJoint;
        box->SetSize(width, height, depth);
        obbs[slot] = box;
        ++numOBBs;
        return ZELVANS_OK;
    }
    return ZELVANS_FAIL;
}

unsigned long CZelvansModelAnimated::RemoveOBB(unsigned char joint, unsigned char secondJoint) {
    const int slot = SlotOfPair(*this, joint, secondJoint);
    if (slot < 0) return ZELVANS_FAIL;
    delete obbs[slot];
    obbs[slot] = nullptr;
    --numOBBs;
    return ZELVANS_OK;
}

// Stored only; the box moves at its next pose.
unsigned long CZelvansModelAnimated::AdjustOBBTranslationRotation(unsigned char joint,
                                                                  unsigned char secondJoint,
                                                                  Vector& translation, Vector& rotation) {
    const int slot = SlotOfPair(*this, joint, secondJoint);
    if (slot < 0) return ZELVANS_FAIL;
    obbs[slot]->translation = translation;
    obbs[slot]->rotation = rotation;
    return ZELVANS_OK;
}

// Boxes are tried in slot order and the first hit wins, so point comes from that box; Contains
// resets collided on every box it tries.
int CZelvansModelAnimated::CheckCollsion(CZelvansOBB* other, Vector* point) {
    for (unsigned slot = 0; slot < MAX_OBBS; ++slot) {
        CZelvansOBB* box = obbs[slot];
        if (box == nullptr || box->skipCollision) continue;
        if (box->Contains(other, point) != 0) return 1;
    }
    return 0;
}
