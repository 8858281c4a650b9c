// The model pass: skinned models in game or editor mode, then the static and
// dynamic models; and the display lists of the static models.
#pragma once

class CZelvansWorld;

namespace zelvaner {

// Draws every model of the world with the render flags; skinned models come
// from the positions of the frame's SkinWorld.
void DrawModels(CZelvansWorld& world, unsigned flags);
// Compiles one display list per static model, in slot order, and stores its
// name in the model's displayList.
void CompileDisplayLists(CZelvansWorld& world);

}  // namespace zelvaner

class CZelvansModel;
struct Group;
struct Material;

namespace zelvaner {

// A group's material: the first of its material indices; null for 255 or an
// index outside the model's materials.
const Material* GroupMaterial(const CZelvansModel& model, const Group& group);

}  // namespace zelvaner
