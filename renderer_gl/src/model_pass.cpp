/*
 * Draws the world's models through the fixed-function OpenGL pipeline, and compiles display lists
 * for the static ones. DrawModels walks the model slots twice: first the animated models, in game
 * or editor form, then the static and dynamic ones, which DrawStatic and DrawDynamic draw. An
 * animated model's corners come from the per-slot positions and normals that the frame's skinning
 * left. When those are absent, CornerSource skins each corner on the spot. Each group sets its
 * material and texture, then emits only triangles whose indices GroupTriangle has checked against
 * the model. CompileDisplayLists takes one run of list names for all static models and fills each
 * list.
 */
#include "model_pass.h"

#include <memory>
#include <new>

#include <zelvaner/zelvaner.h>
#include <zelvans/joint.h>
#include <zelvans/model.h>
#include <zelvans/world.h>

#include "debug_draw.h"
#include "effects.h"
#include "gl.h"
#include "names.h"
#include "skinning.h"

namespace zelvaner {
namespace {

// GL_SHININESS takes 0 to 128, and the material's value is multiplied by this, so 0.5 becomes 64;
// environment-mapped groups use the full 128.
constexpr float kShininessScale = 128.0f;
// Bit of a triangle's flags: triangles without it are skipped in both draw modes but still get
// their marked vertices shown.
constexpr std::uint32_t kTriangleDrawn = 0x1;
// Bit of a material's flags that turns on sphere-map texture generation for the group.
constexpr std::uint32_t kEnvironmentMap = 0x1;
// Stored texture id of a material that has no texture.
constexpr std::int32_t kNoTexture = -1;
// At most three indices are read from any triangle, whatever numIndices says.
constexpr unsigned kMaxCorners = 3;

// Where a model's triangle corners come from: the frame's skinned positions
// and normals, or, when those could not be kept, each corner skinned anew.
class CornerSource {
public:
    // The skinned arrays are null unless this slot was skinned for this very model this frame.
    // Without normals, the rest rotations are worked out once here rather than per corner; if that
    // allocation fails, Normal falls back to the unskinned normal.
    CornerSource(unsigned slot, const CZelvansModelAnimated& model)
        : model_(model), positions_(SkinnedPositions(slot, &model)), normals_(SkinnedNormals(slot, &model)) {
        if (!normals_) {
            rest_.reset(new (std::nothrow) RestRotations);
            if (rest_) RestRotationsOf(model, *rest_);
        }
    }

    // The index must be below numVertices, which GroupTriangle has checked. A pointer into
    // scratch_ holds only until the next call.
    const float* Position(std::uint32_t index) {
        if (positions_) return positions_ + 3 * static_cast<std::size_t>(index);
        SkinVertexAtCorner(model_, model_.vertices[index], scratch_);
        return scratch_;
    }

