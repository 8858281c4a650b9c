// assetgen: writes the bundled demo assets into a folder. Run by the build, so
// the repository holds no binary assets; every file is also a test fixture.
//
//   assetgen OUTDIR
#include <sys/stat.h>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "formats.h"
#include "formats/fsm/fsm_file.h"
#include "formats/fsm/fsm_graph.h"

using namespace assetgen;

namespace {

// Deterministic value noise in [0, 1) so the textures are the same on every build.
float Noise(int x, int y, int seed) {
    unsigned h = static_cast<unsigned>(x) * 374761393u + static_cast<unsigned>(y) * 668265263u +
                 static_cast<unsigned>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xFFFF) / 65536.0f;
}

std::uint8_t Clamp(float v) {
    return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

Rgb Shade(Rgb c, float f) {
    return {Clamp(c.r * f), Clamp(c.g * f), Clamp(c.b * f)};
}

// A fighter's suit: a base colour with a lighter stripe and a dark belt band.
Bytes SuitTexture(Rgb base) {
    return Bmp24(64, 64, [base](int x, int y) {
        float f = 0.85f + 0.15f * Noise(x, y, 3);
        if (x >= 28 && x < 36) f += 0.35f;
        if (y < 6) f *= 0.5f;
        return Shade(base, f);
    });
}

// The opponent's suit as an 8-bit palettised image: a ramp of reds.
Bytes RedSuitTexture() {
    std::vector<Rgb> palette;
    for (int i = 0; i < 16; ++i)
        palette.push_back({Clamp(90 + i * 11), Clamp(15 + i * 4), Clamp(20 + i * 3)});
    return Bmp8(64, 64, palette, [](int x, int y) {
        int v = 8 + static_cast<int>(Noise(x, y, 5) * 4);
        if (x >= 28 && x < 36) v += 4;
        if (y < 6) v -= 7;
        return static_cast<std::uint8_t>(v < 0 ? 0 : v > 15 ? 15 : v);
    });
}

Bytes SkinTexture() {
    return Bmp24(64, 64, [](int x, int y) {
        float f = 0.92f + 0.08f * Noise(x, y, 7);
        return Shade(Rgb{235, 190, 150}, f);
    });
}

// Stone tiles with dark grout, one tile per ground cell.
Bytes GroundTexture() {
    return Bmp24(128, 128, [](int x, int y) {
        const bool grout = x < 3 || y < 3 || (x >= 64 && x < 67) || (y >= 64 && y < 67);
        const int tile = (x / 64) + 2 * (y / 64);
        float f = 0.8f + 0.2f * Noise(x / 4, y / 4, 11 + tile);
        Rgb stone = tile % 3 == 0 ? Rgb{150, 140, 120} : Rgb{135, 128, 112};
        return grout ? Rgb{60, 55, 50} : Shade(stone, f);
    });
}

// Row 0 is the horizon (v = 0 on the dome), the top row the zenith.
Bytes SkyTexture() {
    return Bmp24(256, 128, [](int x, int y) {
        float t = y / 127.0f;
        Rgb horizon{200, 225, 245}, zenith{40, 95, 185};
        Rgb c{Clamp(horizon.r + (zenith.r - horizon.r) * t), Clamp(horizon.g + (zenith.g - horizon.g) * t),
              Clamp(horizon.b + (zenith.b - horizon.b) * t)};
        // Soft cloud bands in the lower half.
        float cloud = Noise(x / 16, y / 6, 13) * Noise(x / 8, y / 3, 17);
        if (t < 0.6f && cloud > 0.45f) {
            float k = (cloud - 0.45f) * 1.2f;
            c = {Clamp(c.r + (255 - c.r) * k), Clamp(c.g + (255 - c.g) * k), Clamp(c.b + (255 - c.b) * k)};
        }
        return c;
    });
}

// A sphere map of a bright sky above a darker sea for the water's reflection.
Bytes WaterEnvironmentTexture() {
    return Bmp24(128, 128, [](int x, int y) {
        float dx = (x - 63.5f) / 64.0f, dy = (y - 63.5f) / 64.0f;
        float r = std::sqrt(dx * dx + dy * dy);
        float f = 0.75f + 0.25f * Noise(x / 3, y / 3, 19);
        Rgb c = dy > 0 ? Rgb{120, 180, 230} : Rgb{20, 80, 130};
        if (r > 0.95f) c = {30, 60, 100};
        return Shade(c, f);
    });
}

// A round glow, 8-bit: index 0 black (invisible under additive blending).
Bytes SparkTexture() {
    std::vector<Rgb> palette;
    for (int i = 0; i < 32; ++i) palette.push_back({Clamp(i * 8.3f), Clamp(i * 8.0f), Clamp(i * 6.0f)});
    return Bmp8(32, 32, palette, [](int x, int y) {
        float dx = (x - 15.5f) / 16.0f, dy = (y - 15.5f) / 16.0f;
        float v = 1.0f - std::sqrt(dx * dx + dy * dy);
        v = v < 0 ? 0 : v * v;
        return static_cast<std::uint8_t>(v * 31.0f);
    });
}

// The panel behind the health bars, 8-bit: a bevelled dark frame.
Bytes PanelTexture() {
    std::vector<Rgb> palette = {{20, 20, 28}, {60, 60, 80}, {110, 110, 140}, {180, 180, 200}};
    return Bmp8(128, 16, palette, [](int x, int y) {
        if (y == 15 || x == 0) return std::uint8_t{3};
        if (y == 0 || x == 127) return std::uint8_t{1};
        return static_cast<std::uint8_t>((x / 4 + y / 4) % 2 == 0 ? 0 : 1);
    });
}

// "HIT" in block letters, white on black, for an additively blended title.
Bytes HitTexture() {
    static const char* glyphs[5] = {
        "X...X.XXXXX.XXXXX", "X...X...X.....X..", "XXXXX...X.....X..",
        "X...X...X.....X..", "X...X.XXXXX...X..",
    };
    return Bmp24(128, 32, [](int x, int y) {
        // 17 x 5 cells of 7 pixels, centred; y = 0 is the bottom row.
        int gx = (x - 4) / 7, gy = 4 - (y - 6) / 4;
        bool on = x >= 4 && gx < 17 && y >= 6 && y < 26 && gy >= 0 && gy < 5 && glyphs[gy][gx] == 'X';
        return on ? Rgb{255, 255, 255} : Rgb{0, 0, 0};
    });
}

MaterialDef Material(const char* name, float r, float g, float b, const char* texture) {
    return {
        name,   {r * 0.4f, g * 0.4f, b * 0.4f, 1}, {r, g, b, 1}, {0.3f, 0.3f, 0.3f, 1}, {0, 0, 0, 1}, 0.2f,
        texture};
}

bool Emit(const std::string& dir, const std::string& name, const Bytes& bytes) {
    if (WriteFile(dir + "/" + name, bytes)) return true;
    std::fprintf(stderr, "assetgen: %s/%s: cannot write\n", dir.c_str(), name.c_str());
    return false;
}

bool Emit(const std::string& dir, const std::string& name, const std::string& text) {
    if (WriteFile(dir + "/" + name, text)) return true;
    std::fprintf(stderr, "assetgen: %s/%s: cannot write\n", dir.c_str(), name.c_str());
    return false;
}

// The demo graph as the engine's writer writes it, so opening and saving it in
// the editor changes nothing; empty when the reader refuses it.
std::string CanonicalMoveGraph() {
    const std::string text = MoveGraphText();
    auto graph = std::make_unique<zelvans::fsm::FsmGraph>();
    const char* reason = "";
    if (!zelvans::fsm::ReadFsm(text.data(), text.size(), *graph, &reason)) {
        std::fprintf(stderr, "assetgen: fighter.fsm: %s\n", reason);
        return {};
    }
    return zelvans::fsm::WriteFsm(*graph);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || std::string(argv[1]) == "--help") {
        std::fprintf(argc == 2 ? stdout : stderr, "usage: assetgen OUTDIR\n");
        return argc == 2 ? 0 : 2;
    }
    const std::string dir = argv[1];
    mkdir(dir.c_str(), 0755);

    bool ok = true;
    ok &= Emit(dir, "fighter.ms3d",
               MilkShapeFile({Material("skin", 0.95f, 0.8f, 0.65f, "fighter_skin.bmp"),
                              Material("suit", 0.6f, 0.7f, 1.0f, "fighter_suit_blue.bmp")}));
    ok &= Emit(dir, "opponent.ms3d",
               MilkShapeFile({Material("skin", 0.95f, 0.8f, 0.65f, "fighter_skin.bmp"),
                              Material("suit", 1.0f, 0.6f, 0.55f, "fighter_suit_red.bmp")}));
    for (const auto& m : Moves()) ok &= Emit(dir, m.name + ".zva", AnimationFile(m));
    ok &= Emit(dir, "fighter_punch.bvh", BvhText(MoveNamed("punch")));

    ok &= Emit(dir, "fighter_skin.bmp", SkinTexture());
    ok &= Emit(dir, "fighter_suit_blue.bmp", SuitTexture({50, 90, 200}));
    ok &= Emit(dir, "fighter_suit_red.bmp", RedSuitTexture());
    ok &= Emit(dir, "ground.bmp", GroundTexture());
    ok &= Emit(dir, "sky.bmp", SkyTexture());
    ok &= Emit(dir, "water_env.bmp", WaterEnvironmentTexture());
    ok &= Emit(dir, "spark.bmp", SparkTexture());
    ok &= Emit(dir, "panel.bmp", PanelTexture());
    ok &= Emit(dir, "hit.bmp", HitTexture());

    ok &= Emit(dir, "key.light",
               LightText({"KeyLight",
                          2,
                          {0.35f, 0.35f, 0.4f, 1},
                          {0.95f, 0.9f, 0.8f, 1},
                          {1, 1, 1, 1},
                          {0.4f, 1.0f, 0.7f, 0},
                          1,
                          0,
                          0}));
    ok &= Emit(dir, "fill.light",
               LightText({"FillLight",
                          4,
                          {0.1f, 0.1f, 0.15f, 1},
                          {0.35f, 0.4f, 0.6f, 1},
                          {0, 0, 0, 1},
                          {-30, 25, -30, 1},
                          1,
                          0.002f,
                          0}));
    ok &= Emit(dir, "spark.particles", SparkSettingsText());
    const std::string graph = CanonicalMoveGraph();
    ok &= !graph.empty() && Emit(dir, "fighter.fsm", graph);
    if (!WriteStageProp(dir + "/lantern.3ds")) {
        std::fprintf(stderr, "assetgen: %s/lantern.3ds: cannot write\n", dir.c_str());
        ok = false;
    }
    return ok ? 0 : 1;
}
