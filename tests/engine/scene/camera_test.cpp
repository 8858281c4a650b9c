/*
 * Checks the camera kinds (free, trackball, auto trackball, ortho and the plain perspective
 * camera). The tests cover zoom bounds, how mouse grab, rotate and pan update the stored cursor
 * and angles, the per-kind defaults, and the fixed-size Print text. Free camera movement runs
 * through ComputeLookAt against a fake platform that supplies keys and the cursor. The last tests
 * cover the world's camera table, which holds four cameras and closes gaps when one is removed.
 */
#include <zelvans/camera.h>
#include <zelvans/world.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fake_platform.h"

namespace {

using zelvans::testing::ScopedFakePlatform;

TEST(CameraZoom, LimitsAndOrthoUpperBound) {
    CZelvansTrackballCamera trackball;
    // One step of 1.0 takes the trackball to 2.0; a step of -1.0 from there lands on
    // CAMERA_MIN_ZOOM.
    trackball.Zoom(1.0f);
    EXPECT_FLOAT_EQ(trackball.zoom, 2.0f);
    trackball.Zoom(-1.0f);
    EXPECT_FLOAT_EQ(trackball.zoom, CAMERA_MIN_ZOOM);

    // The ortho camera starts at zoom 1.0, as its Print text shows, so a step of 1.0 would reach
    // 2.0 and is held at the 1.8 upper bound.
    CZelvansOrthoCamera ortho;
    ortho.Zoom(1.0f);
    EXPECT_FLOAT_EQ(ortho.zoom, 1.8f);
    ortho.MouseGrab(0, 100);
    ortho.Zoom(0.0f, 200.0f);  // would add 0.5, held at the upper bound
    EXPECT_FLOAT_EQ(ortho.zoom, 1.8f);
}

TEST(CameraZoom, DragAddsRelativeMotionAndRecordsY) {
    CZelvansFreeCamera camera;
    // After a grab at y 100, a drag to y 200 adds (200 - 100) / 200 = 0.5 to the default 1.0,
    // giving 1.5. The x argument of Zoom is ignored, since mouseX keeps the grab value 7.
    camera.MouseGrab(7, 100);
    camera.Zoom(123.0f, 200.0f);
    EXPECT_FLOAT_EQ(camera.zoom, 1.5f);
    EXPECT_EQ(camera.mouseY, 200u);
    EXPECT_EQ(camera.mouseX, 7u);
    // y = 0 divides by zero; the lower bound catches the NaN or infinity.
    camera.Zoom(0.0f, 0.0f);
    // Even the failed zoom records the new y, so mouseY becomes 0.
    EXPECT_FLOAT_EQ(camera.zoom, CAMERA_MIN_ZOOM);
    EXPECT_EQ(camera.mouseY, 0u);
}

TEST(CameraMouse, TrackballRotateAndPan) {
    CZelvansTrackballCamera camera;
    camera.MouseGrab(100, 100);
    // Moving from (100, 100) to (90, 110) turns each angle by 5. That is half a unit per pixel,
    // with the horizontal angle rising as x falls.
    camera.Rotate(90.0f, 110.0f);
    EXPECT_FLOAT_EQ(camera.horizontalAngle, 5.0f);
    EXPECT_FLOAT_EQ(camera.verticalAngle, 5.0f);
    EXPECT_EQ(camera.mouseX, 90u);
    EXPECT_EQ(camera.mouseY, 110u);

    // Mouse coordinates are unsigned, so the differences must be taken signed. With zoom 2.0, the
    // move from (90, 110) to (80, 115) gives -10 * 2 = -20 and +5 * 2 = 10.
    camera.zoom = 2.0f;
    camera.Pan(80, 115);  // signed differences -10, +5
    EXPECT_FLOAT_EQ(camera.panX, -20.0f);
    EXPECT_FLOAT_EQ(camera.panY, 10.0f);
    EXPECT_EQ(camera.mouseX, 80u);
    EXPECT_EQ(camera.mouseY, 115u);
}

TEST(CameraMouse, FreePanNeedsBothCoordinatesAndKeepsTheGrabPoint) {
    CZelvansFreeCamera camera;
    camera.MouseGrab(100, 100);
    // These two moves each leave one coordinate at the grab point, and the deltas stay 0, so the
    // free camera pans only when both coordinates change.
    camera.Pan(110, 100);
    camera.Pan(100, 90);
    EXPECT_EQ(camera.mouseDeltaX, 0);
    EXPECT_EQ(camera.mouseDeltaY, 0);
    // Deltas are measured from the grab point (100, 100), which stays put: 90 - 100 = -10 and 120
    // - 100 = 20.
    camera.Pan(90, 120);
    EXPECT_EQ(camera.mouseDeltaX, -10);
    EXPECT_EQ(camera.mouseDeltaY, 20);
    EXPECT_EQ(camera.mouseX, 100u);
    EXPECT_EQ(camera.mouseY, 100u);
}

TEST(CameraMouse, AutoTrackballIgnoresTheMouseAndPrintsNothing) {
    // Every mouse call on the auto trackball is a no-op. Print writes nothing either, which the
    // 'x' fill below detects.
    CZelvansAutoTrackballCamera camera;
    camera.MouseGrab(10, 20);
    camera.Pan(30, 40);
    camera.Rotate(50.0f, 60.0f);
    EXPECT_EQ(camera.mouseX, 0u);
    EXPECT_EQ(camera.mouseY, 0u);
    EXPECT_FLOAT_EQ(camera.panX, 0.0f);
    EXPECT_FLOAT_EQ(camera.horizontalAngle, 0.0f);
    char buffer[CAMERA_PRINT_SIZE];
    std::memset(buffer, 'x', sizeof buffer);
    camera.Print(buffer);
    for (char c : buffer) ASSERT_EQ(c, 'x');
}

TEST(CameraDefaults, PerKind) {
    CZelvansFreeCamera free;
    EXPECT_EQ(free.kind, CAMERA_FREE);
    ASSERT_NE(free.position, nullptr);
    EXPECT_FLOAT_EQ(free.position->location.z, 50.0f);
    EXPECT_FLOAT_EQ(free.position->orientation.z, -1.0f);
    EXPECT_FLOAT_EQ(free.position->up.y, 1.0f);
    EXPECT_FLOAT_EQ(free.zoom, 1.0f);

    CZelvansTrackballCamera trackball;
    EXPECT_EQ(trackball.kind, CAMERA_TRACKBALL);
    EXPECT_EQ(trackball.position, nullptr);
    EXPECT_FLOAT_EQ(trackball.distance, 50.0f);

    CZelvansAutoTrackballCamera autoTrackball;
    EXPECT_EQ(autoTrackball.kind, CAMERA_AUTO_TRACKBALL);
    EXPECT_FLOAT_EQ(autoTrackball.eye.z, 1.0f);
    EXPECT_FLOAT_EQ(autoTrackball.up.y, 1.0f);

    // The plain camera takes field of view, width, height, near and far. Its view looks along +x
    // with +z up, unlike the free camera's -z with +y up.
    CZelvansCamera perspective(45.0f, 640.0f, 480.0f, 1.0f, 1000.0f);
    ASSERT_NE(perspective.position, nullptr);
    EXPECT_FLOAT_EQ(perspective.position->orientation.x, 1.0f);
    EXPECT_FLOAT_EQ(perspective.position->up.z, 1.0f);
    EXPECT_FLOAT_EQ(perspective.fieldOfView, 45.0f);
    EXPECT_FLOAT_EQ(perspective.zFar, 1000.0f);

    // Copies own their own position.
    CZelvansFreeCamera copy(free);
    // The copy gets its own position object holding the same values, so changing one camera does
    // not move the other.
    ASSERT_NE(copy.position, nullptr);
    EXPECT_NE(copy.position, free.position);
    EXPECT_FLOAT_EQ(copy.position->location.z, 50.0f);
}

TEST(CameraPrint, TextsAndZeroFill) {
    // Filling the buffer with 'x' first shows that Print writes the text and then zero bytes
    // through the last byte of the buffer.
    char buffer[CAMERA_PRINT_SIZE];
    std::memset(buffer, 'x', sizeof buffer);
    CZelvansOrthoCamera ortho;
    ortho.Print(buffer);
    EXPECT_STREQ(buffer, "Zoom amount is: 1.000000");
    for (std::size_t i = std::strlen(buffer); i < sizeof buffer; ++i) ASSERT_EQ(buffer[i], '\0');

    CZelvansTrackballCamera trackball;
    trackball.horizontalAngle = 5.0f;
    trackball.Print(buffer);
    EXPECT_STREQ(buffer, "Horizontal Angel: 5.000000 Vertical Angel: 0.000000");

    CZelvansFreeCamera free;
    free.Print(buffer);
    EXPECT_STREQ(buffer,
                 "Location (0.000000, 0.000000, 50.000000) Orientation (0.000000, 0.000000, -1.000000) "
                 "Up (0.000000, 1.000000, 0.000000)");
    // A longer text is cut at 127 characters.
    free.position->location.SetValue(1e30f, 1e30f, 1e30f, 0.0f);
    // Each 1e30 printed with six decimals is far longer than the buffer, so the text is cut to 127
    // characters with the terminator at index 127.
    free.Print(buffer);
    EXPECT_EQ(std::strlen(buffer), 127u);
    EXPECT_EQ(buffer[127], '\0');
}

TEST(FreeCamera, MovesOneUnitPerFrameWithWHeld) {
    // The cursor sits exactly on the grab point, so the mouse adds no turn and only the W key
    // acts.
    ScopedFakePlatform platform;
    CZelvansFreeCamera camera;
    camera.MouseGrab(300, 200);
    platform->cursorX = 300;
    platform->cursorY = 200;
    platform->SetKey('W', true);
    float look[9];
    for (int frame = 0; frame < 3; ++frame) {
        camera.ComputeLookAt(look);
        // The frame shows the camera before this call's motion.
        EXPECT_FLOAT_EQ(look[2], 50.0f - static_cast<float>(frame));
        // look holds eye, target and up in three triples. The target z is the eye z plus the
        // orientation z of -1, so frame 0 gives 50 and 49.
        EXPECT_FLOAT_EQ(look[5], 49.0f - static_cast<float>(frame));
        EXPECT_FLOAT_EQ(look[7], 1.0f);
        EXPECT_NEAR(camera.position->location.z, 49.0f - static_cast<float>(frame), 1e-5);
        EXPECT_NEAR(camera.position->location.x, 0.0f, 1e-6);
    }
    // moveForward is cleared after each call, so a held key moves one unit per call, not an
    // accumulating amount.
    EXPECT_EQ(camera.moveForward, 0.0f);

    // S cancels W; D alone moves sideways along orientation x up = +x.
    platform->SetKey('S', true);
    // With W and S both held, forward motion cancels and z stays at 47, while D adds one unit
    // along +x.
    platform->SetKey('D', true);
    camera.ComputeLookAt(look);
    EXPECT_NEAR(camera.position->location.z, 47.0f, 1e-5);
    EXPECT_NEAR(camera.position->location.x, 1.0f, 1e-5);
}

TEST(FreeCamera, MouseTurnsAndTheCursorReturnsToTheGrabPoint) {
    ScopedFakePlatform platform;
    CZelvansFreeCamera camera;
    camera.MouseGrab(300, 200);
    platform->cursorX = 340;
    platform->cursorY = 200;
    float look[9];
    // ComputeLookAt warps the cursor back to the grab point after reading the 40-pixel offset, so
    // the next frame starts with no motion.
    camera.ComputeLookAt(look);
    EXPECT_EQ(platform->cursorX, 300);
    EXPECT_EQ(platform->cursorY, 200);
    EXPECT_EQ(camera.mouseDeltaX, 0);  // Reset after use
    EXPECT_FLOAT_EQ(look[5], 49.0f);   // this frame still shows the old view
    // 40 pixels of 0.0005 radians turn the view off the -z axis.
    const Vector& o = camera.position->orientation;
    // The turn changes the direction but keeps the orientation at unit length.
    EXPECT_GT(std::abs(o.x), 0.01f);
    EXPECT_NEAR(o.x * o.x + o.y * o.y + o.z * o.z, 1.0f, 1e-4);
}

TEST(WorldCameras, AddRemoveAndCapacity) {
    CZelvansWorld world;
    // Kinds 0 to 3 each build one camera, and the table is filled in the order the cameras are
    // added.
    CZelvansCamera* made[4] = {};
    for (unsigned kind = 0; kind < 4; ++kind) {
        ASSERT_EQ(world.AddCamera(kind, &made[kind]), ZELVANS_OK);
        ASSERT_NE(made[kind], nullptr);
        EXPECT_EQ(made[kind]->kind, kind);
        EXPECT_EQ(world.cameras[kind], made[kind]);
    }
    // The table holds four cameras. A fifth fails without writing the out pointer or changing the
    // count.
    CZelvansCamera* fifth = nullptr;
    EXPECT_EQ(world.AddCamera(0, &fifth), ZELVANS_FAIL);
    EXPECT_EQ(fifth, nullptr);
    EXPECT_EQ(world.numCameras, 4u);

    // Removal shifts later cameras down one slot and clears the slot that was last.
    EXPECT_EQ(world.RemoveCamera(made[1]), ZELVANS_OK);
    EXPECT_EQ(world.numCameras, 3u);
    EXPECT_EQ(world.cameras[0], made[0]);
    EXPECT_EQ(world.cameras[1], made[2]);
    EXPECT_EQ(world.cameras[2], made[3]);
    EXPECT_EQ(world.cameras[3], nullptr);
    // A pointer no longer in the table and a null pointer both fail and leave the count alone.
    EXPECT_EQ(world.RemoveCamera(made[1]), ZELVANS_FAIL);  // already gone
    EXPECT_EQ(world.RemoveCamera(nullptr), ZELVANS_FAIL);
    EXPECT_EQ(world.numCameras, 3u);
}

TEST(WorldCameras, RemovingTheSecondOfThree) {
    CZelvansWorld world;
    CZelvansCamera* c[3] = {};
    for (auto& camera : c) ASSERT_EQ(world.AddCamera(CAMERA_TRACKBALL, &camera), ZELVANS_OK);
    ASSERT_EQ(world.RemoveCamera(c[1]), ZELVANS_OK);
    EXPECT_EQ(world.cameras[0], c[0]);
    EXPECT_EQ(world.cameras[1], c[2]);
    EXPECT_EQ(world.cameras[2], nullptr);
    EXPECT_EQ(world.numCameras, 2u);
}

TEST(WorldCameras, UnknownKindCreatesNothingAndFails) {
    CZelvansWorld world;
    // The sentinel shows that kind 4, which is unknown, leaves the out pointer unwritten.
    CZelvansCamera* camera = reinterpret_cast<CZelvansCamera*>(0x1);
    EXPECT_EQ(world.AddCamera(4, &camera), ZELVANS_FAIL);
    EXPECT_EQ(camera, reinterpret_cast<CZelvansCamera*>(0x1));
    EXPECT_EQ(world.numCameras, 0u);
    EXPECT_EQ(world.cameras[0], nullptr);
    // A null out pointer is accepted for a valid kind; the camera is still added.
    EXPECT_EQ(world.AddCamera(CAMERA_ORTHO, nullptr), ZELVANS_OK);
    EXPECT_EQ(world.numCameras, 1u);
}

}  // namespace
