/*
 * Cameras that turn mouse and keyboard input into view parameters. The base class keeps the
 * recorded mouse point, the pan, the zoom, the perspective settings and an owned heap Position;
 * each subclass sets its kind and overrides the input handlers. Input follows one pattern:
 * MouseGrab records a point, then Pan, Rotate and Zoom work from the difference between a new
 * point and the recorded one. The free camera reads keys and the cursor through
 * platform::Current() in ComputeLookAt, applies the motion it gathered and clears it. Print fills
 * a caller buffer of CAMERA_PRINT_SIZE bytes.
 */
#include <zelvans/camera.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include <zelvans/platform.h>

namespace {

// Virtual-key codes of the free camera's movement keys.
constexpr std::uint8_t kKeyW = 0x57;
constexpr std::uint8_t kKeyS = 0x53;
constexpr std::uint8_t kKeyD = 0x44;
constexpr std::uint8_t kKeyA = 0x41;
// Radians of turn per pixel of mouse motion.
constexpr float kMouseTurn = 0.0005f;

// The lower limit also catches NaN (a drag zoom at y = 0 divides by zero).
float ClampZoom(float zoom, float upper) {
    // Written as a negated test so that NaN, which fails every comparison, is also raised to the
    // minimum.
    if (!(zoom >= CAMERA_MIN_ZOOM)) zoom = CAMERA_MIN_ZOOM;
    if (zoom > upper) zoom = upper;
    return zoom;
}

// Truncates a mouse coordinate to the recorded unsigned integer; values no
// integer can hold (NaN, infinities) record 0 rather than overflow.
std::uint32_t MouseCoordinate(float v) {
    // The negated range test also rejects NaN. In-range values pass through int64 and wrap: -1.5
    // becomes -1, then 4294967295.
    if (!(v > -4294967296.0f && v < 4294967296.0f)) return 0;
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(v));
}

bool KeyDown(const std::uint8_t* keys, std::uint8_t key) {
    // The key counts as down when the high bit of its state byte is set.
    return (keys[key] & 0x80) != 0;
}

// Zeroes the whole buffer, then formats into it, truncated to 127 characters.
void PrintInto(char* buffer, const char* text) {
    // The buffer must hold CAMERA_PRINT_SIZE bytes; the zeroing makes sure the copied text is
    // always terminated.
    std::memset(buffer, 0, CAMERA_PRINT_SIZE);
    const std::size_t length = std::strlen(text);
    std::memcpy(buffer, text, length < CAMERA_PRINT_SIZE - 1 ? length : CAMERA_PRINT_SIZE - 1);
}

}  // namespace

// A default base camera has no Position and no kind; only the derived constructors and the
// perspective constructor allocate one.
CZelvansCamera::CZelvansCamera()
    : mouseX(0),
      mouseY(0),
      panX(0.0f),
      panY(0.0f),
      zoom(1.0f),
      panScale(1.0f),
      width(0.0f),
      height(0.0f),
      zNear(0.0f),
      zFar(0.0f),
      fieldOfView(0.0f),
      kind(CAMERA_NO_KIND),
      position(nullptr) {}

CZelvansCamera::CZelvansCamera(float fov, float w, float h, float nearZ, float farZ) : CZelvansCamera() {
    SetPerspective(fov, w, h, nearZ, farZ);
    // The nothrow new leaves position null if allocation fails, which is why every use in this
    // file checks it first.
    position = new (std::nothrow) Position(Vector(0.0f, 0.0f, 0.0f, 0.0f), Vector(1.0f, 0.0f, 0.0f, 0.0f),
                                           Vector(0.0f, 0.0f, 1.0f, 0.0f));
}

