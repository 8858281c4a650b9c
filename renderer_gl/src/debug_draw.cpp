/*
 * Draws the editor aids with immediate-mode OpenGL: a line grid sized from the camera, three
 * coloured axes, joint-and-bone skeletons of animated models, and translucent oriented boxes. Each
 * Draw function switches on the GL state it needs and turns most of it off again at its end. The
 * trackball grid's spacing is carried from frame to frame in one file-level variable.
 * TrackballGridLayout updates it and ResetGridSpacing clears it.
 */
#include "debug_draw.h"

#include <cmath>
#include <cstring>

#include <zelvans/camera.h>
#include <zelvans/joint.h>
#include <zelvans/model.h>
#include <zelvans/obb.h>
#include <zelvans/world.h>

#include "gl.h"

namespace zelvaner {
namespace {

constexpr float kGridGrey = 0.375f;
constexpr float kMarkerRadius = 0.5f;
constexpr int kMarkerPoints = 15;
constexpr float kMarkerStep = 0.3926991f;  // pi / 8
constexpr char kDummyPrefix[] = "dummy";

// Spacing of the last trackball grid. While the unit is 1, TrackballGridLayout never lets it
// shrink, and 0 means nothing is kept.
float g_keptSpacing = 0.0f;

// Lines along x and along z in the y = 0 plane, 2 x lines + 1 of each, reaching lines x spacing
// either way. With 5 lines at spacing 2, they run from -10 to 10, one every 2 units.
void TrackballGridLines(const GridLayout& layout) {
    const float s = layout.spacing;
    const float e = static_cast<float>(layout.lines) * s;
    for (int i = -layout.lines; i <= layout.lines; ++i) {
        const float t = static_cast<float>(i) * s;
        glVertex3f(-e, 0.0f, t);
        glVertex3f(e, 0.0f, t);
        glVertex3f(t, 0.0f, e);
        glVertex3f(t, 0.0f, -e);
    }
}

// Every line passes through (t, t, t), so each axis view sees a square grid.
void DiagonalGridLines(const GridLayout& layout) {
    const float s = layout.spacing;
    const float e = static_cast<float>(layout.lines) * s;
    for (int i = -layout.lines; i <= layout.lines; ++i) {
        const float t = static_cast<float>(i) * s;
        glVertex3f(-e, t, t);
        glVertex3f(e, t, t);
    }
    for (int i = -layout.lines; i <= layout.lines; ++i) {
        const float t = static_cast<float>(i) * s;
        glVertex3f(t, -e, t);
        glVertex3f(t, e, t);
    }
    for (int i = -layout.lines; i <= layout.lines; ++i) {
        const float t = static_cast<float>(i) * s;
        glVertex3f(t, t, -e);
        glVertex3f(t, t, e);
    }
}

// Three rings of fifteen points pi/8 apart, in the xy, xz and yz planes. The angle is not reset
// between rings, so each ring starts where the previous one stopped.
void DrawJointMarker() {
    float a = 0.0f;
    glBegin(GL_LINE_LOOP);
    for (int i = 0; i < kMarkerPoints; ++i, a += kMarkerStep) {
        glVertex3f(kMarkerRadius * std::cos(a), kMarkerRadius * std::sin(a), 0.0f);
    }
    glEnd();
    glBegin(GL_LINE_LOOP);
    for (int i = 0; i < kMarkerPoints; ++i, a += kMarkerStep) {
        glVertex3f(kMarkerRadius * std::cos(a), 0.0f, kMarkerRadius * std::sin(a));
    }
    glEnd();
    glBegin(GL_LINE_LOOP);
    for (int i = 0; i < kMarkerPoints; ++i, a += kMarkerStep) {
        glVertex3f(0.0f, kMarkerRadius * std::cos(a), kMarkerRadius * std::sin(a));
    }
    glEnd();
}

// Returns null for an index past numJoints or past the joint table, and for an empty slot, so
// callers need not check the index themselves.
const CZelvansJoint* JointAt(const CZelvansModelAnimated& model, unsigned index) {
    if (index >= model.numJoints || index >= MAX_JOINTS) return nullptr;
    return model.joints[index];
}

// A point (w = 1) built from the current values of the joint's three translation channels.
Vector CurrentTranslation(const CZelvansJoint& joint) {
    return Vector(joint.translation[0].current, joint.translation[1].current, joint.translation[2].current,
                  1.0f);
}

// A root joint only moves to its translation and draws the marker. Any other joint draws a bone
// from the parent's position to its own translation, and that end goes through the parent's final
// matrix. The parent's position goes through the grandparent's final matrix, or is taken
// untransformed when the parent is a root.
void DrawJoint(const CZelvansModelAnimated& model, const CZelvansJoint& joint) {
    if (joint.parentIndex == NO_INDEX) {
        const Vector t = CurrentTranslation(joint);
        glTranslatef(t.x, t.y, t.z);
        DrawJointMarker();
        return;
    }
    const CZelvansJoint* parent = JointAt(model, joint.parentIndex);
    if (!parent) return;  // a parent outside the table has no place to draw from
    Vector a = CurrentTranslation(joint);
    a.Transform(parent->finalMatrix);
    Vector b = CurrentTranslation(*parent);
    if (parent->parentIndex != NO_INDEX) {
        const CZelvansJoint* grandparent = JointAt(model, parent->parentIndex);
        if (grandparent) b.Transform(grandparent->finalMatrix);
    }
    glBegin(GL_LINES);
    glVertex3f(b.x, b.y, b.z);
    glVertex3f(a.x, a.y, a.z);
    glEnd();
    // Moves to the bone's end so the marker is centred there; the caller's push and pop undo this.
    glTranslatef(a.x, a.y, a.z);
    // Joints whose name starts with "dummy" get the bone but no marker.
    if (std::strncmp(joint.name, kDummyPrefix, sizeof kDummyPrefix - 1) != 0) DrawJointMarker();
}

// Each joint has its own push and pop, so translations never add up from joint to joint. The scale
// comes before DrawJoint, so bones and markers both grow with jointScale.
void DrawSkeleton(const CZelvansModelAnimated& model) {
    glPushMatrix();
    const float scale = model.jointScale;
    for (unsigned j = 0; j < model.numJoints && j < MAX_JOINTS; ++j) {
        const CZelvansJoint* joint = model.joints[j];
        if (!joint) continue;
        glPushMatrix();
        if (joint->highlighted) {
            glColor3f(0.0f, 1.0f, 0.0f);
        } else {
            glColor3f(0.0f, 0.0f, 1.0f);
        }
        glScalef(scale, scale, scale);
        DrawJoint(model, *joint);
        glPopMatrix();
    }
    glPopMatrix();
}

}  // namespace

// The unit u is 1 below a distance of 50 and 10 from there on. n runs 5..9 for d >= 0. The spacing
// is (d + 100) / n rounded down to a multiple of u. For d = 30: n = 5, s = 26. For d = 120: u =
// 10, n = 7, s = floor(31 / 10) x 10 = 30. With unit 1, a spacing smaller than the kept one is
// replaced by it, so zooming in below 50 keeps the grid coarse until ResetGridSpacing. With unit
// 10, the new spacing is always stored.
bool TrackballGridLayout(float d, GridLayout& layout) {
    if (!std::isfinite(d)) return false;
    const float u = d < 50.0f ? 1.0f : 10.0f;
    // The remainder is taken on the floored quotient as a floating value, so a
    // huge or negative distance cannot overflow an integer conversion.
    const int n = static_cast<int>(std::fmod(std::floor(d / u), 5.0f)) + 5;
    float s = std::floor(std::floor((d + 100.0f) / static_cast<float>(n)) / u) * u;
    if (s < g_keptSpacing && u < 10.0f) {
        s = g_keptSpacing;
    } else {
        g_keptSpacing = s;
    }
    layout.lines = n;
    layout.spacing = s;
    return true;
}

// The half-extent lines x spacing is 160 units at zoom 0.25 or less and 400 above that. A zoom of
// exactly 0.25, 0.75 or 1.0 takes the finer branch.
GridLayout ZoomGridLayout(float zoom) {
    if (zoom <= 0.25f) return GridLayout{160, 1.0f};
    if (zoom <= 0.75f) return GridLayout{80, 5.0f};
    if (zoom <= 1.0f) return GridLayout{40, 10.0f};
    return GridLayout{20, 20.0f};
}

void ResetGridSpacing() {
    g_keptSpacing = 0.0f;
}

// The view argument is not read. A trackball camera gets a flat grid in y = 0 from distance x
// zoom; every other camera gets the three-family grid from its zoom. A non-finite trackball
// distance returns before any GL state is touched.
void DrawGrid(const CZelvansCamera& camera, unsigned) {
    GridLayout layout{0, 0.0f};
    const bool trackball = camera.kind == CAMERA_TRACKBALL;
    if (trackball) {
        const auto& ball = static_cast<const CZelvansTrackballCamera&>(camera);
        if (!TrackballGridLayout(ball.distance * ball.zoom, layout)) return;
    } else {
        layout = ZoomGridLayout(camera.zoom);
    }
    // Colour material makes glColor set the lines' material colour while lighting is on.
    glEnable(GL_COLOR_MATERIAL);
    glLineWidth(1.0f);
    glColor3f(kGridGrey, kGridGrey, kGridGrey);
    glBegin(GL_LINES);
    if (trackball) {
        TrackballGridLines(layout);
    } else {
        DiagonalGridLines(layout);
    }
    glEnd();
    glDisable(GL_COLOR_MATERIAL);
}

// x is yellow, y cyan and z magenta, each drawn from the origin to length; the line width stays 2
// afterwards.
void DrawAxes(float length) {
    glEnable(GL_COLOR_MATERIAL);
    glLineWidth(2.0f);
    glBegin(GL_LINES);
    glColor3f(1.0f, 1.0f, 0.0f);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glVertex3f(length, 0.0f, 0.0f);
    glColor3f(0.0f, 1.0f, 1.0f);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glVertex3f(0.0f, length, 0.0f);
    glColor3f(1.0f, 0.0f, 1.0f);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glVertex3f(0.0f, 0.0f, length);
    glEnd();
    glDisable(GL_COLOR_MATERIAL);
}

// Lighting is off so the joints show in their flat colours. Only the first MAX_MODELS slots are
// looked at, and empty slots and non-animated models are skipped. Lighting is switched on at the
// end whatever it was before.
void DrawSkeletons(const CZelvansWorld& world) {
    glDisable(GL_LIGHTING);
    glEnable(GL_COLOR_MATERIAL);
    glLineWidth(1.0f);
    const unsigned count = world.numModels < MAX_MODELS ? world.numModels : MAX_MODELS;
    for (unsigned i = 0; i < count; ++i) {
        const CZelvansModel* model = world.models[i];
        if (!model || model->kind != MODEL_KIND_ANIMATED) continue;
        DrawSkeleton(static_cast<const CZelvansModelAnimated&>(*model));
    }
    glFlush();
    glDisable(GL_COLOR_MATERIAL);
    glEnable(GL_LIGHTING);
}

// Faces blend additively at alpha 0.2 with depth testing off, so boxes show through any models in
// front of them. Texturing stays off afterwards.
void DrawOrientedBoxes(CZelvansModelAnimated& model) {
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glEnable(GL_COLOR_MATERIAL);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    // The boxes live in slots with gaps (removal empties a slot), so every
    // slot is visited and numOBBs only says how many to expect.
    unsigned drawn = 0;
    for (unsigned slot = 0; slot < MAX_OBBS && drawn < model.numOBBs; ++slot) {
        CZelvansOBB* box = model.obbs[slot];
        if (!box) continue;
        ++drawn;
        if (box->collided) {
            glColor4f(1.0f, 0.0f, 0.0f, 0.2f);
        } else {
            glColor4f(0.0f, 1.0f, 0.0f, 0.2f);
        }
        glBegin(GL_QUADS);
        for (const auto& face : OBB_FACES) {
            // Each face in OBB_FACES lists corner indices. A corner's x, y and z are read as three
            // consecutive floats starting at its x field.
            for (std::uint8_t corner : face) glVertex3fv(&box->corners[corner].x);
        }
        glEnd();
        // Clearing the mark here means a box shows red only on the frame after a hit.
        box->collided = 0;
    }
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_BLEND);
}

}  // namespace zelvaner
