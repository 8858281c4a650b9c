/*
 * Evaluates MilkShape and BVH poses straight from their files with double-precision rigid
 * transforms, as an engine-independent reference for tests. Ms3dReference::Parse walks the binary
 * with a bounds-checked Cursor, keeping joints, vertices and timing and skipping the records it
 * does not need. World then composes each joint's rest or posed local transform onto its parent's,
 * and the pose, skinning and key-time queries all build on it. BvhReference::Parse tokenizes the
 * hierarchy and motion text, and JointPositions composes the channel transforms per frame in joint
 * order. Both Parse methods append to existing members, so parsing twice into one object mixes the
 * two files.
 */
#include "format_poses.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

namespace zelvans::testing {
namespace {

// Composes a then b (a·b): the result applies b first, so its translation is a's translation plus
// a's rotation of b's.
Rigid Product(const Rigid& a, const Rigid& b) {
    Rigid out;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            out.r[i][j] = 0;
            for (int k = 0; k < 3; ++k) out.r[i][j] += a.r[i][k] * b.r[k][j];
        }
        out.t[i] = a.t[i];
        for (int k = 0; k < 3; ++k) out.t[i] += a.r[i][k] * b.t[k];
    }
    return out;
}

// Valid only for pure rotations: the inverse rotation is the transpose, and the translation is
// −rᵀ·t.
Rigid Inverse(const Rigid& a) {
    Rigid out;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) out.r[i][j] = a.r[j][i];
    for (int i = 0; i < 3; ++i) {
        out.t[i] = 0;
        for (int k = 0; k < 3; ++k) out.t[i] -= out.r[i][k] * a.t[k];
    }
    return out;
}

Rigid Translation(double x, double y, double z) {
    Rigid out;
    out.t[0] = x;
    out.t[1] = y;
    out.t[2] = z;
    return out;
}

// Counter-clockwise turn about axis 0 (x), 1 (y) or 2 (z).
Rigid Turn(int axis, double angle) {
    Rigid out;
    const double c = std::cos(angle), s = std::sin(angle);
    // p and q are the next two axes cyclically, which keeps the signs right for each axis: for y,
    // p=2 and q=0 put +s at r[0][2] and −s at r[2][0], the usual y rotation.
    const int p = (axis + 1) % 3, q = (axis + 2) % 3;
    out.r[p][p] = c;
    out.r[p][q] = -s;
    out.r[q][p] = s;
    out.r[q][q] = c;
    return out;
}

// Rz · Ry · Rx.
Rigid TurnZYX(const double angles[3]) {
    // Applied to a point, this turns about x first, then y, then z.
    return Product(Turn(2, angles[2]), Product(Turn(1, angles[1]), Turn(0, angles[0])));
}

Point3 Apply(const Rigid& a, const Point3& p) {
    const double in[3] = {p.x, p.y, p.z};
    double out[3];
    for (int i = 0; i < 3; ++i) out[i] = a.t[i] + a.r[i][0] * in[0] + a.r[i][1] * in[1] + a.r[i][2] * in[2];
    return {out[0], out[1], out[2]};
}

// JointNamed uses this, so a parent name of "Hip" finds a joint named "hip".
bool SameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Little-endian reader that reports running past the end.
struct Cursor {
    const std::vector<unsigned char>& bytes;
    std::size_t at = 0;
    // Once false it stays false and every later Take returns null, so reads past a short file
    // yield zeros or empty names until ok is checked.
    bool ok = true;

    const unsigned char* Take(std::size_t n) {
        // Written as size − at < n rather than at + n > size so a huge n cannot overflow; at never
        // exceeds size, so the subtraction cannot wrap.
        if (!ok || bytes.size() - at < n) {
            ok = false;
            return nullptr;
        }
        const unsigned char* p = bytes.data() + at;
        at += n;
        return p;
    }
    std::uint32_t Unsigned(std::size_t n) {
        const unsigned char* p = Take(n);
        std::uint32_t v = 0;
        // Little-endian: bytes {0x34, 0x12} give 0x1234; a failed Take leaves 0.
        for (std::size_t i = 0; p && i < n; ++i) v |= std::uint32_t{p[i]} << (8 * i);
        return v;
    }
    double Float() {
        const std::uint32_t bits = Unsigned(4);
        float f;
        // memcpy reinterprets the bits as a float without a pointer cast.
        std::memcpy(&f, &bits, 4);
        return f;
    }
    std::string Name(std::size_t n) {
        const unsigned char* p = Take(n);
        if (!p) return {};
        std::size_t len = 0;
        while (len < n && p[len] != 0) ++len;
        return std::string(reinterpret_cast<const char*>(p), len);
    }
};