    // Precomputed normal first, then one skinned now from the rest rotations, then, lacking those,
    // the vertex's own unskinned normal.
    const float* Normal(std::uint32_t index) {
        if (normals_) return normals_ + 3 * static_cast<std::size_t>(index);
        if (!rest_) return model_.vertices[index].normal;
        SkinNormalAtCorner(model_, *rest_, model_.vertices[index], normalScratch_);
        return normalScratch_;
    }

private:
    const CZelvansModelAnimated& model_;
    const float* positions_;
    const float* normals_;
    std::unique_ptr<RestRotations> rest_;
    // Position and normal have separate scratch arrays because EmitCorner receives both pointers
    // in one call, so both must stay valid at once.
    float scratch_[3];
    float normalScratch_[3];
};

// The triangle behind a group's entry, or null when the entry or one of the
// triangle's vertex indices points outside the model.
const Triangle* GroupTriangle(const CZelvansModel& model, std::uint32_t vertexCount, const Group& group,
                              std::uint32_t entry) {
    // The entry must be below group.numTriangles; callers loop only that far.
    const std::uint32_t t = group.triangleIndices[entry];
    if (t >= model.numTriangles) return nullptr;
    const Triangle& triangle = model.triangles[t];
    // The same clamp as CornerCount, so every index a caller later reads has been checked here.
    const unsigned corners = triangle.numIndices < kMaxCorners ? triangle.numIndices : kMaxCorners;
    for (unsigned k = 0; k < corners; ++k) {
        if (triangle.indices[k] >= vertexCount) return nullptr;
    }
    return &triangle;
}

// Corners to emit: numIndices clamped to three, e.g. 4 gives 3 and 2 gives 2.
unsigned CornerCount(const Triangle& triangle) {
    return triangle.numIndices < kMaxCorners ? triangle.numIndices : kMaxCorners;
}

// Callers pass false when only restoring colours after a red selected triangle; the ambient colour
// is then left as it is.
void SetMaterialColours(const Material& material, bool withAmbient) {
    if (withAmbient) glMaterialfv(GL_FRONT, GL_AMBIENT, &material.ambient.x);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, &material.diffuse.x);
    glMaterialfv(GL_FRONT, GL_SPECULAR, &material.specular.x);
    glMaterialfv(GL_FRONT, GL_EMISSION, &material.emissive.x);
    glMaterialf(GL_FRONT, GL_SHININESS, material.shininess * kShininessScale);
}

// Texture coordinate and normal go first because glVertex takes the attributes that are current
// when it is called.
void EmitCorner(const AnimatedVertex& vertex, const float* position, const float* normal) {
    glTexCoord2f(vertex.u, vertex.v);
    glNormal3fv(normal);
    glVertex3fv(position);
}

// Game mode places the model at its location and turns it about the y axis by orientation.y, in
// degrees as glRotatef takes them. Wireframe draws each triangle as its own closed line loop.
void DrawAnimatedGame(unsigned slot, const CZelvansModelAnimated& model, unsigned flags) {
    CornerSource corners(slot, model);
    glPushMatrix();
    const Vector& location = model.position.location;
    glTranslatef(location.x, location.y, location.z);
    glRotatef(model.position.orientation.y, 0.0f, 1.0f, 0.0f);
    const GLenum primitive = (flags & RF_WIREFRAME) ? GL_LINE_LOOP : GL_TRIANGLES;
    for (unsigned g = 0; g < model.numGroups; ++g) {
        const Group& group = model.groups[g];
        const Material* material = GroupMaterial(model, group);
        if (material) {
            SetMaterialColours(*material, true);
            if (material->textureId != kNoTexture && (flags & RF_TEXTURES)) {
                glEnable(GL_TEXTURE_2D);
                glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(material->textureId));
                // Environment mapping: full shininess, decal texturing, and texture coordinates
                // generated from sphere mapping in place of the vertices' own.
                if (material->materialFlags & kEnvironmentMap) {
                    glMaterialf(GL_FRONT, GL_SHININESS, kShininessScale);
                    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
                    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
                    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
                    glEnable(GL_TEXTURE_GEN_S);
                    glEnable(GL_TEXTURE_GEN_T);
                }
            }
        }
        // A group with no triangle index array draws nothing.
        for (std::uint32_t e = 0; e < group.numTriangles && group.triangleIndices; ++e) {
            const Triangle* triangle = GroupTriangle(model, model.numVertices, group, e);
            if (!triangle || !(triangle->flags & kTriangleDrawn)) continue;
            // One glBegin per triangle, so each GL_LINE_LOOP closes on its own triangle.
            glBegin(primitive);
            for (unsigned k = 0; k < CornerCount(*triangle); ++k) {
                const std::uint32_t index = triangle->indices[k];
                EmitCorner(model.vertices[index], corners.Position(index), corners.Normal(index));
            }
            glEnd();
        }
        // Returns texturing to modulate mode with generation off, so the next group uses its own
        // coordinates again.
        if (material && (material->materialFlags & kEnvironmentMap)) {
            glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
            glDisable(GL_TEXTURE_GEN_S);
            glDisable(GL_TEXTURE_GEN_T);
        }
    }
    glPopMatrix();
}

// Red points at the editor's marked vertices, in the wireframe view.
void DrawMarkedVertices(const CZelvansModelAnimated& model, CornerSource& corners) {
    // Lighting is off so the points take the plain red colour. It is switched back on at the end
    // whatever it was before.
    glLineWidth(1.0f);
    glDisable(GL_LIGHTING);
    for (unsigned g = 0; g < model.numGroups; ++g) {
        const Group& group = model.groups[g];
        for (std::uint32_t e = 0; e < group.numTriangles && group.triangleIndices; ++e) {
            const Triangle* triangle = GroupTriangle(model, model.numVertices, group, e);
            if (!triangle) continue;
            // A vertex shared by several triangles is drawn once for each of them.
            glBegin(GL_POINTS);
            for (unsigned k = 0; k < CornerCount(*triangle); ++k) {
                const std::uint32_t index = triangle->indices[k];
                const AnimatedVertex& vertex = model.vertices[index];
                if (!vertex.selected) continue;
                glColor3f(1.0f, 0.0f, 0.0f);
                // A vertex with no joint is drawn where it rests; the others at their skinned
                // position.
                if (vertex.jointIndex != NO_INDEX) {
                    glVertex3fv(corners.Position(index));
                } else {
                    glTexCoord2f(vertex.u, vertex.v);
                    glNormal3fv(vertex.normal);
                    glVertex3fv(vertex.location);
                }
            }
            glEnd();
        }
    }
    glEnable(GL_LIGHTING);
}

