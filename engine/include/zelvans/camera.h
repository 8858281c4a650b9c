/// @file
/// Cameras: the viewport, projection and mouse-steering state of a view, in
/// four kinds (free, trackball, orthographic, auto-trackball). Cameras only
/// hold and update numbers; the renderer turns them into matrices and reads
/// these fields directly, so their order is part of the binary contract, as is
/// the order of the virtual operations (Zoom, Zoom, MouseGrab, Pan, Rotate,
/// Print). The destructor is deliberately not virtual: the world tears each
/// camera down by its own class.
#pragma once

#include <cstdint>

#include <zelvans/export.h>
#include <zelvans/math.h>

constexpr std::uint32_t CAMERA_FREE = 0;       ///< CZelvansFreeCamera: flies with W A S D and the mouse
constexpr std::uint32_t CAMERA_TRACKBALL = 1;  ///< CZelvansTrackballCamera: turns round the origin
constexpr std::uint32_t CAMERA_ORTHO = 2;      ///< CZelvansOrthoCamera: parallel views from the six sides
constexpr std::uint32_t CAMERA_AUTO_TRACKBALL = 3;  ///< CZelvansAutoTrackballCamera: placed by the host
/// Kind of a camera built by the base constructors alone.
constexpr std::uint32_t CAMERA_NO_KIND = 0xFFFFFFFFu;

/// Smallest zoom factor; the orthographic camera also keeps zoom <= 1.8.
constexpr float CAMERA_MIN_ZOOM = 0.0000001f;
constexpr float CAMERA_ORTHO_MAX_ZOOM = 1.8f;  ///< largest zoom of the orthographic camera
/// Print writes at most this many characters including the terminator.
constexpr unsigned CAMERA_PRINT_SIZE = 128;

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
#endif

/// What every camera kind has: the viewport, the projection and the mouse
/// state. Made by CZelvansWorld::AddCamera and owned by the world.
class ZELVANS_API CZelvansCamera {
public:
    std::uint32_t mouseX;  ///< recorded by the last grab or drag
    std::uint32_t mouseY;  ///< recorded by the last grab or drag
    float panX;            ///< sideways shift of the view, world units before panScale
    float panY;            ///< upward shift of the view, world units before panScale
    float zoom;            ///< never below CAMERA_MIN_ZOOM
    float panScale;        ///< renderer's factor for panX / panY; the host sets it (1.0 until then)
    float width;           ///< viewport, pixels
    float height;          ///< viewport, pixels
    float zNear;           ///< near clipping distance, world units, above 0
    float zFar;            ///< far clipping distance, world units
    float fieldOfView;     ///< vertical, degrees
    std::uint32_t kind;    ///< CAMERA_FREE, CAMERA_TRACKBALL, CAMERA_ORTHO or CAMERA_AUTO_TRACKBALL
    Position* position;    ///< owned; null unless the kind creates one

    /// Defaults; no position; kind CAMERA_NO_KIND until a derived class sets it.
    CZelvansCamera();
    /// Stores the five values and creates a position at the origin looking
    /// along +x with +z up.
    CZelvansCamera(float fieldOfView, float width, float height, float zNear, float zFar);
    /// Copies duplicate the position, so each camera owns its own.
    CZelvansCamera(const CZelvansCamera& other);
    /// Copies the values and duplicates the position.
    CZelvansCamera& operator=(const CZelvansCamera& other);
    /// Frees the position.
    ~CZelvansCamera();

    /// Sets the projection: vertical field of view in degrees, viewport size in
    /// pixels, clipping distances. Call ZelvanerResize afterwards.
    void SetPerspective(float fieldOfView, float width, float height, float zNear, float zFar);

    /// zoom = (factor + 1) * zoom, then limited.
    virtual void Zoom(float factor);
    /// Zoom by a vertical mouse drag to y (x unused); records y.
    virtual void Zoom(float x, float y);
    /// Records the cursor (pixels) where a drag starts; nothing in the base class.
    virtual void MouseGrab(unsigned x, unsigned y);
    /// Drags the view with the cursor at (x, y) pixels; nothing in the base class.
    virtual void Pan(unsigned x, unsigned y);
    /// Turns the view by a drag to (x, y) pixels; nothing in the base class.
    virtual void Rotate(float x, float y);
    /// Writes a line describing the camera; buffer holds at least
    /// CAMERA_PRINT_SIZE characters (empty in the base class).
    virtual void Print(char* buffer);
};