// Deep copy: each camera owns its own Position, and the destructor deletes it.
CZelvansCamera::CZelvansCamera(const CZelvansCamera& other)
    : mouseX(other.mouseX),
      mouseY(other.mouseY),
      panX(other.panX),
      panY(other.panY),
      zoom(other.zoom),
      panScale(other.panScale),
      width(other.width),
      height(other.height),
      zNear(other.zNear),
      zFar(other.zFar),
      fieldOfView(other.fieldOfView),
      kind(other.kind),
      position(other.position ? new (std::nothrow) Position(*other.position) : nullptr) {}

CZelvansCamera& CZelvansCamera::operator=(const CZelvansCamera& other) {
    if (this == &other) return *this;
    // The copy is made before the old Position is deleted; if allocation fails, position ends up
    // null rather than left dangling.
    Position* copy = other.position ? new (std::nothrow) Position(*other.position) : nullptr;
    delete position;
    position = copy;
    mouseX = other.mouseX;
    mouseY = other.mouseY;
    panX = other.panX;
    panY = other.panY;
    zoom = other.zoom;
    panScale = other.panScale;
    width = other.width;
    height = other.height;
    zNear = other.zNear;
    zFar = other.zFar;
    fieldOfView = other.fieldOfView;
    kind = other.kind;
    return *this;
}

CZelvansCamera::~CZelvansCamera() {
    delete position;
    position = nullptr;
}

// Stores the values only; nothing here checks them.
void CZelvansCamera::SetPerspective(float fov, float w, float h, float nearZ, float farZ) {
    fieldOfView = fov;
    width = w;
    height = h;
    zNear = nearZ;
    zFar = farZ;
}

void CZelvansCamera::Zoom(float factor) {
    // Example: factor 0.5 with zoom 2 gives 3, and factor -1 gives 0, which is raised to the
    // minimum. The INFINITY upper bound leaves only the lower limit in force.
    zoom = ClampZoom((factor + 1.0f) * zoom, INFINITY);
}

void CZelvansCamera::Zoom(float, float y) {
    // The recorded point is an unsigned integer; the difference is signed.
    zoom = ClampZoom(zoom + (y - static_cast<float>(mouseY)) / y, INFINITY);
    mouseY = MouseCoordinate(y);
}

// The base camera ignores grab, pan, rotate and print; each subclass supplies its own.
void CZelvansCamera::MouseGrab(unsigned, unsigned) {}
void CZelvansCamera::Pan(unsigned, unsigned) {}
void CZelvansCamera::Rotate(float, float) {}
void CZelvansCamera::Print(char*) {}

// Free camera.

CZelvansFreeCamera::CZelvansFreeCamera()
    : mouseDeltaX(0), mouseDeltaY(0), moveForward(0.0f), moveSideways(0.0f) {
    // Replaces the Position the base default constructor left null.
    kind = CAMERA_FREE;
    position = new (std::nothrow) Position(Vector(0.0f, 0.0f, 50.0f, 0.0f), Vector(0.0f, 0.0f, -1.0f, 0.0f),
                                           Vector(0.0f, 1.0f, 0.0f, 0.0f));
}

void CZelvansFreeCamera::MouseGrab(unsigned x, unsigned y) {
    mouseX = x;
    mouseY = y;
}

void CZelvansFreeCamera::Pan(unsigned x, unsigned y) {
    // The grab point stays put: ComputeLookAt returns the cursor to it.
    if (x == mouseX || y == mouseY) return;
    // The unsigned difference, cast to int32, comes out signed: x 90 against a recorded 100 gives
    // -10. The differences add up until ComputeLookAt runs.
    mouseDeltaX += static_cast<std::int32_t>(x - mouseX);
    mouseDeltaY += static_cast<std::int32_t>(y - mouseY);
}

void CZelvansFreeCamera::Rotate(float, float) {}

