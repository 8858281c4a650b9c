// Renderer benchmarks: skinning once per vertex against skinning at every
// triangle corner, and the frame time of a reference scene drawn headless
// through the plug-in (EGL surfaceless on Mesa's llvmpipe, 800 x 600).
//
// Reference scene: two skinned fighters of about 5,000 triangles each, a
// ground, a sky dome, a 64 x 64 water surface, one particle system with 1,000
// live particles, four 2D objects and one line of text.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include <zelvans/joint.h>
#include <zelvans/model.h>
#include <zelvans/world.h>

#include "bench_statistics.h"

// The skinning of the plug-in, built against the same engine layouts.
#include "skinning.h"

namespace {

constexpr int kGridColumns = 51;  // 51 x 50 points: 4,900 triangles
constexpr int kGridRows = 50;
constexpr int kJoints = 20;

// A tube-like fighter: a grid wrapped around the y axis, each vertex skinned
// to the two joints nearest its height.
CZelvansModelAnimated* BuildFighter(float x) {
    auto* model = new CZelvansModelAnimated();
    std::snprintf(model->name, sizeof model->name, "fighter");
    for (int j = 0; j < kJoints; ++j) {
        CZelvansJoint* joint = nullptr;
        model->AddNewJoint(&joint, j == 0 ? NO_INDEX : static_cast<unsigned>(j - 1));
        joint->translation[1].initial = j == 0 ? 0.0f : 2.0f;
        joint->rotation[2].initial = 0.02f * static_cast<float>(j);
    }
    model->numVertices = kGridColumns * kGridRows;
    model->vertices = new AnimatedVertex[model->numVertices];
    for (int r = 0; r < kGridRows; ++r) {
        for (int c = 0; c < kGridColumns; ++c) {
            AnimatedVertex& v = model->vertices[r * kGridColumns + c];
            const float angle = 6.2831853f * static_cast<float>(c) / (kGridColumns - 1);
            v.location[0] = 5.0f * std::cos(angle);
            v.location[1] = 40.0f * static_cast<float>(r) / (kGridRows - 1);
            v.location[2] = 5.0f * std::sin(angle);
            v.normal[0] = std::cos(angle);
            v.normal[2] = std::sin(angle);
            v.u = static_cast<float>(c) / (kGridColumns - 1);
            v.v = static_cast<float>(r) / (kGridRows - 1);
            const int joint = std::min(kJoints - 2, static_cast<int>(v.location[1] / 2.0f));
            v.jointIndex = static_cast<std::uint8_t>(joint);
            v.numInfluences = 2;
            v.influences[0].jointIndex = static_cast<std::uint8_t>(joint);
            v.influences[0].weight = 0.7f;
            v.influences[1].jointIndex = static_cast<std::uint8_t>(joint + 1);
            v.influences[1].weight = 0.3f;
        }
    }
    const int quads = (kGridColumns - 1) * (kGridRows - 1);
    model->numTriangles = static_cast<std::uint32_t>(2 * quads);
    model->triangles = new Triangle[model->numTriangles];
    int t = 0;
    for (int r = 0; r + 1 < kGridRows; ++r) {
        for (int c = 0; c + 1 < kGridColumns; ++c) {
            const std::uint32_t a = static_cast<std::uint32_t>(r * kGridColumns + c);
            const std::uint32_t b = a + 1, d = a + kGridColumns, e = d + 1;
            const std::uint32_t corners[2][3] = {{a, d, b}, {b, d, e}};
            for (const auto& tri : corners) {
                model->triangles[t].numIndices = 3;
                for (int k = 0; k < 3; ++k) model->triangles[t].indices[k] = tri[k];
                ++t;
            }
        }
    }
    model->numGroups = 1;
    model->groups = new Group[1];
    model->groups[0].numTriangles = model->numTriangles;
    model->groups[0].triangleIndices = new std::uint32_t[model->numTriangles];
    for (std::uint32_t i = 0; i < model->numTriangles; ++i) model->groups[0].triangleIndices[i] = i;
    model->groups[0].numMaterialIndices = 1;
    model->groups[0].materialIndices = new std::uint8_t[1]{0};
    model->numMaterials = 1;
    model->materials = new Material[1];
    model->materials[0].diffuse = Vector(0.8f, 0.6f, 0.5f, 1.0f);
    model->materials[0].ambient = Vector(0.2f, 0.2f, 0.2f, 1.0f);
    model->materials[0].textureId = -1;
    model->InitJoints(0);
    // A pose: every joint bent a little, as playback would leave it.
    for (int j = 0; j < kJoints; ++j) model->joints[j]->rotation[0].current = 0.05f * static_cast<float>(j);
    model->UpdateJoint(0);
    model->position.location = Vector(x, 0, 0, 0);
    return model;
}

void PerCorner(const CZelvansModelAnimated& model, float* sink) {
    for (std::uint32_t t = 0; t < model.numTriangles; ++t) {
        const Triangle& triangle = model.triangles[t];
        for (unsigned k = 0; k < triangle.numIndices; ++k) {
            zelvaner::SkinVertexAtCorner(model, model.vertices[triangle.indices[k]], sink);
            benchmark::DoNotOptimize(sink);
        }
    }
}

// Skins the model's vertices once per iteration, counting vertices as items:
// as each frame does, from the renderer's copy of the skin (made on the first
// call), or straight from the vertex records; positions only, or with normals.
enum class SkinFrom { kCopy, kRecords };
void SkinOncePerVertex(benchmark::State& state, const CZelvansModelAnimated& model, SkinFrom from,
                       bool withNormals = false) {
    std::vector<float> positions(3 * model.numVertices), normalStore(3 * model.numVertices);
    float* normals = withNormals ? normalStore.data() : nullptr;
    zelvaner::SkinCopy copy;
    for (auto _ : state) {
        if (from == SkinFrom::kCopy)
            zelvaner::SkinVertices(model, copy, positions.data(), normals);
        else
            zelvaner::SkinVertices(model, model.numVertices, positions.data(), normals);
        benchmark::DoNotOptimize(positions.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * model.numVertices);
}

void BM_SkinOncePerVertex(benchmark::State& state) {
    CZelvansModelAnimated* model = BuildFighter(0.0f);
    SkinOncePerVertex(state, *model, SkinFrom::kCopy);
    state.counters["triangles"] = model->numTriangles;
    delete model;
}
BENCHMARK(BM_SkinOncePerVertex);

// The skinning goal's own case: 10,000 vertices of four influences each on a
// 60-joint skeleton, skinned once per vertex. Each joint list is shared by
// about 170 vertices, as a limb's skin shares one; with `ownLists` nearly
// every vertex has a list of its own.
CZelvansModelAnimated* BuildFourInfluenceModel(bool ownLists = false) {
    auto* built = new CZelvansModelAnimated;
    CZelvansModelAnimated& model = *built;
    for (unsigned j = 0; j < 60; ++j) {
        CZelvansJoint* joint = nullptr;
        model.AddNewJoint(&joint, j == 0 ? NO_INDEX : j - 1);
        for (unsigned e = 0; e < 16; ++e)
            joint->finalMatrix.m[e] = std::sin(0.37f * static_cast<float>(j * 16 + e));
    }
    model.numVertices = 10000;
    model.vertices = new AnimatedVertex[model.numVertices];
    const float weights[4] = {0.4f, 0.3f, 0.2f, 0.1f};
    for (std::uint32_t i = 0; i < model.numVertices; ++i) {
        AnimatedVertex& v = model.vertices[i];
        v.jointIndex = static_cast<std::uint8_t>(i % 60);
        v.numInfluences = 4;
        for (unsigned k = 0; k < 4; ++k) {
            v.influences[k].jointIndex = static_cast<std::uint8_t>(
                ownLists ? (i * 2654435761u >> (5 + 6 * k)) % 60 : (i + 7 * k) % 60);
            v.influences[k].weight = weights[k];
            for (unsigned c = 0; c < 3; ++c)
                v.influences[k].offset[c] = std::cos(0.01f * static_cast<float>(i + c + k));
        }
        // A unit normal of its own, so every vertex takes the full path.
        const float a = 0.013f * static_cast<float>(i), b = 0.029f * static_cast<float>(i);
        v.normal[0] = std::cos(a) * std::cos(b);
        v.normal[1] = std::sin(a) * std::cos(b);
        v.normal[2] = std::sin(b);
    }
    return built;
}

void BM_SkinFourInfluences(benchmark::State& state) {
    CZelvansModelAnimated* model = BuildFourInfluenceModel();
    SkinOncePerVertex(state, *model, SkinFrom::kCopy);
    delete model;
}
BENCHMARK(BM_SkinFourInfluences)
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", zelvans::bench::Fastest);

// The same with the normals turned as well (what each frame does).
void BM_SkinFourInfluencesWithNormals(benchmark::State& state) {
    CZelvansModelAnimated* model = BuildFourInfluenceModel();
    SkinOncePerVertex(state, *model, SkinFrom::kCopy, true);
    delete model;
}
BENCHMARK(BM_SkinFourInfluencesWithNormals)
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", zelvans::bench::Fastest);

// The same vertices, nearly each with a joint list of its own: the copy's
// slower road for skin that shares no lists.
void BM_SkinFourInfluencesWithNormalsOwnLists(benchmark::State& state) {
    CZelvansModelAnimated* model = BuildFourInfluenceModel(true);
    SkinOncePerVertex(state, *model, SkinFrom::kCopy, true);
    delete model;
}
BENCHMARK(BM_SkinFourInfluencesWithNormalsOwnLists)
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", zelvans::bench::Fastest);

void BM_SkinFourInfluencesFromRecords(benchmark::State& state) {
    CZelvansModelAnimated* model = BuildFourInfluenceModel();
    SkinOncePerVertex(state, *model, SkinFrom::kRecords);
    delete model;
}
BENCHMARK(BM_SkinFourInfluencesFromRecords)
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", zelvans::bench::Fastest);

// The floor under it: only fetching the same 124-byte vertex records, one
// byte per cache line, with no arithmetic.
void BM_ReadVertexRecords(benchmark::State& state) {
    CZelvansModelAnimated* model = BuildFourInfluenceModel();
    const auto* bytes = reinterpret_cast<const unsigned char*>(model->vertices);
    const std::size_t size = sizeof(AnimatedVertex) * model->numVertices;
    for (auto _ : state) {
        unsigned sum = 0;
        for (std::size_t offset = 0; offset < size; offset += 64) sum += bytes[offset];
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * model->numVertices);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(size));
    delete model;
}
BENCHMARK(BM_ReadVertexRecords)->Unit(benchmark::kMicrosecond);

// Items are the model's vertices here too, so the two rates compare directly.
void BM_SkinPerCorner(benchmark::State& state) {
    CZelvansModelAnimated* model = BuildFighter(0.0f);
    float sink[3];
    for (auto _ : state) PerCorner(*model, sink);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * model->numVertices);
    delete model;
}
BENCHMARK(BM_SkinPerCorner);

}  // namespace

