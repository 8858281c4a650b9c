/*
 * Turns the host's camera and render flags into fixed-function OpenGL state and draw calls. Resize
 * sets the viewport, a provisional projection and the clear colour. RenderFrame clears the
 * buffers, then ApplyCamera loads both matrices according to the camera kind, and skinned models
 * are skinned. After that either the game path runs (texturing, wireframe, an optional mirrored
 * pass, overlay) or the editor path does (grid, axes, models, skeletons). UploadLights sends light
 * colours once, but SetLightPositions resends positions after every model-view change, because GL
 * transforms a position by the model-view in force when it is set.
 */
#include "frame.h"

#include <cmath>

#include <zelvaner/zelvaner.h>
#include <zelvans/camera.h>
#include <zelvans/light.h>
#include <zelvans/world.h>

#include "context.h"
#include "debug_draw.h"
#include "gl.h"
#include "model_pass.h"
#include "overlay.h"
#include "skinning.h"

namespace zelvaner {
namespace {

// Light type bits: attenuation applies for point lights, spot settings for
// spot lights (both for type 12).
constexpr unsigned kLightAttenuation = LIGHT_POINT;
constexpr unsigned kLightSpot = LIGHT_SPOT;

// 1/1.9 in single precision: the share of the extent the orthographic view shows.
constexpr float kOrthoShare = 0.5263158f;
constexpr float kAxesLength = 10.0f;

void Perspective(const CZelvansCamera& camera) {
    gluPerspective(camera.fieldOfView, camera.width / camera.height, camera.zNear, camera.zFar);
}

void ApplyOrthographic(const CZelvansWorld& world, CZelvansCamera& camera, unsigned view) {
    // Extent floored at kMinExtent, so an empty or tiny world still gets a usable volume: bounds
    // from -30 to 250 give 250, while bounds within ±5 give 100.
    float e = WorldExtent(world.bounds);
    if (e < kMinExtent) e = kMinExtent;
    Box bounds = world.bounds;
    const Vector c = bounds.Center();

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // For an 800 x 600 camera at zoom 1 and e = 250: halfHeight = 250 / 1.9 ≈ 131.6 and halfWidth
    // ≈ 175.4, so the pixel aspect ratio is kept.
    const float halfWidth = (camera.width * camera.zoom * e) * kOrthoShare / camera.height;
    const float halfHeight = (e * camera.zoom) * kOrthoShare;
    glOrtho(-halfWidth, halfWidth, -halfHeight, halfHeight, -e, e);

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Pan is scaled by panScale; X pan enters with a plus sign and Y pan with a minus sign.
    const float px = camera.panX * camera.panScale;
    const float py = camera.panY * camera.panScale;
    // Translate-then-rotate means vertices are rotated about the world origin first and shifted
    // afterwards. Top and bottom views centre only in Z, and any other view value, 0 and 1
    // included, leaves the model-view as identity.
    switch (view) {
        case VIEW_FRONT:
            glTranslatef(px - c.x, -c.y - py, -c.z);
            break;
        case VIEW_BACK:
            glTranslatef(-c.x - px, -c.y - py, -c.z);
            glRotatef(180.0f, 0.0f, 1.0f, 0.0f);
            break;
        case VIEW_LEFT:
            glTranslatef(px - c.x, -c.y - py, -c.z);
            glRotatef(90.0f, 0.0f, 1.0f, 0.0f);
            break;
        case VIEW_RIGHT:
            glTranslatef(px - c.x, -c.y - py, -c.z);
            glRotatef(-90.0f, 0.0f, 1.0f, 0.0f);
            break;
        case VIEW_TOP:
            glTranslatef(px, -py, -c.z);
            glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
            break;
        case VIEW_BOTTOM:
            glTranslatef(px, -py, -c.z);
            glRotatef(-90.0f, 1.0f, 0.0f, 0.0f);
            break;
        default:
            break;
    }
}

void ApplyTrackball(CZelvansTrackballCamera& camera) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    Perspective(camera);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The constructor leaves distanceScale unset; a value below 1 (or NaN)
    // would put the eye inside the model, so it is raised to 1.
    float scale = camera.distanceScale;
    if (!(scale >= kMinDistanceScale)) scale = kMinDistanceScale;
    // The eye sits scale * distance * zoom back along -Z: scale 1, distance 200 and zoom 1.5 put
    // it 300 units away. The two rotations apply to vertices before this shift, so the scene
    // orbits the origin.
    glTranslatef(camera.panX * camera.panScale, -(camera.panY * camera.panScale),
                 -(scale * camera.distance * camera.zoom));
    glRotatef(camera.verticalAngle, 1.0f, 0.0f, 0.0f);
    glRotatef(-camera.horizontalAngle, 0.0f, 1.0f, 0.0f);
}

void ApplyAutoTrackball(CZelvansAutoTrackballCamera& camera) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    Perspective(camera);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(camera.eye.x, camera.eye.y, camera.eye.z, camera.center.x, camera.center.y, camera.center.z,
              camera.up.x, camera.up.y, camera.up.z);
    // This rotation is applied to vertices before the look-at, so the scene turns about its own Y
    // axis through the origin.
    glRotatef(-camera.horizontalAngle, 0.0f, 1.0f, 0.0f);
}

