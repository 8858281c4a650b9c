// Editor aids: reference grid, axes, skeletons and oriented bounding boxes.
#pragma once

class CZelvansCamera;
class CZelvansWorld;
class CZelvansModelAnimated;

namespace zelvaner {

// The grid of one frame: N lines each side of the origin, `spacing` apart.
struct GridLayout {
    int lines;
    float spacing;
};

// Layout for a trackball at distance x zoom `d`; updates the spacing kept
// between frames. False when d is not a finite number (no grid then).
bool TrackballGridLayout(float d, GridLayout& layout);
// Layout for any other camera, by zoom.
GridLayout ZoomGridLayout(float zoom);
// Forgets the spacing kept from earlier trackball grids.
void ResetGridSpacing();

void DrawGrid(const CZelvansCamera& camera, unsigned view);
void DrawAxes(float length);
void DrawSkeletons(const CZelvansWorld& world);
// Draws the model's boxes, red when hit since the last frame, else green, and
// clears their hit marks.
void DrawOrientedBoxes(CZelvansModelAnimated& model);

}  // namespace zelvaner