/// A camera that flies: W and S move it along its view, A and D sideways, the
/// mouse turns it (ComputeLookAt reads them each frame).
class ZELVANS_API CZelvansFreeCamera final : public CZelvansCamera {
public:
    std::int32_t mouseDeltaX;  ///< cursor motion since the grab, pixels
    std::int32_t mouseDeltaY;  ///< cursor motion since the grab, pixels
    float moveForward;         ///< distance a W or S key press moves, world units a frame
    float moveSideways;        ///< distance an A or D key press moves, world units a frame

    /// Position at (0, 0, 50) looking along -z with +y up.
    CZelvansFreeCamera();

    /// Records the grab point the cursor is returned to each frame.
    void MouseGrab(unsigned x, unsigned y) override;
    /// Accumulates mouse motion (only when both coordinates changed).
    void Pan(unsigned x, unsigned y) override;
    /// Does nothing: the free camera turns in ComputeLookAt.
    void Rotate(float x, float y) override;
    /// "Location (...) Orientation (...) Up (...)".
    void Print(char* buffer) override;

    /// Applies this frame's keys (W, S, A, D) and cursor motion, returns the
    /// cursor to the grab point and writes nine floats to out: eye, centre and
    /// up of the camera as it stood before this call's motion.
    void ComputeLookAt(float* out);
    /// Back to its constructed position, motion cleared.
    void Reset();
};

/// A camera that turns round the origin at a distance, steered by mouse drags.
class ZELVANS_API CZelvansTrackballCamera final : public CZelvansCamera {
public:
    float horizontalAngle;  ///< degrees
    float verticalAngle;    ///< degrees
    float distance;         ///< from the origin, world units before distanceScale
    float distanceScale;    ///< renderer's factor for distance; the host sets it (1.0 until then)

    /// Angles 0, distance 50, kind CAMERA_TRACKBALL.
    CZelvansTrackballCamera();

    /// Records the drag's start.
    void MouseGrab(unsigned x, unsigned y) override;
    /// Shifts panX / panY by the drag since the last call.
    void Pan(unsigned x, unsigned y) override;
    /// Turns the angles by the drag since the last call.
    void Rotate(float x, float y) override;
    /// "Horizontal Angel: ... Vertical Angel: ...".
    void Print(char* buffer) override;
};

/// A parallel projection; ZelvanerRender's `view` (2 to 7) picks the side
/// it looks from.
class ZELVANS_API CZelvansOrthoCamera final : public CZelvansCamera {
public:
    /// Base defaults, kind CAMERA_ORTHO.
    CZelvansOrthoCamera();

    /// As the base, limited to CAMERA_ORTHO_MAX_ZOOM.
    void Zoom(float factor) override;
    /// As the base, limited to CAMERA_ORTHO_MAX_ZOOM.
    void Zoom(float x, float y) override;
    /// Records the drag's start.
    void MouseGrab(unsigned x, unsigned y) override;
    /// Shifts panX / panY by the drag since the last call.
    void Pan(unsigned x, unsigned y) override;
    /// Does nothing: the sides are fixed.
    void Rotate(float x, float y) override;
    /// "Zoom amount is: ...".
    void Print(char* buffer) override;
};

/// Placed by the host through its fields; ignores the mouse and prints nothing.
class ZELVANS_API CZelvansAutoTrackballCamera final : public CZelvansCamera {
public:
    float horizontalAngle;  ///< degrees, for the host's own use
    float verticalAngle;    ///< degrees, for the host's own use
    float distance;         ///< world units, for the host's own use
    Vector eye;             ///< where the camera stands, world space
    Vector center;          ///< the point it looks at
    Vector up;              ///< its up direction

    /// Eye (0, 0, 1), centre the origin, up +Y, kind CAMERA_AUTO_TRACKBALL.
    CZelvansAutoTrackballCamera();

    /// Does nothing.
    void MouseGrab(unsigned x, unsigned y) override;
    /// Does nothing.
    void Pan(unsigned x, unsigned y) override;
    /// Does nothing.
    void Rotate(float x, float y) override;
    /// Writes nothing.
    void Print(char* buffer) override;
};

#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
