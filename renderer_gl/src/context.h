// The one renderer context, created by ZelvanerStartup.
#pragma once

class CZelvansWorld;

namespace zelvaner {

struct RendererContext {
    CZelvansWorld* world;  // not owned
    // Overlay space in pixels (text and 2D objects); set by a resize with the
    // overlay flag or by ZelvanerSet, 0 until then.
    int overlayWidth;
    int overlayHeight;
};

// The current context; null before ZelvanerStartup and after ZelvanerShutdown.
RendererContext* Context();
void SetContext(RendererContext* context);

}  // namespace zelvaner
