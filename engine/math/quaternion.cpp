/*
 * Holds a rotation as a unit quaternion whose default is the identity (0, 0, 0, 1). The four-value
 * constructor and Normalize divide every component by the length, which is taken in double. The
 * product goes through that constructor, so its result is normalized again.
 */
#include <zelvans/math.h>

#include <cmath>

Quaternion::Quaternion() : x(0.0), y(0.0), z(0.0), w(1.0) {}

Quaternion::Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {
    Normalize();
}

void Quaternion::Reset() {
    x = 0.0;
    y = 0.0;
    z = 0.0;
    w = 1.0;
}

void Quaternion::Normalize() {
    const double length = std::sqrt(x * x + y * y + z * z + w * w);
    x /= length;
    y /= length;
    z /= length;
    w /= length;
}

// Each product is rounded to float before the normalizing constructor.
Quaternion Quaternion::operator*(const Quaternion& b) const {
    // The scalar part is w·b.w minus the dot of the vector parts; the vector part is w·b.v + b.w·v
    // + b.v × v.
    const double rw = w * b.w - x * b.x - y * b.y - z * b.z;
    const double rx = w * b.x + x * b.w + z * b.y - y * b.z;
    const double ry = w * b.y + y * b.w + x * b.z - z * b.x;
    const double rz = w * b.z + z * b.w + y * b.x - x * b.y;
    return Quaternion(static_cast<float>(rx), static_cast<float>(ry), static_cast<float>(rz),
                      static_cast<float>(rw));
}