// A triangle with no corners counts as fully selected.
bool AllCornersSelected(const CZelvansModelAnimated& model, const Triangle& triangle) {
    for (unsigned k = 0; k < CornerCount(triangle); ++k) {
        if (!model.vertices[triangle.indices[k]].selected) return false;
    }
    return true;
}

// The editor places the model without turning it. Marked vertices are drawn before the polygon
// mode and culling are set for the triangles.
void DrawAnimatedEditor(unsigned slot, const CZelvansModelAnimated& model, unsigned flags) {
    CornerSource corners(slot, model);
    glPushMatrix();
    const Vector& location = model.position.location;
    glTranslatef(location.x, location.y, location.z);
    const bool wireframe = (flags & RF_WIREFRAME) != 0;
    if (wireframe) DrawMarkedVertices(model, corners);
    GLenum primitive = GL_TRIANGLES;
    if (wireframe) {
        // Front faces become outlines and culling goes off, so back-facing triangles show too.
        glPolygonMode(GL_FRONT, GL_LINE);
        glDisable(GL_CULL_FACE);
        primitive = GL_LINE_LOOP;
    } else {
        glPolygonMode(GL_FRONT, GL_FILL);
        glEnable(GL_CULL_FACE);
    }
    for (unsigned g = 0; g < model.numGroups; ++g) {
        const Group& group = model.groups[g];
        const Material* material = GroupMaterial(model, group);
        // Tracks whether this group turned texturing on, so that it is switched off again before
        // the next group.
        bool textured = false;
        if (material) {
            SetMaterialColours(*material, true);
            if (material->textureId != kNoTexture && (flags & RF_TEXTURES)) {
                glEnable(GL_TEXTURE_2D);
                glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(material->textureId));
                glGetError();  // a failed bind must not linger for the host
                textured = true;
            } else {
                glDisable(GL_TEXTURE_2D);
            }
        } else {
            glDisable(GL_TEXTURE_2D);
        }
        for (std::uint32_t e = 0; e < group.numTriangles && group.triangleIndices; ++e) {
            const Triangle* triangle = GroupTriangle(model, model.numVertices, group, e);
            if (!triangle || !(triangle->flags & kTriangleDrawn)) continue;
            // In wireframe, a triangle whose corners are all selected is drawn red and unlit;
            // lighting and the material's colours are put back afterwards.
            const bool red = wireframe && AllCornersSelected(model, *triangle);
            if (red) {
                glDisable(GL_LIGHTING);
                glColor3f(1.0f, 0.0f, 0.0f);
            }
            glBegin(primitive);
            for (unsigned k = 0; k < CornerCount(*triangle); ++k) {
                const std::uint32_t index = triangle->indices[k];
                EmitCorner(model.vertices[index], corners.Position(index), corners.Normal(index));
            }
            glEnd();
            if (red) {
                glEnable(GL_LIGHTING);
                if (material) SetMaterialColours(*material, false);
            }
        }
        if (textured) glDisable(GL_TEXTURE_2D);
    }
    glPopMatrix();
}

// Geometry is compiled only for the sky dome and the ground, matched by name; a model with any
// other name gets an empty list.
void CompileStaticList(const CZelvansModelStatic& model, GLuint list) {
    glNewList(list, GL_COMPILE);
    if (model.vertices && NameIs(model.name, SKY_DOME_MODEL_NAME)) {
        // The sky dome's vertices form one triangle strip in array order, with no index array.
        glBegin(GL_TRIANGLE_STRIP);
        for (std::uint32_t i = 0; i < model.numVertices; ++i) {
            const Vertex& vertex = model.vertices[i];
            glTexCoord2f(vertex.u, vertex.v);
            glNormal3fv(vertex.normal);
            glVertex3fv(vertex.location);
        }
        glEnd();
    } else if (model.vertices && model.triangles && NameIs(model.name, GROUND_MODEL_NAME)) {
        glBegin(GL_TRIANGLES);
        for (std::uint32_t t = 0; t < model.numTriangles; ++t) {
            const Triangle& triangle = model.triangles[t];
            const unsigned corners = triangle.numIndices < kMaxCorners ? triangle.numIndices : kMaxCorners;
            for (unsigned k = 0; k < corners; ++k) {
                // A corner whose index lies outside the vertices is not emitted.
                if (triangle.indices[k] >= model.numVertices) continue;
                const Vertex& vertex = model.vertices[triangle.indices[k]];
                glTexCoord2f(vertex.u, vertex.v);
                // The ground is lit as if flat, with every normal pointing straight up.
                glNormal3f(0.0f, 1.0f, 0.0f);
                glVertex3fv(vertex.location);
            }
        }
        glEnd();
    }
    glEndList();
}

}  // namespace

