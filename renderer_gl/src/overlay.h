// The 2D overlay of game-mode frames and the host's text.
#pragma once

namespace zelvaner {

struct RendererContext;

// Draws the visible 2D objects of the world in overlay space; leaves the
// clear colour black.
void DrawOverlay(const RendererContext& context);
// Draws `text` with the bitmap font at `fontBase`; characters outside 32..127
// are skipped, since they have no list in the font.
void PrintText(const RendererContext& context, unsigned fontBase, int x, int y, const float* rgb,
               const char* text);

}  // namespace zelvaner