void CZelvansFreeCamera::Print(char* buffer) {
    if (!buffer) return;
    char text[512];
    // With no Position, the output shows a default-constructed one.
    const Position p = position ? *position : Position();
    std::snprintf(text, sizeof text,
                  "Location (%8f, %8f, %8f) Orientation (%8f, %8f, %8f) Up (%8f, %8f, %8f)",
                  static_cast<double>(p.location.x), static_cast<double>(p.location.y),
                  static_cast<double>(p.location.z), static_cast<double>(p.orientation.x),
                  static_cast<double>(p.orientation.y), static_cast<double>(p.orientation.z),
                  static_cast<double>(p.up.x), static_cast<double>(p.up.y), static_cast<double>(p.up.z));
    PrintInto(buffer, text);
}

void CZelvansFreeCamera::ComputeLookAt(float* out) {
    if (!position) return;
    const Vector location = position->location;
    const Vector orientation = position->orientation;
    const Vector up = position->up;
    // side and the other vectors are captured before any motion, so this call moves along the old
    // axes.
    const Vector side = orientation.Cross(up);

    zelvans::platform::Platform& platform = zelvans::platform::Current();
    std::uint8_t keys[256] = {};
    // keys starts zeroed, so a platform that writes nothing reads as every key up.
    platform.KeyboardState(keys);
    // Each call adds one unit while W (or D) is held, and pressing both opposite keys cancels out.
    moveForward += static_cast<float>(KeyDown(keys, kKeyW)) - static_cast<float>(KeyDown(keys, kKeyS));
    moveSideways += static_cast<float>(KeyDown(keys, kKeyD)) - static_cast<float>(KeyDown(keys, kKeyA));

    int cursorX = 0;
    int cursorY = 0;
    platform.CursorPosition(&cursorX, &cursorY);
    // The delta is measured from the recorded grab point and replaces whatever Pan added; unsigned
    // wrap gives the sign, as in Pan.
    mouseDeltaX = static_cast<std::int32_t>(static_cast<std::uint32_t>(cursorX) - mouseX);
    mouseDeltaY = static_cast<std::int32_t>(static_cast<std::uint32_t>(cursorY) - mouseY);
    // Moving the cursor back to the grab point makes the next call measure only the motion since
    // this one.
    platform.SetCursorPosition(static_cast<int>(mouseX), static_cast<int>(mouseY));

    // 0.0005 rad per pixel: a 100-pixel vertical move pitches by 0.05 rad, and horizontal motion
    // turns the camera the same way.
    position->ChangePitch(static_cast<float>(mouseDeltaY) * kMouseTurn);
    position->RotateByAngles(static_cast<float>(mouseDeltaX) * kMouseTurn, 0.0f);
    position->Translate(orientation, moveForward);
    position->Translate(side, moveSideways);
    // Clears the gathered motion so each input is applied exactly once.
    Reset();

    // The frame shows the camera as it stood before this call's motion.
    if (!out) return;
    // out must hold 9 floats: the eye, a target one orientation step ahead of it, and the up
    // vector.
    out[0] = location.x;
    out[1] = location.y;
    out[2] = location.z;
    out[3] = location.x + orientation.x;
    out[4] = location.y + orientation.y;
    out[5] = location.z + orientation.z;
    out[6] = up.x;
    out[7] = up.y;
    out[8] = up.z;
}

void CZelvansFreeCamera::Reset() {
    mouseDeltaX = 0;
    mouseDeltaY = 0;
    moveForward = 0.0f;
    moveSideways = 0.0f;
}

// Trackball camera.

CZelvansTrackballCamera::CZelvansTrackballCamera()
    : horizontalAngle(0.0f), verticalAngle(0.0f), distance(50.0f), distanceScale(1.0f) {
    // Starts 50 units out with both angles at zero; there is no Position, because the default base
    // constructor is used.
    kind = CAMERA_TRACKBALL;
}

void CZelvansTrackballCamera::MouseGrab(unsigned x, unsigned y) {
    mouseX = x;
    mouseY = y;
}

