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
    const float px = p.x, py = p.y, pz = p.z;
    out->x = e[0] * px + e[4] * py + e[8] * pz + e[12];
    out->y = e[1] * px + e[5] * py + e[9] * pz + e[13];
    out->z = e[2] * px + e[6] * py + e[10] * pz + e[14];
    out->w = e[3] * px + e[7] * py + e[11] * pz + e[15];
}

// Plane::SetFromPoints's arithmetic in the same order, inline.
void PlaneThrough(const Vector& p1, const Vector& p2, const Vector& p3, Plane* plane) {
    const float ax = p2.x - p1.x, ay = p2.y - p1.y, az = p2.z - p1.z;
    const float bx = p3.x - p1.x, by = p3.y - p1.y, bz = p3.z - p1.z;
    float nx = ay * bz - az * by;
    float ny = az * bx - ax * bz;
    float nz = ax * by - ay * bx;
    const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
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

Matrix ModelPlacement(const Vector* orientation, const Vector* location) {
    Matrix world;
    if (orientation != nullptr && location != nullptr) {
        MatrixRotationY(&world, orientation->y * 0.017453292f);
        MatrixTranslation(&world, location->x, location->y, location->z);
    }
    return world;
}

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

int SlotOfPair(const CZelvansModelAnimated& model, unsigned char joint, unsigned char secondJoint) {
    for (unsigned slot = 0; slot < MAX_OBBS; ++slot) {
        const CZelvansOBB* box = model.obbs[slot];
        if (box != nullptr && box->jointIndex == joint && box->secondJointIndex == secondJoint)
            return static_cast<int>(slot);
    }
    return -1;
}

}  // namespace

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

unsigned long CZelvansModelAnimated::AdjustOBBTranslationRotation(unsigned char joint,
                                                                  unsigned char secondJoint,
                                                                  Vector& translation, Vector& rotation) {
    const int slot = SlotOfPair(*this, joint, secondJoint);
    if (slot < 0) return ZELVANS_FAIL;
    obbs[slot]->translation = translation;
    obbs[slot]->rotation = rotation;
    return ZELVANS_OK;
}

int CZelvansModelAnimated::CheckCollsion(CZelvansOBB* other, Vector* point) {
    for (unsigned slot = 0; slot < MAX_OBBS; ++slot) {
        CZelvansOBB* box = obbs[slot];
        if (box == nullptr || box->skipCollision) continue;
        if (box->Contains(other, point) != 0) return 1;
    }
    return 0;
}
