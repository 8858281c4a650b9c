// Cameras: the viewport, projection and mouse-steering state of a view, in
// four kinds (free, trackball, orthographic, auto-trackball). Cameras only
// hold and update numbers; the renderer turns them into matrices and reads
// these fields directly, so their order is part of the binary contract, as is
// the order of the virtual operations (Zoom, Zoom, MouseGrab, Pan, Rotate,
// Print). The destructor is deliberately not virtual: the world tears each
// camera down by its own class.
#pragma once

#include <cstdint>

#include <zelvans/export.h>
#include <zelvans/math.h>

constexpr std::uint32_t CAMERA_FREE = 0;
constexpr std::uint32_t CAMERA_TRACKBALL = 1;
constexpr std::uint32_t CAMERA_ORTHO = 2;
constexpr std::uint32_t CAMERA_AUTO_TRACKBALL = 3;
// Kind of a camera built by the base constructors alone.
constexpr std::uint32_t CAMERA_NO_KIND = 0xFFFFFFFFu;

// Smallest zoom factor; the orthographic camera also keeps zoom <= 1.8.
constexpr float CAMERA_MIN_ZOOM = 0.0000001f;
constexpr float CAMERA_ORTHO_MAX_ZOOM = 1.8f;
// Print writes at most this many characters including the terminator.
constexpr unsigned CAMERA_PRINT_SIZE = 128;

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
#endif

class ZELVANS_API CZelvansCamera {
public:
    std::uint32_t mouseX;  // recorded by the last grab or drag
    std::uint32_t mouseY;
    float panX;
    float panY;
    float zoom;      // never below CAMERA_MIN_ZOOM
    float panScale;  // renderer's factor for panX / panY; the host sets it (1.0 until then)
    float width;     // viewport, pixels
    float height;
    float zNear;
    float zFar;
    float fieldOfView;  // vertical, degrees
    std::uint32_t kind;
    Position* position;  // owned; null unless the kind creates one

    // Defaults; no position; kind CAMERA_NO_KIND until a derived class sets it.
    CZelvansCamera();
    // Stores the five values and creates a position at the origin looking
    // along +x with +z up.
    CZelvansCamera(float fieldOfView, float width, float height, float zNear, float zFar);
    // Copies duplicate the position, so each camera owns its own.
    CZelvansCamera(const CZelvansCamera& other);
    CZelvansCamera& operator=(const CZelvansCamera& other);
    ~CZelvansCamera();

    void SetPerspective(float fieldOfView, float width, float height, float zNear, float zFar);

    // zoom = (factor + 1) * zoom, then limited.
    virtual void Zoom(float factor);
    // Zoom by a vertical mouse drag to y (x unused); records y.
    virtual void Zoom(float x, float y);
    // The base versions of these four do nothing; each kind defines its own.
    virtual void MouseGrab(unsigned x, unsigned y);
    virtual void Pan(unsigned x, unsigned y);
    virtual void Rotate(float x, float y);
    // buffer holds at least CAMERA_PRINT_SIZE characters.
    virtual void Print(char* buffer);
};

class ZELVANS_API CZelvansFreeCamera final : public CZelvansCamera {
public:
    std::int32_t mouseDeltaX;
    std::int32_t mouseDeltaY;
    float moveForward;
    float moveSideways;

    // Position at (0, 0, 50) looking along -z with +y up.
    CZelvansFreeCamera();

    void MouseGrab(unsigned x, unsigned y) override;
    // Accumulates mouse motion (only when both coordinates changed).
    void Pan(unsigned x, unsigned y) override;
    void Rotate(float x, float y) override;
    // "Location (...) Orientation (...) Up (...)".
    void Print(char* buffer) override;

    // Applies this frame's keys (W, S, A, D) and cursor motion, returns the
    // cursor to the grab point and writes nine floats to out: eye, centre and
    // up of the camera as it stood before this call's motion.
    void ComputeLookAt(float* out);
    void Reset();
};

class ZELVANS_API CZelvansTrackballCamera final : public CZelvansCamera {
public:
    float horizontalAngle;  // degrees
    float verticalAngle;    // degrees
    float distance;
    float distanceScale;  // renderer's factor for distance; the host sets it (1.0 until then)

    CZelvansTrackballCamera();

    void MouseGrab(unsigned x, unsigned y) override;
    void Pan(unsigned x, unsigned y) override;
    void Rotate(float x, float y) override;
    // "Horizontal Angel: ... Vertical Angel: ...".
    void Print(char* buffer) override;
};

class ZELVANS_API CZelvansOrthoCamera final : public CZelvansCamera {
public:
    CZelvansOrthoCamera();

    void Zoom(float factor) override;
    void Zoom(float x, float y) override;
    void MouseGrab(unsigned x, unsigned y) override;
    void Pan(unsigned x, unsigned y) override;
    void Rotate(float x, float y) override;
    // "Zoom amount is: ...".
    void Print(char* buffer) override;
};

// Placed by the host through its fields; ignores the mouse and prints nothing.
class ZELVANS_API CZelvansAutoTrackballCamera final : public CZelvansCamera {
public:
    float horizontalAngle;
    float verticalAngle;
    float distance;
    Vector eye;
    Vector center;
    Vector up;

    CZelvansAutoTrackballCamera();

    void MouseGrab(unsigned x, unsigned y) override;
    void Pan(unsigned x, unsigned y) override;
    void Rotate(float x, float y) override;
    void Print(char* buffer) override;
};

#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