void ApplyFree(CZelvansFreeCamera& camera) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    Perspective(camera);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    float look[9];
    camera.ComputeLookAt(look);
    // The nine values are the eye, centre and up vectors in gluLookAt's order.
    gluLookAt(look[0], look[1], look[2], look[3], look[4], look[5], look[6], look[7], look[8]);
}

// A camera of no known kind is not a free camera, so its look-at cannot be
// asked for: it gets the perspective and an identity model-view.
void ApplyUnknownKind(const CZelvansCamera& camera) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    Perspective(camera);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void RenderGameMode(RendererContext& context, unsigned flags) {
    CZelvansWorld& world = *context.world;
    // Texturing, polygon mode and culling are set from the flags on every frame, so a changed flag
    // takes effect on the next render.
    if (flags & RF_TEXTURES) {
        glEnable(GL_TEXTURE_2D);
    } else {
        glDisable(GL_TEXTURE_2D);
    }
    if (flags & RF_WIREFRAME) {
        glPolygonMode(GL_FRONT, GL_LINE);
        glDisable(GL_CULL_FACE);
    } else {
        glPolygonMode(GL_FRONT, GL_FILL);
        glEnable(GL_CULL_FACE);
    }
    glEnable(GL_DEPTH_TEST);
    // Scaling Y by -1 reflects the scene in the y = 0 plane. That reverses winding, so front faces
    // are culled for this pass, and the lights are repositioned under the mirrored matrix. The
    // depth buffer is not cleared afterwards, so the direct pass is depth-tested against the
    // reflection.
    if (flags & RF_MIRROR) {
        glPushMatrix();
        glScalef(1.0f, -1.0f, 1.0f);
        glEnable(GL_NORMALIZE);
        glCullFace(GL_FRONT);
        SetLightPositions(world);
        DrawModels(world, flags);
        glDisable(GL_NORMALIZE);
        glCullFace(GL_BACK);
        glPopMatrix();
    }
    SetLightPositions(world);
    DrawModels(world, flags);
    // The overlay is drawn last, over the models. glFlush only submits the commands; swapping
    // buffers is left to the caller.
    DrawOverlay(context);
    glFlush();
}

void RenderEditorMode(CZelvansWorld& world, CZelvansCamera& camera, unsigned view, unsigned flags) {
    // Grid and axes are drawn unlit. Light positions are then set only once the camera matrix is
    // in place.
    glDisable(GL_LIGHTING);
    if (flags & RF_GRID) DrawGrid(camera, view);
    if (flags & RF_AXES) DrawAxes(kAxesLength);
    glEnable(GL_LIGHTING);
    SetLightPositions(world);
    glEnable(GL_DEPTH_TEST);
    DrawModels(world, flags);
    // Depth testing is off for skeletons so they show through the meshes. It stays off when this
    // returns, and the game path turns it back on.
    glDisable(GL_DEPTH_TEST);
    if (flags & RF_SKELETON) DrawSkeletons(world);
    glFlush();
}

}  // namespace

void SetInitialState() {
    // Only state that nothing else changes is set here. Depth testing and lighting are switched
    // per frame or by UploadLights instead.
    glShadeModel(GL_SMOOTH);
    glClearDepth(1.0);
    glEnable(GL_CULL_FACE);
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
    glPointSize(7.0f);
}

float WorldExtent(const Box& bounds) {
    const float values[6] = {bounds.min.x, bounds.min.y, bounds.min.z,
                             bounds.max.x, bounds.max.y, bounds.max.z};
    float e = 0.0f;
    for (float v : values) {
        const float a = std::fabs(v);
        if (a > e) e = a;
    }
    return e;
}