// Linear between keys, held before the first and after the last.
void Sample(const std::vector<Ms3dReference::Key>& keys, double ms, double out[3]) {
    out[0] = out[1] = out[2] = 0;
    // With no keys the result is zero, so the key adds no offset and no turn.
    if (keys.empty()) return;
    if (ms <= keys.front().ms) {
        std::copy(keys.front().v, keys.front().v + 3, out);
        return;
    }
    for (std::size_t i = 1; i < keys.size(); ++i) {
        if (ms <= keys[i].ms) {
            // The earlier checks guarantee keys[i-1].ms < ms ≤ keys[i].ms, so the divisor is
            // positive; keys at 0 ms (0) and 100 ms (10) give 2.5 at 25 ms.
            const double f = (ms - keys[i - 1].ms) / (keys[i].ms - keys[i - 1].ms);
            for (int a = 0; a < 3; ++a) out[a] = keys[i - 1].v[a] + (keys[i].v[a] - keys[i - 1].v[a]) * f;
            return;
        }
    }
    std::copy(keys.back().v, keys.back().v + 3, out);
}

}  // namespace

// Points (0,0,0) and (2,5,1) span 2, 5 and 1, giving 5.
double Extent(const std::vector<Point3>& points) {
    if (points.empty()) return 0;
    Point3 lo = points[0], hi = points[0];
    for (const Point3& p : points) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    return std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z});
}

bool Ms3dReference::Parse(const std::vector<unsigned char>& bytes) {
    Cursor in{bytes};
    // Requires the 10-byte magic text and version 4.
    if (in.Name(10) != "MS3D000000" || in.Unsigned(4) != 4) return false;
    const std::uint32_t vertexCount = in.Unsigned(2);
    for (std::uint32_t i = 0; i < vertexCount && in.ok; ++i) {
        Vertex v;
        // Each vertex record is 15 bytes: one skipped byte, three floats, a signed joint byte and
        // one more skipped byte.
        in.Take(1);
        v.location.x = in.Float();
        v.location.y = in.Float();
        v.location.z = in.Float();
        // Cast through int8 so a stored 255 becomes −1, no joint.
        v.joint = static_cast<std::int8_t>(in.Unsigned(1));
        in.Take(1);
        vertices.push_back(v);
    }
    // Records of a fixed 70 bytes are skipped wholesale by their count.
    in.Take(70 * std::size_t{in.Unsigned(2)});
    const std::uint32_t groups = in.Unsigned(2);
    // Group records vary in length: 33 bytes, a count of 2-byte entries, then one byte.
    for (std::uint32_t g = 0; g < groups && in.ok; ++g) {
        in.Take(33);
        in.Take(2 * std::size_t{in.Unsigned(2)});
        in.Take(1);
    }
    // Another run of fixed 361-byte records is skipped by its count.
    in.Take(361 * std::size_t{in.Unsigned(2)});
    framesPerSecond = in.Float();
    // The float between the frame rate and the frame count is read and discarded.
    in.Float();
    totalFrames = static_cast<std::int32_t>(in.Unsigned(4));
    const std::uint32_t jointCount = in.Unsigned(2);
    for (std::uint32_t j = 0; j < jointCount && in.ok; ++j) {
        Joint joint;
        in.Take(1);
        joint.name = in.Name(32);
        joint.parentName = in.Name(32);
        for (double& r : joint.rotation) r = in.Float();
        for (double& p : joint.position) p = in.Float();
        // Both key counts come before any key; rotation keys are stored first, matching the loop
        // order.
        const std::uint32_t rotations = in.Unsigned(2), positions = in.Unsigned(2);
        for (auto* keys : {&joint.rotationKeys, &joint.positionKeys}) {
            const std::uint32_t n = keys == &joint.rotationKeys ? rotations : positions;
            for (std::uint32_t k = 0; k < n && in.ok; ++k) {
                Key key;
                // Key times are stored in seconds; 0.5 becomes 500 ms.
                key.ms = in.Float() * 1000.0;
                for (double& v : key.v) v = in.Float();
                keys->push_back(key);
            }
        }
        joints.push_back(joint);
    }
    // Checked once after all reads, since each read after a shortfall quietly yields zero or
    // empty.
    if (!in.ok) return false;
    // Parents resolve by name only after every joint is read, so a parent may come later in the
    // file; an unknown name gives −1, a root.
    for (Joint& j : joints) j.parent = j.parentName.empty() ? -1 : JointNamed(j.parentName);
    // A joint index past the table is treated as no joint.
    for (Vertex& v : vertices)
        if (v.joint >= static_cast<int>(joints.size())) v.joint = -1;
    return true;
}