namespace {

// Pan of the trackball and orthographic cameras: signed pixel differences
// scaled by the zoom.
void PanWithZoom(CZelvansCamera& camera, unsigned x, unsigned y) {
    // The subtraction is done in int64, so a smaller x gives a negative step instead of wrapping:
    // x 90 against a recorded 100 is -10, or -20 at zoom 2.
    const float dx =
        static_cast<float>(static_cast<std::int64_t>(x) - static_cast<std::int64_t>(camera.mouseX));
    const float dy =
        static_cast<float>(static_cast<std::int64_t>(y) - static_cast<std::int64_t>(camera.mouseY));
    camera.panX += dx * camera.zoom;
    camera.panY += dy * camera.zoom;
    // Recording the new point makes each Pan call add only the step since the previous call.
    camera.mouseX = x;
    camera.mouseY = y;
}

}  // namespace

void CZelvansTrackballCamera::Pan(unsigned x, unsigned y) {
    PanWithZoom(*this, x, y);
}

void CZelvansTrackballCamera::Rotate(float x, float y) {
    // Half a unit per pixel. Moving down raises verticalAngle (100 to 110 adds 5), and moving
    // right lowers horizontalAngle.
    verticalAngle += (y - static_cast<float>(mouseY)) * 0.5f;
    horizontalAngle += (static_cast<float>(mouseX) - x) * 0.5f;
    // Non-finite or out-of-range coordinates are recorded as 0, by way of MouseCoordinate.
    mouseY = MouseCoordinate(y);
    mouseX = MouseCoordinate(x);
}

void CZelvansTrackballCamera::Print(char* buffer) {
    if (!buffer) return;
    char text[256];
    std::snprintf(text, sizeof text, "Horizontal Angel: %8f Vertical Angel: %8f",
                  static_cast<double>(horizontalAngle), static_cast<double>(verticalAngle));
    PrintInto(buffer, text);
}

// Orthographic camera.

CZelvansOrthoCamera::CZelvansOrthoCamera() {
    kind = CAMERA_ORTHO;
}

void CZelvansOrthoCamera::Zoom(float factor) {
    // The base zoom has only a lower bound; the orthographic camera also caps the result at
    // CAMERA_ORTHO_MAX_ZOOM.
    CZelvansCamera::Zoom(factor);
    zoom = ClampZoom(zoom, CAMERA_ORTHO_MAX_ZOOM);
}

void CZelvansOrthoCamera::Zoom(float x, float y) {
    CZelvansCamera::Zoom(x, y);
    zoom = ClampZoom(zoom, CAMERA_ORTHO_MAX_ZOOM);
}

void CZelvansOrthoCamera::MouseGrab(unsigned x, unsigned y) {
    mouseX = x;
    mouseY = y;
}

void CZelvansOrthoCamera::Pan(unsigned x, unsigned y) {
    PanWithZoom(*this, x, y);
}

void CZelvansOrthoCamera::Rotate(float, float) {}

void CZelvansOrthoCamera::Print(char* buffer) {
    if (!buffer) return;
    char text[128];
    std::snprintf(text, sizeof text, "Zoom amount is: %8f", static_cast<double>(zoom));
    PrintInto(buffer, text);
}

// Auto-trackball camera.

CZelvansAutoTrackballCamera::CZelvansAutoTrackballCamera()
    : horizontalAngle(0.0f),
      verticalAngle(0.0f),
      distance(50.0f),
      eye(0.0f, 0.0f, 1.0f, 0.0f),
      center(0.0f, 0.0f, 0.0f, 0.0f),
      up(0.0f, 1.0f, 0.0f, 0.0f) {
    kind = CAMERA_AUTO_TRACKBALL;
}

// The auto-trackball camera ignores all grab, pan, rotate and print calls.
void CZelvansAutoTrackballCamera::MouseGrab(unsigned, unsigned) {}
void CZelvansAutoTrackballCamera::Pan(unsigned, unsigned) {}
void CZelvansAutoTrackballCamera::Rotate(float, float) {}
void CZelvansAutoTrackballCamera::Print(char*) {}
