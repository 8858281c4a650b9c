/*
 * Draws the world's specially named models: the sky dome and ground from their display lists, the
 * water grid as sphere-mapped triangle strips, and particle systems as additive quads. DrawStatic
 * and DrawDynamic choose by model name and cast to the matching engine type, so a model's name
 * decides how its memory is read. Each helper sets the GL state it needs and switches most of it
 * back at its end.
 */
#include "effects.h"

#include <zelvaner/zelvaner.h>
#include <zelvans/model.h>
#include <zelvans/particles.h>
#include <zelvans/water.h>

#include "gl.h"
#include "names.h"

namespace zelvaner {
namespace {

constexpr std::int32_t kNoTexture = -1;
constexpr float kGroundOpacity = 0.6f;
constexpr float kGroundShininess = 128.0f;

// Lighting is off so the dome shows at full white. The texture is bound only when the material
// names one and textures are on; GL_TEXTURE_2D is left as the caller set it.
void DrawSkyDome(const CZelvansModelStatic& model, unsigned flags) {
    glDisable(GL_LIGHTING);
    glPushMatrix();
    glColor3f(1.0f, 1.0f, 1.0f);
    if (model.materials && model.materials->textureId != kNoTexture && (flags & RF_TEXTURES)) {
        glBindTexture(GL_TEXTURE_2D, TextureToBind(model.materials->textureId));
    }
    glCallList(model.displayList);
    glPopMatrix();
    glEnable(GL_LIGHTING);
}

// The ground is drawn at 60 percent opacity with ordinary alpha blending and the highest shininess
// fixed-function GL accepts. Texturing is switched off at the end whatever it was before.
void DrawGround(const CZelvansModelStatic& model, unsigned flags) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_COLOR_MATERIAL);
    glMaterialf(GL_FRONT, GL_SHININESS, kGroundShininess);
    glColor4f(1.0f, 1.0f, 1.0f, kGroundOpacity);
    if (flags & RF_TEXTURES) {
        glEnable(GL_TEXTURE_2D);
        if (model.materials) glBindTexture(GL_TEXTURE_2D, TextureToBind(model.materials->textureId));
    }
    glCallList(model.displayList);
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
}

// glVertex comes last because it emits the vertex with the texture coordinate and normal set just
// before it.
void EmitCell(const WaterCell& cell) {
    glTexCoord2f(cell.u, cell.v);
    glNormal3fv(cell.normal);
    glVertex3fv(cell.location);
}

// Centres the grid on the origin: with 10 rows 2 apart, x moves by -10. Sphere mapping generates s
// and t, so the cells' own u and v are replaced while generation is on. There is one strip per
// pair of neighbouring columns, 2 x rows vertices each. With fewer than two columns nothing is
// drawn.
void DrawWater(const CZelvansWater& water) {
    glTranslatef(-0.5f * static_cast<float>(water.rows) * water.spacing, 0.0f,
                 -0.5f * static_cast<float>(water.cols) * water.spacing);
    if (water.materials) glBindTexture(GL_TEXTURE_2D, TextureToBind(water.materials->textureId));
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    WaterCell* const* rowTable = static_cast<WaterCell* const*>(water.vertices);
    if (rowTable) {
        for (unsigned c = 0; c + 1 < water.cols; ++c) {
            glBegin(GL_TRIANGLE_STRIP);
            for (unsigned r = 0; r < water.rows; ++r) {
                EmitCell(rowTable[r][c]);
                EmitCell(rowTable[r][c + 1]);
            }
            glEnd();
        }
    }
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
}

// The clear colour is saved, set to transparent black, and put back at the end so the host's
// colour survives. Each quad is 2 x size on a side, centred on its particle in the x-y plane of
// the system's frame. That frame is moved to the system's location and turned about y by
// orientation.y degrees.
void DrawParticles(const CZelvansParticleSystem& system) {
    GLfloat savedClear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, savedClear);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glEnable(GL_COLOR_MATERIAL);
    glDisable(GL_DEPTH_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glBindTexture(GL_TEXTURE_2D, TextureToBind(system.textureId));
    glPushMatrix();
    const Vector& location = system.position.location;
    glTranslatef(location.x, location.y, location.z);
    glRotatef(system.position.orientation.y, 0.0f, 1.0f, 0.0f);
    for (const CZelvansParticle& particle : system.particles) {
        // Skips particles with a negative age; the negated comparison also skips a NaN age.
        if (!(particle.age >= 0.0f)) continue;
        glColor4f(particle.color.x, particle.color.y, particle.color.z, particle.alpha);
        glPushMatrix();
        glTranslatef(particle.position.x, particle.position.y, particle.position.z);
        const float s = particle.size;
        glBegin(GL_TRIANGLE_STRIP);
        glTexCoord2f(1.0f, 1.0f);
        glVertex2f(s, s);
        glTexCoord2f(0.0f, 1.0f);
        glVertex2f(-s, s);
        glTexCoord2f(1.0f, 0.0f);
        glVertex2f(s, -s);
        glTexCoord2f(0.0f, 0.0f);
        glVertex2f(-s, -s);
        glEnd();
        glPopMatrix();
    }
    glPopMatrix();
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glClearColor(savedClear[0], savedClear[1], savedClear[2], savedClear[3]);
}

}  // namespace

// Polygon mode and culling are set even for static models of other names, which draw nothing here.
void DrawStatic(const CZelvansModelStatic& model, unsigned flags) {
    if (flags & RF_WIREFRAME) {
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        glDisable(GL_CULL_FACE);
    } else {
        glPolygonMode(GL_FRONT, GL_FILL);
        glEnable(GL_CULL_FACE);
    }
    if (NameIs(model.name, SKY_DOME_MODEL_NAME)) {
        DrawSkyDome(model, flags);
    } else if (NameIs(model.name, GROUND_MODEL_NAME)) {
        DrawGround(model, flags);
    }
}

// The push and pop keep the water's centring translation from reaching later models. A particle
// system draws only when it is active and RF_PARTICLES is set.
void DrawDynamic(const CZelvansModelDynamic& model, unsigned flags) {
    glPushMatrix();
    if (NameIs(model.name, WATER_MODEL_NAME)) {
        DrawWater(static_cast<const CZelvansWater&>(model));
    } else if (NameStartsWith(model.name, PARTICLE_SYSTEM_NAME_PREFIX)) {
        const auto& system = static_cast<const CZelvansParticleSystem&>(model);
        if ((flags & RF_PARTICLES) && system.active) DrawParticles(system);
    }
    glPopMatrix();
}

}  // namespace zelvaner
