// Editor aids: grid, axes, skeletons and oriented bounding boxes.
#include <cmath>
#include <set>

#include <GL/glu.h>

#include <zelvans/joint.h>
#include <zelvans/obb.h>

#include "renderer_fixture.h"

namespace zelvaner::testing {
namespace {

// World z of the grid lines that run along x, recovered from the window.
std::set<long> RowsAlongX(const std::vector<FeedbackPrimitive>& lines) {
    GLdouble model[16], projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    std::set<long> rows;
    for (const auto& p : lines) {
        if (p.token != GL_LINE_TOKEN && p.token != GL_LINE_RESET_TOKEN) continue;
        GLdouble a[3], b[3];
        gluUnProject(p.vertices[0].x, p.vertices[0].y, p.vertices[0].z, model, projection, viewport, &a[0],
                     &a[1], &a[2]);
        gluUnProject(p.vertices[1].x, p.vertices[1].y, p.vertices[1].z, model, projection, viewport, &b[0],
                     &b[1], &b[2]);
        if (std::fabs(a[2] - b[2]) < 0.01 && std::fabs(a[0] - b[0]) > 1.0) rows.insert(std::lround(a[2]));
    }
    return rows;
}

class Grid : public RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        if (HasFatalFailure()) return;
        camera_ = static_cast<CZelvansTrackballCamera*>(AddCamera(CAMERA_TRACKBALL));
        // Seen from straight above and far enough for the whole grid to fit;
        // the spacing follows distance x zoom, not the distance scale.
        camera_->verticalAngle = 90.0f;
        camera_->distanceScale = 40.0f;
        camera_->zFar = 10000.0f;
        ASSERT_EQ(plugin_->Resize(camera_, 0, 1), 0u);
    }
    std::vector<FeedbackPrimitive> Draw(float distance) {
        camera_->distance = distance;
        return Record([&] { plugin_->Render(camera_, 0, RF_GRID); });
    }
    CZelvansTrackballCamera* camera_ = nullptr;
};

TEST_F(Grid, TrackballAtDistanceFiftyGetsElevenLinesEachWayThirtyApart) {
    const auto lines = Draw(50.0f);
    EXPECT_EQ(CountLines(lines), 22u);
    std::set<long> expected;
    for (int i = -5; i <= 5; ++i) expected.insert(30L * i);
    EXPECT_EQ(RowsAlongX(lines), expected);
    for (const auto& p : lines) {
        EXPECT_NEAR(p.vertices[0].r, 0.375f, 1e-3f);
        EXPECT_NEAR(p.vertices[0].b, 0.375f, 1e-3f);
    }
}

TEST_F(Grid, SmallerSpacingIsKeptFromTheLastGridOnlyBelowTheTensUnit) {
    struct Step {
        float distance;
        std::size_t lines;  // 2 (2N + 1)
        long spacing;
    };
    const Step steps[] = {
        {50.0f, 22, 30},  // u 10, N 5, s 30
        {60.0f, 26, 20},  // u 10: the smaller spacing replaces the kept one
        {40.0f, 22, 28},  // u 1, N 5, s 28 above the kept 20
        {43.0f, 34, 28},  // u 1, N 8, s 17 below the kept 28: kept
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.distance);
        const auto lines = Draw(step.distance);
        EXPECT_EQ(CountLines(lines), step.lines);
        const std::set<long> rows = RowsAlongX(lines);
        ASSERT_GE(rows.size(), 2u);
        EXPECT_EQ(*std::next(rows.begin()) - *rows.begin(), step.spacing);
    }
}

TEST_F(RendererTest, OrthographicGridIsChosenByZoom) {
    CZelvansCamera* camera = AddCamera(CAMERA_ORTHO);
    // A large world widens the view so that no grid line is clipped.
    world_->bounds = Box(Vector(-20000, -20000, -20000, 0), Vector(20000, 20000, 20000, 0));
    ASSERT_EQ(plugin_->Resize(camera, 0, 1), 0u);
    const struct {
        float zoom;
        int lines;
    } cases[] = {{0.25f, 160}, {0.5f, 80}, {0.75f, 80}, {1.0f, 40}, {1.5f, 20}};
    for (const auto& c : cases) {
        camera->zoom = c.zoom;
        const auto lines = Record([&] { plugin_->Render(camera, 2, RF_GRID); });
        EXPECT_EQ(CountLines(lines), static_cast<std::size_t>(3 * (2 * c.lines + 1))) << "zoom " << c.zoom;
    }
}

TEST_F(RendererTest, AxesAreThreeColouredLinesOfLengthTen) {
    CZelvansCamera* camera = AddCamera(CAMERA_ORTHO);
    ASSERT_EQ(plugin_->Resize(camera, 0, 1), 0u);
    const auto lines = Record([&] { plugin_->Render(camera, 2, RF_AXES); });
    ASSERT_EQ(CountLines(lines), 3u);
    // Front view: the x axis ends 10 units right of the centre.
    EXPECT_NEAR(lines[0].vertices[1].x - lines[0].vertices[0].x, 10.0f / 70.175f * 400.0f, 0.5f);
    EXPECT_FLOAT_EQ(lines[0].vertices[0].b, 0.0f);  // yellow
    EXPECT_FLOAT_EQ(lines[1].vertices[0].r, 0.0f);  // cyan
    EXPECT_FLOAT_EQ(lines[2].vertices[0].g, 0.0f);  // magenta
    GLfloat width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 2.0f);
}

