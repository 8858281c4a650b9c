// Reference poses of MilkShape (.ms3d) and BVH files, evaluated straight from
// the files with the formats' own conventions, independently of the engine:
// column vectors, double precision, joints found by name or nesting rather
// than by table slot.
//
// MilkShape: rest local = T(position) · Rz · Ry · Rx (rotation, radians);
// posed local = rest local · T(position key) · Rz · Ry · Rx (rotation key),
// keys linear between their times and held outside them; world = parent
// world · local; a vertex follows world · (rest world)^-1.
//
// BVH: local = T(OFFSET, or the position channels where present) · the
// rotations in the order the CHANNELS line lists them (the first outermost),
// degrees; world = parent world · local.
#pragma once

#include <string>
#include <vector>

namespace zelvans::testing {

struct Point3 {
    double x = 0, y = 0, z = 0;
};

// Rigid transform: rotation r (row-major, column vectors) and translation t.
struct Rigid {
    double r[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    double t[3] = {0, 0, 0};
};

// Largest extent along x, y or z of a set of points.
double Extent(const std::vector<Point3>& points);

class Ms3dReference {
public:
    struct Key {
        double ms;
        double v[3];
    };
    struct Joint {
        std::string name, parentName;
        int parent = -1;
        double rotation[3] = {}, position[3] = {};
        std::vector<Key> rotationKeys, positionKeys;
    };
    struct Vertex {
        Point3 location;
        int joint = -1;
    };

    // False when the bytes are not a whole version 4 file.
    bool Parse(const std::vector<unsigned char>& bytes);

    std::vector<Joint> joints;
    std::vector<Vertex> vertices;
    double framesPerSecond = 0;
    int totalFrames = 0;

    int JointNamed(const std::string& name) const;  // -1 when absent
    std::vector<Rigid> RestWorld() const;
    std::vector<Rigid> PosedWorld(double ms) const;
    std::vector<Point3> JointPositions(double ms) const;
    // Where a point given in the rest pose, following joint j, is at ms.
    Point3 Skin(int joint, const Point3& restPoint, double ms) const;
    // Every key time of every joint, sorted, without repeats.
    std::vector<double> KeyTimes() const;
    bool Animated() const;

private:
    std::vector<Rigid> World(double ms, bool posed) const;
};

class BvhReference {
public:
    struct Joint {
        std::string name;  // "End Site" for end sites
        int parent = -1;
        double offset[3] = {};
        std::vector<std::string> channels;
        int firstValue = 0;  // column of its first channel in a motion line
    };

    bool Parse(const std::string& text);

    std::vector<Joint> joints;  // in the order their ROOT, JOINT and End lines appear
    int frames = 0;
    double frameTimeMs = 0;
    std::vector<std::vector<double>> motion;  // one line of values per frame

    std::vector<Point3> JointPositions(int frame) const;
};

// Reads a whole text file.
std::string ReadText(const std::string& path);

}  // namespace zelvans::testing