void Resize(RendererContext& context, CZelvansCamera& camera, unsigned flags) {
    const int width = static_cast<int>(camera.width);
    const int height = static_cast<int>(camera.height);
    // The overlay follows the window size only when this flag is passed; otherwise ZelvanerSet's
    // size stands.
    if (flags & ZELVANER_RESIZE_OVERLAY) {
        context.overlayWidth = width;
        context.overlayHeight = height;
    }
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    float e = WorldExtent(context.world->bounds);
    if (e < kMinExtent) e = kMinExtent;
    // The clear runs before the new colour is set, so it still uses the old one.
    if (camera.kind == CAMERA_ORTHO) {
        glClear(GL_COLOR_BUFFER_BIT);
        glClearColor(0.621f, 0.594f, 0.621f, 0.0f);
        // This projection is provisional: RenderFrame's ApplyCamera reloads both matrices on every
        // frame.
        glOrtho(-e, e, -e, e, -e, e);
    } else {
        glClear(GL_COLOR_BUFFER_BIT);
        glClearColor(0.2f, 0.48f, 0.7f, 0.0f);
        Perspective(camera);
    }
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void ApplyCamera(const CZelvansWorld& world, CZelvansCamera& camera, unsigned view) {
    switch (camera.kind) {
        case CAMERA_ORTHO:
            ApplyOrthographic(world, camera, view);
            break;
        case CAMERA_TRACKBALL:
            ApplyTrackball(static_cast<CZelvansTrackballCamera&>(camera));
            break;
        case CAMERA_AUTO_TRACKBALL:
            ApplyAutoTrackball(static_cast<CZelvansAutoTrackballCamera&>(camera));
            break;
        case CAMERA_FREE:
            ApplyFree(static_cast<CZelvansFreeCamera&>(camera));
            break;
        default:
            ApplyUnknownKind(camera);
            break;
    }
}

void RenderFrame(RendererContext& context, CZelvansCamera& camera, unsigned view, unsigned flags) {
    // The clear uses whichever colour was set last, by Resize or by ZelvanerSet.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    ApplyCamera(*context.world, camera, view);
    // Every skinned model is skinned once here; both the mirrored and the
    // direct pass draw from the same positions.
    SkinWorld(*context.world);
    if (flags & RF_GAME) {
        RenderGameMode(context, flags);
    } else {
        RenderEditorMode(*context.world, camera, view, flags);
    }
}

void SetLightPositions(const CZelvansWorld& world) {
    // The loop is bounded by both numLights and MAX_LIGHTS, so no light index beyond the
    // fixed-function limit is addressed. glLightfv reads four floats starting at lightPosition.x.
    for (unsigned i = 0; i < world.numLights && i < MAX_LIGHTS; ++i) {
        const CZelvansLight* light = world.lights[i];
        if (light) glLightfv(GL_LIGHT0 + i, GL_POSITION, &light->lightPosition.x);
    }
}

void UploadLights(CZelvansWorld& world) {
    glEnable(GL_LIGHTING);
    for (unsigned i = 0; i < world.numLights && i < MAX_LIGHTS; ++i) {
        CZelvansLight* light = world.lights[i];
        // The table keeps its used slots contiguous, but a null slot is
        // skipped rather than trusted.
        if (!light) continue;
        const GLenum id = GL_LIGHT0 + i;
        // Each colour is read as four consecutive floats starting at its x member.
        glLightfv(id, GL_AMBIENT, &light->ambient.x);
        glLightfv(id, GL_DIFFUSE, &light->diffuse.x);
        glLightfv(id, GL_SPECULAR, &light->specular.x);
        // When a type bit is clear, the light keeps whatever attenuation or spot values GL already
        // held for that slot.
        if (light->type & kLightAttenuation) {
            glLightf(id, GL_CONSTANT_ATTENUATION, light->constantAttenuation);
            glLightf(id, GL_LINEAR_ATTENUATION, light->linearAttenuation);
            glLightf(id, GL_QUADRATIC_ATTENUATION, light->quadraticAttenuation);
        }
        if (light->type & kLightSpot) {
            glLightf(id, GL_SPOT_CUTOFF, light->spotCutoff);
            glLightf(id, GL_SPOT_EXPONENT, light->spotExponent);
            // The spot direction is read as three floats starting at spotDirection.x.
            glLightfv(id, GL_SPOT_DIRECTION, &light->spotDirection.x);
        }
        light->enabled = 1;
        glEnable(id);
    }
}

}  // namespace zelvaner
