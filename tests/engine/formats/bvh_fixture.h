// Generated BVH texts for the tests, the fuzzer seeds and the benchmarks.
#pragma once

#include <cstdio>
#include <string>

namespace animtest {

// A 6-channel root, `chain` 3-channel joints each inside the previous, an End
// Site at the tip, and `frames` frames of motion.
inline std::string ChainBvh(int chain, int frames, const char* frameTime = "0.0333333",
                            const char* eol = "\n") {
    std::string s = std::string("HIERARCHY") + eol + "ROOT Hips" + eol + "{" + eol + "  OFFSET 0 0 0" + eol +
                    "  CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation" + eol;
    for (int i = 0; i < chain; ++i) {
        s += "JOINT J" + std::to_string(i) + eol + "{" + eol + "OFFSET 0 " + std::to_string(i + 1) + " 0" +
             eol + "CHANNELS 3 Zrotation Xrotation Yrotation" + eol;
    }
    s += std::string("End Site") + eol + "{" + eol + "OFFSET 0 1 0" + eol + "}" + eol;
    for (int i = 0; i < chain; ++i) s += std::string("}") + eol;
    s += std::string("}") + eol + "MOTION" + eol + "Frames: " + std::to_string(frames) + eol +
         "Frame Time: " + frameTime + eol;
    char number[32];
    for (int f = 0; f < frames; ++f) {
        std::snprintf(number, sizeof number, "%d.5 %d 0 ", f, 2 * f);
        s += number;
        s += "90 -45 10";
        for (int i = 0; i < chain; ++i) {
            std::snprintf(number, sizeof number, " %d 0.5 -0.25", f % 360);
            s += number;
        }
        s += eol;
    }
    return s;
}

}  // namespace animtest