const Material* GroupMaterial(const CZelvansModel& model, const Group& group) {
    // Only the first material index counts.
    if (!group.materialIndices || group.numMaterialIndices == 0) return nullptr;
    const std::uint8_t index = group.materialIndices[0];
    // The index is a byte; NO_INDEX, one past the materials, or a missing materials array all give
    // no material.
    if (index == NO_INDEX || index >= model.numMaterials || !model.materials) return nullptr;
    return &model.materials[index];
}

void DrawModels(CZelvansWorld& world, unsigned flags) {
    // Flat or smooth shading, for every model drawn in this pass.
    glShadeModel((flags & RF_FLAT) ? GL_FLAT : GL_SMOOTH);
    // Slots beyond MAX_MODELS are never read, whatever numModels says.
    const unsigned count = world.numModels < MAX_MODELS ? world.numModels : MAX_MODELS;
    // Skinned normals come as the weighted sum of the turned ones, not of
    // unit length: the pipeline renormalises them.
    const bool normalizing = glIsEnabled(GL_NORMALIZE) == GL_TRUE;
    // GL_NORMALIZE is turned on for the animated models only, then put back as it was found before
    // the static and dynamic ones.
    glEnable(GL_NORMALIZE);
    for (unsigned i = 0; i < count; ++i) {
        const CZelvansModel* model = world.models[i];
        if (!model || model->kind != MODEL_KIND_ANIMATED) continue;
        // The slot number goes through as CornerSource's slot, matching the per-slot skinning
        // results.
        const auto& animated = static_cast<const CZelvansModelAnimated&>(*model);
        // A model without vertices has no mesh to draw, but its boxes still show.
        if (flags & RF_GAME) {
            if (animated.vertices) DrawAnimatedGame(i, animated, flags);
            if (flags & RF_BOXES) {
                // The boxes' pass leaves texturing off and its colour current; the
                // game scene drawn after it needs neither.
                glPushAttrib(GL_ALL_ATTRIB_BITS);
                DrawOrientedBoxes(*static_cast<CZelvansModelAnimated*>(world.models[i]));
                glPopAttrib();
            }
        } else {
            if (animated.vertices) DrawAnimatedEditor(i, animated, flags);
            // In the editor, boxes are drawn for every animated model, with no state saved around
            // them.
            DrawOrientedBoxes(*static_cast<CZelvansModelAnimated*>(world.models[i]));
        }
    }
    if (!normalizing) glDisable(GL_NORMALIZE);
    // Static and dynamic models come after every animated one, in slot order.
    for (unsigned i = 0; i < count; ++i) {
        const CZelvansModel* model = world.models[i];
        if (!model) continue;
        if (model->kind == MODEL_KIND_STATIC) {
            DrawStatic(static_cast<const CZelvansModelStatic&>(*model), flags);
        } else if (model->kind == MODEL_KIND_DYNAMIC) {
            DrawDynamic(static_cast<const CZelvansModelDynamic&>(*model), flags);
        }
    }
}

void CompileDisplayLists(CZelvansWorld& world) {
    const unsigned count = world.numModels < MAX_MODELS ? world.numModels : MAX_MODELS;
    // Static models are counted first, so that one glGenLists call gives a single run of
    // consecutive names.
    GLsizei statics = 0;
    for (unsigned i = 0; i < count; ++i) {
        if (world.models[i] && world.models[i]->kind == MODEL_KIND_STATIC) ++statics;
    }
    if (statics == 0) return;
    const GLuint base = glGenLists(statics);
    // When no names can be had, nothing is compiled and every model keeps the list it had.
    if (base == 0) return;
    GLuint next = base;
    for (unsigned i = 0; i < count; ++i) {
        CZelvansModel* model = world.models[i];
        if (!model || model->kind != MODEL_KIND_STATIC) continue;
        auto& staticModel = static_cast<CZelvansModelStatic&>(*model);
        // A repeated compilation replaces the lists instead of leaking them.
        if (staticModel.displayList != 0 && glIsList(staticModel.displayList)) {
            glDeleteLists(staticModel.displayList, 1);
        }
        // Names go out in slot order, e.g. base 10 with statics in slots 2 and 5 gives them lists
        // 10 and 11.
        staticModel.displayList = next;
        CompileStaticList(staticModel, next);
        ++next;
    }
}

}  // namespace zelvaner
