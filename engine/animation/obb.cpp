// Oriented bounding boxes on joints and the hit test between fighters.
#include <zelvans/model.h>
#include <zelvans/obb.h>
#include <zelvans/result.h>

#include <new>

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
    Matrix world;
    if (orientation != nullptr && location != nullptr) {
        MatrixRotationY(&world, orientation->y * 0.017453292f);
        MatrixTranslation(&world, location->x, location->y, location->z);
    }
    Matrix box;
    MatrixRotationYawPitchRoll(&box, rotation.z, rotation.y, rotation.x);
    MatrixTranslation(&box, translation.x, translation.y, translation.z);
    Matrix joint = jointMatrix;
    joint *= box;
    world *= joint;
    for (int i = 0; i < 8; ++i) {
        corners[i] = localCorners[i];
        corners[i].Transform(world);
    }
    for (int k = 0; k < 6; ++k) {
        planes[k].SetFromPoints(corners[OBB_FACES[k][0]], corners[OBB_FACES[k][1]], corners[OBB_FACES[k][3]]);
    }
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

unsigned long CZelvansModelAnimated::AdjustOBBTranslationRotation(unsigned char joint, unsigned char secondJoint,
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