int Ms3dReference::JointNamed(const std::string& name) const {
    for (std::size_t j = 0; j < joints.size(); ++j)
        if (SameIgnoringCase(joints[j].name, name)) return static_cast<int>(j);
    return -1;
}

std::vector<Rigid> Ms3dReference::World(double ms, bool posed) const {
    std::vector<Rigid> world(joints.size());
    std::vector<int> state(joints.size(), 0);  // 0 not done, 1 in progress, 2 done
    // Parents first, whatever the file's order; a loop of parents ends as a root.
    std::function<void(int)> visit = [&](int j) {
        if (state[j] == 2) return;
        state[j] = 1;
        const Joint& joint = joints[j];
        // Rest local is T(position)·Rz·Ry·Rx from the joint's own fields.
        Rigid local = Product(Translation(joint.position[0], joint.position[1], joint.position[2]),
                              TurnZYX(joint.rotation));
        if (posed) {
            double p[3], r[3];
            Sample(joint.positionKeys, ms, p);
            Sample(joint.rotationKeys, ms, r);
            // Key motion is applied inside the rest local frame: rest · T(key) · R(key).
            local = Product(local, Product(Translation(p[0], p[1], p[2]), TurnZYX(r)));
        }
        const int parent = joint.parent;
        // For parents 0→1→0, visiting 0 reaches 1, sees 0 in progress, makes 1 a root, then sets
        // world[0] = world[1]·local0.
        if (parent >= 0 && state[parent] != 1) {
            visit(parent);
            world[j] = Product(world[parent], local);
        } else {
            world[j] = local;
        }
        state[j] = 2;
    };
    // Joints already reached through a child return at once, so each is computed once.
    for (std::size_t j = 0; j < joints.size(); ++j) visit(static_cast<int>(j));
    return world;
}

std::vector<Rigid> Ms3dReference::RestWorld() const {
    return World(0, false);
}
std::vector<Rigid> Ms3dReference::PosedWorld(double ms) const {
    return World(ms, true);
}

std::vector<Point3> Ms3dReference::JointPositions(double ms) const {
    std::vector<Point3> out;
    for (const Rigid& w : PosedWorld(ms)) out.push_back({w.t[0], w.t[1], w.t[2]});
    return out;
}

Point3 Ms3dReference::Skin(int joint, const Point3& restPoint, double ms) const {
    // The inverse rest world takes the point into joint space and the posed world brings it back
    // out; when every key value is zero, the two cancel and the point stays put.
    return Apply(Product(PosedWorld(ms)[joint], Inverse(RestWorld()[joint])), restPoint);
}

std::vector<double> Ms3dReference::KeyTimes() const {
    std::vector<double> times;
    for (const Joint& j : joints) {
        for (const Key& k : j.rotationKeys) times.push_back(k.ms);
        for (const Key& k : j.positionKeys) times.push_back(k.ms);
    }
    std::sort(times.begin(), times.end());
    // unique needs sorted input; equal times from several joints or lists collapse to one.
    times.erase(std::unique(times.begin(), times.end()), times.end());
    return times;
}

