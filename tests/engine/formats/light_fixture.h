// A spot light file with all thirteen items, shared by the file's tests and
// the world's light tests.
#pragma once

inline constexpr char kSpotFile[] =
    "Name Lamp\n"
    "Type 12\n"
    "User 0x10\n"
    "Ambient 0.1 0.2 0.3 1\n"
    "Diffuse 0.4 0.5 0.6 1\n"
    "Specular 0.7 0.8 0.9 1\n"
    "Position 1 2 3 0.5\n"
    "Constant 2\n"
    "Linear 0.25\n"
    "Quadratic 0.125\n"
    "SpotDirection 0 -1 0\n"
    "SpotCutoff 45\n"
    "SpotExponent 3\n";
