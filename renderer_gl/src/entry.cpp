// The ten C entry points and the renderer context.
#include <zelvaner/zelvaner.h>

#include <new>

#include <zelvans/world.h>

#include "context.h"
#include "debug_draw.h"
#include "font.h"
#include "frame.h"
#include "gl.h"
#include "model_pass.h"
#include "overlay.h"
#include "skinning.h"
#include "textures.h"

namespace zelvaner {
namespace {
// Process-wide renderer state. It is null before ZelvanerStartup and after ZelvanerShutdown, so
// every entry point that touches the world checks it first.
RendererContext* g_context = nullptr;
}

RendererContext* Context() {
    return g_context;
}
void SetContext(RendererContext* context) {
    g_context = context;
}

}  // namespace zelvaner

using namespace zelvaner;

extern "C" {

ZELVANER_API std::uint32_t ZELVANER_CALL ZelvanerStartup(CZelvansWorld* world) {
    // The nothrow form turns a failed allocation into ZELVANER_FAIL rather than an exception
    // crossing the C boundary. In that case any previous context stays in place.
    RendererContext* context = new (std::nothrow) RendererContext{world, 0, 0};
    if (!context) return ZELVANER_FAIL;
    // A second start-up replaces the context; the old one holds nothing that
    // anyone else refers to, so it is freed rather than leaked.
    delete Context();
    SetContext(context);
    ResetGridSpacing();
    return 0;
}

ZELVANER_API std::uint32_t ZELVANER_CALL ZelvanerShutdown() {
    // Deleting a null pointer does nothing, so a shutdown without a start-up, or a second
    // shutdown, is harmless. The skinning scratch is released either way.
    delete Context();
    SetContext(nullptr);
    ReleaseSkinningScratch();
    return 0;
}

ZELVANER_API std::uint32_t ZELVANER_CALL ZelvanerRenderInit() {
    // Only fixed GL state is set here, so a current GL context must already exist.
    SetInitialState();
    return 0;
}

ZELVANER_API std::uint32_t ZELVANER_CALL ZelvanerRenderUninit() {
    return 0;
}

ZELVANER_API std::uint32_t ZELVANER_CALL ZelvanerResize(CZelvansCamera* camera, unsigned reserved,
                                                        unsigned flags) {
    RendererContext* context = Context();
    // The world given at start-up may be null, so it is checked along with the context and the
    // camera.
    if (!context || !context->world || !camera) return ZELVANER_FAIL;
    Resize(*context, *camera, flags);
    return 0;
}

ZELVANER_API std::uint32_t ZELVANER_CALL ZelvanerRender(CZelvansCamera* camera, unsigned view,
                                                        unsigned flags) {
    RendererContext* context = Context();
    if (!context || !context->world || !camera) return ZELVANER_FAIL;
    RenderFrame(*context, *camera, view, flags);
    return 0;
}

ZELVANER_API std::uint32_t ZELVANER_CALL ZelvanerSet(int kind, void* argument) {
    // The clear colour goes straight to GL and needs no context, so it works even before start-up.
    // The argument must point at four floats in RGBA order.
    if (kind == ZELVANER_SET_CLEAR_COLOR) {
        if (!argument) return ZELVANER_FAIL;
        const float* rgba = static_cast<const float*>(argument);
        glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
        return 0;
    }
    // Kinds this renderer does not handle report success and are never checked against the
    // context.
    if (kind != ZELVANER_SET_TEXTURES && kind != ZELVANER_SET_OVERLAY_SIZE && kind != ZELVANER_SET_LIGHTS) {
        return 0;
    }
    RendererContext* context = Context();
    if (!context || !context->world) return ZELVANER_FAIL;
    switch (kind) {
        case ZELVANER_SET_TEXTURES:
            // A texture that was not found must not pass as drawn: the host
            // hears of it, and the materials concerned hold textureId 0.
            if (LoadAllTextures(*context->world, static_cast<const char*>(argument)) != 0)
                return ZELVANER_FAIL;
            break;
        case ZELVANER_SET_OVERLAY_SIZE: {
            if (!argument) return ZELVANER_FAIL;
            // Two ints, width then height. They hold until the next such call or a resize with
            // ZELVANER_RESIZE_OVERLAY.
            const int* size = static_cast<const int*>(argument);
            context->overlayWidth = size[0];
            context->overlayHeight = size[1];
            break;
        }
        case ZELVANER_SET_LIGHTS:
            UploadLights(*context->world);
            break;
    }
    return 0;
}

ZELVANER_API std::uint32_t ZELVANER_CALL ZelvanerCreate(unsigned kind, void* record, int size) {
    if (kind == ZELVANER_CREATE_FONT) {
        // The size must equal this build's FontRecord exactly, so a record of another layout is
        // refused rather than misread.
        if (!record || size != static_cast<int>(sizeof(FontRecord))) return ZELVANER_FAIL;
        return CreateBitmapFont(*static_cast<const FontRecord*>(record));
    }
    if (kind == ZELVANER_CREATE_LISTS) {
        RendererContext* context = Context();
        if (!context || !context->world) return ZELVANER_FAIL;
        CompileDisplayLists(*context->world);
    }
    // Every other creation kind, known or not, reports success.
    return 0;
}

// Ignores its argument; the font display lists made by ZelvanerCreate are not deleted here.
ZELVANER_API std::uint32_t ZELVANER_CALL ZelvanerDestroy(unsigned) {
    return 0;
}

ZELVANER_API void ZELVANER_CALL ZelvanerPrint(unsigned fontBase, int x, int y, float* rgb, char* text) {
    RendererContext* context = Context();
    // Printing has no status to return, so a missing context, colour or text just skips the text.
    if (!context || !rgb || !text) return;
    PrintText(*context, fontBase, x, y, rgb, text);
}

}  // extern "C"