#if defined(ZELVANS_BENCH_RENDERER)

#include <memory>
#include <string>

#include <GL/gl.h>

#include <zelvaner/zelvaner.h>
#include <zelvans/camera.h>
#include <zelvans/light.h>
#include <zelvans/overlay2d.h>
#include <zelvans/particles.h>

#include "headless_gl.h"
#include "renderer_plugin.h"
#ifdef ZELVANS_BENCH_FIGHT
#include "viewer.h"
#endif

namespace {

// A headless OpenGL context with the plug-in loaded the way the sample host
// loads it.
struct Host {
    std::unique_ptr<zelvaner::HeadlessGlContext> context;
    RendererPlugin plugin;

    bool Open(std::string& error) {
        context = zelvaner::HeadlessGlContext::Create(800, 600, error);
        return context && plugin.Load(ZELVANER_PLUGIN_PATH, error);
    }

    void Close() { context.reset(); }
};

struct ReferenceScene {
    CZelvansWorld* world = nullptr;
    CZelvansCamera* camera = nullptr;
    unsigned font = 0;

    bool Build(Host& host) {
        if (ZelvansStartup(&world) != 0) return false;
        world->models[world->numModels++] = BuildFighter(-12.0f);
        world->models[world->numModels++] = BuildFighter(12.0f);
        world->AddFlatGround(100.0f, 100.0f, 16, "");
        world->AddSkyDome(500.0f, 16, 16, "");
        world->AddWater(64, 64, 1.0f, 0.1f, 1.0f, "");
        CZelvansParticleSystem* system = nullptr;
        world->AddParticleSystem("1", &system);
        system->Init();
        system->active = true;
        for (unsigned i = 0; i < MAX_PARTICLES; ++i) {
            CZelvansParticle& p = system->particles[i];
            p.age = 0.1f;
            p.alpha = 0.5f;
            p.size = 0.5f;
            p.color = Vector(1.0f, 0.5f, 0.2f, 0.0f);
            p.position = Vector(static_cast<float>(i % 40) - 20.0f, static_cast<float>(i / 40), 0.0f, 0.0f);
        }
        const float rects[4][4] = {
            {10, 10, 200, 40}, {600, 10, 790, 40}, {300, 500, 500, 560}, {20, 540, 120, 590}};
        const std::uint32_t flags[4] = {TWOD_LIT, 0, TWOD_OUTLINE, 0};
        const float colour[3] = {0.9f, 0.2f, 0.2f};
        for (int i = 0; i < 4; ++i) {
            _TWOD_OBJECT_PROP prop{};
            prop.name = "hud";
            prop.startRect = rects[i];
            prop.endRect = rects[i];
            prop.startAlpha = i == 3 ? 0.5f : 1.0f;
            prop.endAlpha = prop.startAlpha;
            prop.color = colour;
            prop.flags = flags[i];
            CZelvans2DObject* object = nullptr;
            world->Add2DObject(&prop, &object);
            object->Start();
        }
        world->AddLight(LIGHT_DIRECTIONAL, "sun");
        world->lights[0]->lightPosition = Vector(0.3f, 1.0f, 0.5f, 0.0f);
        world->AddCamera(CAMERA_TRACKBALL, &camera);
        camera->SetPerspective(45.0f, 800.0f, 600.0f, 1.0f, 2000.0f);
        camera->panScale = 1.0f;
        auto* ball = static_cast<CZelvansTrackballCamera*>(camera);
        ball->distanceScale = 1.0f;
        ball->distance = 90.0f;
        ball->verticalAngle = 15.0f;

        host.plugin.Startup(world);
        host.plugin.RenderInit();
        host.plugin.Create(ZELVANER_CREATE_LISTS, nullptr, 0);
        host.plugin.Set(ZELVANER_SET_TEXTURES, nullptr);
        host.plugin.Set(ZELVANER_SET_LIGHTS, nullptr);
        FontRecord record{};
        record.height = -16;
        record.weight = 400;
        record.faceName = "Arial";
        font = host.plugin.Create(ZELVANER_CREATE_FONT, &record, sizeof record);
        host.plugin.Resize(camera, 0, ZELVANER_RESIZE_OVERLAY);
        return font != ZELVANER_FAIL;
    }