bool Ms3dReference::Animated() const {
    for (const Joint& j : joints)
        if (!j.rotationKeys.empty() || !j.positionKeys.empty()) return true;
    return false;
}

bool BvhReference::Parse(const std::string& text) {
    std::istringstream in(text);
    std::string word;
    std::vector<int> open;
    int values = 0;
    int current = -1;
    // Words are whitespace-separated, so the hierarchy's layout and line breaks do not matter.
    while (in >> word && word != "MOTION") {
        if (word == "ROOT" || word == "JOINT" || word == "End") {
            Joint joint;
            in >> joint.name;
            // The word after End was consumed above and is replaced, so every end site shares this
            // name.
            if (word == "End") joint.name = "End Site";
            // The parent is the joint that opened the innermost unclosed brace.
            joint.parent = open.empty() ? -1 : open.back();
            joints.push_back(joint);
            current = static_cast<int>(joints.size()) - 1;
        } else if (word == "{") {
            // Pushes the most recently declared joint so joints declared inside these braces take
            // it as parent.
            open.push_back(current);
        } else if (word == "}") {
            if (!open.empty()) open.pop_back();
        } else if (word == "OFFSET" && current >= 0) {
            for (double& o : joints[current].offset) in >> o;
        } else if (word == "CHANNELS" && current >= 0) {
            int n = 0;
            in >> n;
            // Channels get consecutive columns: a root with 6 channels and then a joint with 3 use
            // columns 0–5 and 6–8.
            joints[current].firstValue = values;
            joints[current].channels.resize(static_cast<std::size_t>(n));
            for (std::string& c : joints[current].channels) in >> c;
            values += n;
        }
    }
    // Discards the label words before the frame count and the two before the frame time, which is
    // in seconds until scaled below.
    std::string label;
    in >> label >> frames >> label >> label >> frameTimeMs;
    frameTimeMs *= 1000.0;
    for (int f = 0; f < frames; ++f) {
        std::vector<double> line(static_cast<std::size_t>(values));
        for (double& v : line) in >> v;
        // A motion line cut short fails the stream and the whole parse.
        if (!in) return false;
        motion.push_back(line);
    }
    // Succeeds with at least one joint, even with zero frames.
    return !joints.empty();
}

std::vector<Point3> BvhReference::JointPositions(int frame) const {
    std::vector<Rigid> world(joints.size());
    std::vector<Point3> out;
    // Radians per degree.
    const double degrees = std::acos(-1.0) / 180.0;
    for (std::size_t j = 0; j < joints.size(); ++j) {
        const Joint& joint = joints[j];
        double translation[3] = {joint.offset[0], joint.offset[1], joint.offset[2]};
        Rigid rotation;
        for (std::size_t c = 0; c < joint.channels.size(); ++c) {
            const double v =
                motion[static_cast<std::size_t>(frame)][static_cast<std::size_t>(joint.firstValue) + c];
            const std::string& name = joint.channels[c];
            // The axis comes from the channel name's first letter; anything not x or y counts as
            // z.
            const int axis = name[0] == 'X' || name[0] == 'x' ? 0 : name[0] == 'Y' || name[0] == 'y' ? 1 : 2;
            // Position channels replace that offset component; rotations multiply on the right, so
            // Zrotation Xrotation Yrotation gives Rz·Rx·Ry.
            if (name.find("position") != std::string::npos)
                translation[axis] = v;
            else
                rotation = Product(rotation, Turn(axis, v * degrees));
        }
        const Rigid local = Product(Translation(translation[0], translation[1], translation[2]), rotation);
        // Parse appends a parent before its children, so world[parent] is filled before it is used
        // here.
        world[j] = joint.parent >= 0 ? Product(world[joint.parent], local) : local;
        out.push_back({world[j].t[0], world[j].t[1], world[j].t[2]});
    }
    return out;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Binary mode returns the bytes unchanged, line endings included.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace zelvans::testing
