// zelvans-view headless: frames come out, show the scene, and bad input is
// refused with one line naming the file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "stb_image.h"

#include "run_command.h"
#include "test_paths.h"

#ifdef ZELVANS_VIEW_PATH

namespace {

using zelvans::testing::TempPath;

struct Image {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
    const unsigned char* At(int x, int y) const { return &rgb[(static_cast<std::size_t>(y) * w + x) * 3]; }
};

Image LoadPng(const std::string& path) {
    Image img;
    int channels = 0;
    unsigned char* data = stbi_load(path.c_str(), &img.w, &img.h, &channels, 3);
    if (data) {
        img.rgb.assign(data, data + static_cast<std::size_t>(img.w) * img.h * 3);
        stbi_image_free(data);
    }
    return img;
}

// No display; llvmpipe on the host's own thread, as in the renderer's tests
// (the leak checker of sanitizer builds has crashed on its worker threads).
CommandResult View(const std::string& args) {
    return RunCommand(Quoted(ZELVANS_VIEW_PATH) + " --headless " + args,
                      "DISPLAY= LP_NUM_THREADS=0 MESA_SHADER_CACHE_DISABLE=true");
}

// Counts pixels in a region that satisfy a colour test.
template <typename F>
int CountIn(const Image& img, int x0, int y0, int x1, int y1, F test) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += test(img.At(x, y)) ? 1 : 0;
    return n;
}

TEST(HostHeadless, DemoFramesShowSkyGroundFightersAndAHit) {
    const std::string out = TempPath("view_frames");
    const std::string script = std::string(ZELVANS_SOURCE_DIR) + "/examples/fight/demo_fight.txt";
    const CommandResult r =
        View("--frames 75 --size 320x240 --inputs " + Quoted(script) + " --out " + Quoted(out));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("frames written to " + out), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("frame 18: P1 Punch hits P2"), std::string::npos) << "the first punch lands\n"
                                                                           << r.out;

    const Image first = LoadPng(out + "/frame_0000.png");
    ASSERT_EQ(first.w, 320);
    ASSERT_EQ(first.h, 240);
    // Sky at the top: blue above red and green.
    const unsigned char* sky = first.At(160, 3);
    EXPECT_GT(sky[2], sky[0] + 30) << int(sky[0]) << "," << int(sky[1]) << "," << int(sky[2]);
    // Ground in the lower part (above the text lines): grey stone tiles,
    // neither sky blue nor the black of an empty buffer.
    auto stone = [](const unsigned char* p) {
        return p[0] > 70 && std::abs(p[0] - p[1]) < 30 && p[2] < p[0] + 60 && p[2] > p[0] - 30;
    };
    EXPECT_GT(CountIn(first, 0, 150, 320, 185, stone), 320 * 35 / 4);
    // Where the fighters stand: the red suit and skin.
    auto red = [](const unsigned char* p) { return p[0] > 90 && p[0] > p[1] * 3 / 2 && p[0] > p[2] * 3 / 2; };
    auto skin = [](const unsigned char* p) { return p[0] > 120 && p[0] > p[2] + 40 && p[1] > p[2] + 10; };
    EXPECT_GT(CountIn(first, 64, 48, 256, 200, red), 30);
    EXPECT_GT(CountIn(first, 64, 48, 256, 200, skin), 10);
    // Every frame was written.
    const Image last = LoadPng(out + "/frame_0074.png");
    ASSERT_EQ(last.w, 320);
}

TEST(HostHeadless, UnreadableInputGivesOneLineAndNonZeroExit) {
    const std::string missing = TempPath("nothing_here.ms3d");
    const std::string garbage = TempPath("garbage_model.ms3d");
    const std::string folder = TempPath("script_folder");
    mkdir(folder.c_str(), 0755);
    ASSERT_TRUE(zelvans::testing::WriteFileBytes(garbage, std::vector<unsigned char>(40, 'x')));
    struct Case {
        std::string args;
        std::string message;
        int code;
    };
    const Case cases[] = {
        {"--model " + Quoted(missing), missing + ": cannot open: No such file or directory", 1},
        {"--model " + Quoted(garbage), garbage + ": not a MilkShape 3D version 4 file", 1},
        {"--model " + Quoted(AssetPath("fighter.ms3d")) + " --anim " + Quoted(AssetPath("sky.bmp")),
         "sky.bmp: not a valid animation file", 1},
        {"--frames zero", "--frames needs a positive number", 2},
        {"--size 12", "--size needs WIDTHxHEIGHT", 2},
        {"--inputs " + Quoted(folder), folder + ": is a folder, not an input script", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const CommandResult r = View(c.args);
        EXPECT_EQ(r.exitCode, c.code);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        if (c.code == 1) {
            int lines = 0;
            for (char ch : r.err) lines += ch == '\n';
            EXPECT_EQ(lines, 1) << r.err;
        }
    }
}

TEST(HostHeadless, HelpStatesTheFrameDefaults) {
    const CommandResult r = RunCommand(Quoted(ZELVANS_VIEW_PATH) + " --help");
    EXPECT_EQ(r.exitCode, 0);
    // Headless: 120 frames, or with a script up to two seconds after its last frame.
    EXPECT_NE(r.out.find("(headless default: 120, or with --inputs two seconds\n"
                         "                    after the script's last frame)"),
              std::string::npos)
        << r.out;
}

TEST(HostHeadless, ShowsTheUsersOwnFiles) {
    const std::string out = TempPath("view_custom");
    const CommandResult model = View(
        "--frames 3 --size 160x120 --out " + Quoted(out) + " --model " + Quoted(AssetPath("opponent.ms3d")) +
        " --anim " + Quoted(AssetPath("kick.zva")) + " --particles " + Quoted(AssetPath("spark.particles")));
    ASSERT_EQ(model.exitCode, 0) << model.err;
    EXPECT_EQ(LoadPng(out + "/frame_0002.png").w, 160);
    const CommandResult bvh =
        View("--frames 3 --size 160x120 --bvh " + Quoted(AssetPath("fighter_punch.bvh")));
    EXPECT_EQ(bvh.exitCode, 0) << bvh.err;
    const CommandResult prop = View("--frames 2 --size 160x120 --model " + Quoted(AssetPath("lantern.3ds")));
    EXPECT_EQ(prop.exitCode, 0) << prop.err;
}

}  // namespace

#endif  // ZELVANS_VIEW_PATH