CZelvansJoint* AddJoint(CZelvansModelAnimated& model, const char* name, unsigned parent, float x, float y) {
    CZelvansJoint* joint = nullptr;
    EXPECT_EQ(model.AddNewJoint(&joint, parent), 0u);
    std::snprintf(joint->name, sizeof joint->name, "%s", name);
    joint->translation[0].initial = x;
    joint->translation[1].initial = y;
    return joint;
}

TEST_F(RendererTest, SkeletonDrawsBonesAndMarkersButNoMarkerForLowerCaseDummies) {
    CZelvansModelAnimated* model = AddAnimatedModel(*world_, QuadMesh(-1, -1, 1, 1, -50));
    AddJoint(*model, "Hips", NO_INDEX, 0, 0);
    AddJoint(*model, "Dummy", 0, 0, 10)->highlighted = 1;
    AddJoint(*model, "dummyHand", 1, 10, 0);
    model->InitJoints(0);
    CZelvansCamera* camera = AddCamera(CAMERA_ORTHO);
    ASSERT_EQ(plugin_->Resize(camera, 0, 1), 0u);
    const auto lines = Record([&] { plugin_->Render(camera, 2, RF_SKELETON); });
    // Two markers of three 15-point loops each, and two bones.
    EXPECT_EQ(CountLines(lines), 2u * 45u + 2u);
    std::size_t green = 0, blue = 0;
    for (const auto& p : lines) {
        if (p.vertices[0].g > 0.99f && p.vertices[0].b < 0.01f) ++green;
        if (p.vertices[0].b > 0.99f && p.vertices[0].g < 0.01f) ++blue;
    }
    EXPECT_EQ(green, 46u);  // the highlighted joint's bone and marker
    EXPECT_EQ(blue, 46u);
    // The bone of the hand runs from (0, 10) to (10, 10) in the world.
    bool found = false;
    for (const auto& p : lines) {
        if (p.token != GL_LINE_RESET_TOKEN && p.token != GL_LINE_TOKEN) continue;
        const float dx = p.vertices[1].x - p.vertices[0].x;
        const float dy = p.vertices[1].y - p.vertices[0].y;
        if (std::fabs(dx - 10.0f / 70.175f * 400.0f) < 0.5f && std::fabs(dy) < 0.5f) found = true;
    }
    EXPECT_TRUE(found);
}

TEST_F(RendererTest, HitBoxesShowRedOnceThenGreen) {
    CZelvansModelAnimated* model = AddAnimatedModel(*world_, QuadMesh(30, 30, 32, 32, -50));
    ASSERT_EQ(model->AddOBB(0, 1, 20.0f, 20.0f, 20.0f, false), 0u);
    ASSERT_EQ(model->AddOBB(0, 2, 4.0f, 4.0f, 4.0f, false), 0u);
    ASSERT_EQ(model->RemoveOBB(0, 1), 0u);                           // a gap in slot 0
    ASSERT_EQ(model->AddOBB(0, 3, 20.0f, 20.0f, 20.0f, false), 0u);  // reuses slot 0
    ASSERT_EQ(model->AddOBB(0, 4, 2.0f, 2.0f, 2.0f, false), 0u);
    ASSERT_EQ(model->RemoveOBB(0, 2), 0u);  // now slot 1 is empty, slots 0 and 2 hold boxes
    CZelvansOBB* box = model->obbs[0];
    ASSERT_NE(box, nullptr);
    box->collided = 1;
    AddFullAmbientLight();  // boxes are lit with colour material
    CZelvansCamera* camera = AddCamera(CAMERA_ORTHO);
    float black[4] = {0, 0, 0, 0};
    ASSERT_EQ(plugin_->Resize(camera, 0, 1), 0u);
    plugin_->Set(ZELVANER_SET_CLEAR_COLOR, black);
    plugin_->Render(camera, 2, 0);
    const Rgb hit = PixelAt(400, 300 + 57);  // world (0, 10)
    EXPECT_GT(hit.r, 40);
    EXPECT_EQ(hit.g, 0);
    EXPECT_EQ(box->collided, 0);
    plugin_->Render(camera, 2, 0);
    const Rgb calm = PixelAt(400, 300 + 57);
    EXPECT_EQ(calm.r, 0);
    EXPECT_GT(calm.g, 40);
    // The small box in slot 2, behind the gap, is drawn as well: where it
    // overlaps the big one, two faces add up.
    const Rgb both = PixelAt(400, 300 + 6);  // world (0, 1)
    EXPECT_NEAR(both.g, 2 * calm.g, 3);
}

}  // namespace
}  // namespace zelvaner::testing
