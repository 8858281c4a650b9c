/// @file
/// The model names the engine gives the objects it generates. The renderer
/// picks how to draw a model by these names, compared without regard to the
/// case of A to Z, so both sides take them from here.
#pragma once

constexpr char GROUND_MODEL_NAME[] = "Default FlatGround";  ///< the ground of AddFlatGround
constexpr char SKY_DOME_MODEL_NAME[] = "Zelvan SkyDome";    ///< the sky of AddSkyDome
constexpr char WATER_MODEL_NAME[] = "Default Water";        ///< the water of AddWater
/// A particle system's model name is this prefix followed by its own name.
constexpr char PARTICLE_SYSTEM_NAME_PREFIX[] = "Particle System";
