// MilkShape's relative keys turned into the engine's local keys. The
// arithmetic runs on plain 3 x 3 rotations for column vectors, in double.
#include "formats/ms3d_keys.h"

#include <algorithm>
#include <cmath>

#include "animation/key_arrays.h"
#include "formats/ms3d_reader.h"

namespace zelvans {
namespace {

constexpr double kPi = 3.14159265358979323846;
// Largest turn between the converted and the file's interpolation that is
// left without an extra key: far below a visible fraction of a bone.
constexpr double kTurnTolerance = 2e-4;
constexpr unsigned kMaxPieces = 64;

struct Rotation {
    double m[3][3];
};

Rotation Product(const Rotation& a, const Rotation& b) {
    Rotation out{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) out.m[i][j] += a.m[i][k] * b.m[k][j];
    return out;
}

Rotation Transposed(const Rotation& a) {
    Rotation out{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) out.m[i][j] = a.m[j][i];
    return out;
}

// Counter-clockwise turn about axis 0 (x), 1 (y) or 2 (z).
Rotation Turn(int axis, double angle) {
    Rotation out{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    const double c = std::cos(angle), s = std::sin(angle);
    const int p = (axis + 1) % 3, q = (axis + 2) % 3;
    out.m[p][p] = c;
    out.m[p][q] = -s;
    out.m[q][p] = s;
    out.m[q][q] = c;
    return out;
}

// MilkShape's rotation: Rz · Ry · Rx.
Rotation FileRotation(const double a[3]) {
    return Product(Turn(2, a[2]), Product(Turn(1, a[1]), Turn(0, a[0])));
}

// Rotation order 1 of the engine: Rx · Ry · Rz.
Rotation OrderOneRotation(const double a[3]) {
    return Product(Turn(0, a[0]), Product(Turn(1, a[1]), Turn(2, a[2])));
}

double Clamped(double v) {
    return v < -1.0 ? -1.0 : (v > 1.0 ? 1.0 : v);
}

// Angles a with Rz(a.z) · Ry(a.y) · Rx(a.x) = r.
void FileAngles(const Rotation& r, double out[3]) {
    out[1] = std::asin(Clamped(-r.m[2][0]));
    if (std::cos(out[1]) > 1e-9) {
        out[0] = std::atan2(r.m[2][1], r.m[2][2]);
        out[2] = std::atan2(r.m[1][0], r.m[0][0]);
    } else {
        out[0] = 0.0;
        out[2] = std::atan2(-r.m[0][1], r.m[1][1]);
    }
}

// `angle` plus whole turns, as near `near` as can be.
double Nearest(double angle, double near) {
    return angle + 2.0 * kPi * std::round((near - angle) / (2.0 * kPi));
}

// Angles a with Rx(a.x) · Ry(a.y) · Rz(a.z) = r, of the two solutions (and
// their whole turns) the one nearest `near`, so that interpolation between
// neighbouring keys takes the short way.
void OrderOneAngles(const Rotation& r, const double near[3], double out[3]) {
    const double sy = Clamped(r.m[0][2]);
    double a[3];
    a[1] = std::asin(sy);
    if (std::cos(a[1]) > 1e-9) {
        a[0] = std::atan2(-r.m[1][2], r.m[2][2]);
        a[2] = std::atan2(-r.m[0][1], r.m[0][0]);
    } else {
        // Gimbal lock: only x + z (y = 90 degrees) or z - x (y = -90) counts.
        a[0] = near[0];
        const double sum = std::atan2(r.m[1][0], r.m[1][1]);
        a[2] = sy > 0 ? sum - a[0] : sum + a[0];
    }
    double b[3] = {a[0] + kPi, kPi - a[1], a[2] + kPi};
    double best = 1e300;
    for (double* candidate : {a, b}) {
        double wrapped[3], distance = 0.0;
        for (int i = 0; i < 3; ++i) {
            wrapped[i] = Nearest(candidate[i], near[i]);
            distance += std::fabs(wrapped[i] - near[i]);
        }
        if (distance < best) {
            best = distance;
            std::copy(wrapped, wrapped + 3, out);
        }
    }
}

double TurnBetween(const Rotation& a, const Rotation& b) {
    const Rotation d = Product(Transposed(a), b);
    return std::acos(Clamped((d.m[0][0] + d.m[1][1] + d.m[2][2] - 1.0) * 0.5));
}

struct Angles {
    double time;
    double v[3];
};

// The file's rotation at time t between two of its keys.
Rotation TargetAt(const Rotation& rest, const Key& from, const Key& to, double t) {
    const double f = (t - from.time) / (static_cast<double>(to.time) - from.time);
    double a[3];
    for (int i = 0; i < 3; ++i) a[i] = from.value[i] + (static_cast<double>(to.value[i]) - from.value[i]) * f;
    return Product(rest, FileRotation(a));
}

// Converted keys from `from` to `to` (excluded) in `pieces` equal steps, each
// exact; `near` carries the angles of the key before.
std::vector<Angles> Pieces(const Rotation& rest, const Key& from, const Key& to, unsigned pieces,
                           double near[3]) {
    std::vector<Angles> out;
    for (unsigned p = 0; p < pieces; ++p) {
        const double t = from.time + (static_cast<double>(to.time) - from.time) * p / pieces;
        Angles a{t, {}};
        OrderOneAngles(TargetAt(rest, from, to, t), near, a.v);
        std::copy(a.v, a.v + 3, near);
        out.push_back(a);
    }
    return out;
}

// Whether interpolating the converted keys (and the next key `end`) stays
// within the tolerance of the file's interpolation.
bool CloseEnough(const Rotation& rest, const Key& from, const Key& to, const std::vector<Angles>& keys,
                 const Angles& end) {
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const Angles& a = keys[i];
        const Angles& b = i + 1 < keys.size() ? keys[i + 1] : end;
        for (double f : {0.25, 0.5, 0.75}) {
            double mixed[3];
            for (int k = 0; k < 3; ++k) mixed[k] = a.v[k] + (b.v[k] - a.v[k]) * f;
            const double t = a.time + (b.time - a.time) * f;
            if (TurnBetween(OrderOneRotation(mixed), TargetAt(rest, from, to, t)) > kTurnTolerance)
                return false;
        }
    }
    return true;
}

Key ToKey(const Angles& a) {
    return Key{static_cast<float>(a.time),
               {static_cast<float>(a.v[0]), static_cast<float>(a.v[1]), static_cast<float>(a.v[2])}};
}

// A time that sorts: NaN goes last, as if infinite.
float SortTime(float t) {
    return std::isnan(t) ? INFINITY : t;
}

std::vector<Key> SortedByTime(std::vector<Key> keys) {
    std::stable_sort(keys.begin(), keys.end(),
                     [](const Key& a, const Key& b) { return SortTime(a.time) < SortTime(b.time); });
    return keys;
}

// Most pieces one gap between keys may be cut into: up to kMaxPieces, but a
// joint never holds more than about twice its file's keys, or 1024.
unsigned PieceLimit(std::size_t keys) {
    const std::size_t gaps = keys > 1 ? keys - 1 : 1;
    const std::size_t budget = std::max<std::size_t>(1024, 2 * keys);
    unsigned limit = 1;
    while (limit * 2 <= kMaxPieces && gaps * limit * 2 <= budget) limit *= 2;
    return limit;
}

// The last key again at the end of the animation: MilkShape holds it, while
// playback would carry on along the last two keys.
void HoldToEnd(std::vector<Key>& keys, float durationMs) {
    if (!keys.empty() && std::isfinite(durationMs) && keys.back().time < durationMs) {
        Key last = keys.back();
        last.time = durationMs;
        keys.push_back(last);
    }
}

void RotationKeys(const Ms3dJoint& joint, const Rotation& rest, std::vector<Key>& out) {
    const std::vector<Key> keys = SortedByTime(joint.rotationKeys);
    double near[3] = {0.0, 0.0, 0.0};
    if (keys.empty()) {
        if (joint.rotation[0] == 0.0f && joint.rotation[1] == 0.0f && joint.rotation[2] == 0.0f) return;
        Angles a{0.0, {}};
        OrderOneAngles(rest, near, a.v);
        out.push_back(ToKey(a));
        return;
    }
    const unsigned limit = PieceLimit(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (i + 1 == keys.size() || !(keys[i + 1].time > keys[i].time)) {
            // The last key, or one sharing its time with the next.
            Angles a{keys[i].time, {}};
            const double angles[3] = {keys[i].value[0], keys[i].value[1], keys[i].value[2]};
            OrderOneAngles(Product(rest, FileRotation(angles)), near, a.v);
            std::copy(a.v, a.v + 3, near);
            out.push_back(ToKey(a));
            continue;
        }
        const double start[3] = {near[0], near[1], near[2]};
        std::vector<Angles> pieces;
        Angles end{keys[i + 1].time, {}};
        for (unsigned n = 1; n <= limit; n *= 2) {
            std::copy(start, start + 3, near);
            pieces = Pieces(rest, keys[i], keys[i + 1], n, near);
            double endNear[3] = {near[0], near[1], near[2]};
            const double angles[3] = {keys[i + 1].value[0], keys[i + 1].value[1], keys[i + 1].value[2]};
            OrderOneAngles(Product(rest, FileRotation(angles)), endNear, end.v);
            if (CloseEnough(rest, keys[i], keys[i + 1], pieces, end)) break;
        }
        for (const Angles& a : pieces) out.push_back(ToKey(a));
    }
}

}  // namespace

void Ms3dRestAngles(const float fileRotation[3], float out[3]) {
    // The rest builder turns by the inverse of Rz · Ry · Rx of its angles.
    const double a[3] = {fileRotation[0], fileRotation[1], fileRotation[2]};
    double inverse[3];
    FileAngles(Transposed(FileRotation(a)), inverse);
    for (int i = 0; i < 3; ++i) out[i] = static_cast<float>(inverse[i]);
}

void Ms3dLocalKeys(const Ms3dJoint& joint, float durationMs, std::vector<Key>& rotations,
                   std::vector<Key>& positions) {
    const double restAngles[3] = {joint.rotation[0], joint.rotation[1], joint.rotation[2]};
    const Rotation rest = FileRotation(restAngles);
    rotations.clear();
    RotationKeys(joint, rest, rotations);
    HoldToEnd(rotations, durationMs);

    // T(rest) · R(rest) · T(key) = T(rest + R(rest) · key) · R(rest).
    positions = SortedByTime(joint.positionKeys);
    for (Key& k : positions) {
        double moved[3];
        for (int i = 0; i < 3; ++i)
            moved[i] = joint.position[i] + rest.m[i][0] * k.value[0] + rest.m[i][1] * k.value[1] +
                       rest.m[i][2] * k.value[2];
        for (int i = 0; i < 3; ++i) k.value[i] = static_cast<float>(moved[i]);
    }
    HoldToEnd(positions, durationMs);
}

void ScalePositionKeys(CZelvansAnimationData& animation, float scale) {
    for (unsigned j = 0; animation.tracks != nullptr && j < animation.numJoints; ++j) {
        JointTrack* track = animation.tracks[j];
        KeyNode* node = track->positionKeys;
        const std::uint32_t count = track->RingSize(KEY_POSITION);
        for (std::uint32_t k = 0; k < count && node != nullptr; ++k, node = node->next)
            for (float& v : node->key->value) v *= scale;
    }
    KeysEdited();
}

}  // namespace zelvans