    void Frame(Host& host) {
        host.plugin.Render(camera, 0, RF_GAME | RF_TEXTURES | RF_PARTICLES);
        float white[3] = {1, 1, 1};
        char text[] = "Round 1  Fight!";
        host.plugin.Print(font, 20, 300, white, text);
        glFinish();  // the frame is done only when llvmpipe has drawn it
    }

    void Destroy(Host& host) {
        host.plugin.Shutdown();
        ZelvansShutdown();
    }
};

void BM_ReferenceFrame(benchmark::State& state) {
    Host host;
    ReferenceScene scene;
    std::string error;
    if (!host.Open(error)) {
        state.SkipWithError(("no headless OpenGL context or plug-in: " + error).c_str());
        return;
    }
    if (!scene.Build(host)) {
        state.SkipWithError("the reference scene could not be built");
        return;
    }
    for (auto _ : state) scene.Frame(host);
    // The reported real time per iteration is the frame time.
    scene.Destroy(host);
    host.Close();
}
BENCHMARK(BM_ReferenceFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The renderer's own per-frame CPU work apart from the driver: skinning both
// fighters (the traversal around it is a few hundred calls per frame).
void BM_ReferenceFrameSkinning(benchmark::State& state) {
    CZelvansWorld* world = nullptr;
    ZelvansStartup(&world);
    world->models[world->numModels++] = BuildFighter(-12.0f);
    world->models[world->numModels++] = BuildFighter(12.0f);
    for (auto _ : state) zelvaner::SkinWorld(*world);
    zelvaner::ReleaseSkinningScratch();
    ZelvansShutdown();
}
BENCHMARK(BM_ReferenceFrameSkinning)->Unit(benchmark::kMicrosecond);

#ifdef ZELVANS_BENCH_FIGHT
// The sample host's fight as it plays: the stage, both fighters stepped by
// the move runtime (P2 the computer, P1 idle), sparks, the overlay and text,
// 800 x 600. One iteration is one 60 Hz frame of the host.
void BM_FightFrame(benchmark::State& state) {
    Host host;
    std::string error;
    if (!host.Open(error)) {
        state.SkipWithError(("no headless OpenGL context or plug-in: " + error).c_str());
        return;
    }
    Options options;
    options.headless = true;
    options.printEvents = false;
    Viewer viewer(options, host.plugin);
    if (!viewer.Build(error) || !viewer.StartRenderer(800, 600, error)) {
        state.SkipWithError(error.c_str());
        ZelvansShutdown();
        host.Close();
        return;
    }
    viewer.Start();
    double now = 0;
    for (auto _ : state) {
        viewer.Frame(now);
        glFinish();
        now += 1000.0 / 60.0;
    }
    viewer.Stop();
    host.Close();
}
BENCHMARK(BM_FightFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
#endif

}  // namespace

#endif  // ZELVANS_BENCH_RENDERER
