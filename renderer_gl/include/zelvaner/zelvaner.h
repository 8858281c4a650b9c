/// @file
/// ZelvanerGL: the OpenGL renderer plug-in that draws a Zelvans world.
///
/// A host loads the plug-in at run time (dlopen / LoadLibrary), makes its own
/// OpenGL context current and drives the plug-in through the ten C entry points
/// below. The plug-in owns no window and no context and never advances the
/// world; it reads the engine's objects directly through their field layouts.
///
/// Calling order: ZelvanerStartup first; ZelvanerRenderInit once the context is
/// current; after the world is filled ZelvanerCreate(ZELVANER_CREATE_LISTS),
/// ZelvanerSet(ZELVANER_SET_TEXTURES) and ZelvanerSet(ZELVANER_SET_LIGHTS);
/// ZelvanerCreate(ZELVANER_CREATE_FONT) before printing; ZelvanerResize when the
/// window or camera changes; each frame ZelvanerRender, then ZelvanerPrint; at
/// the end ZelvanerRenderUninit and ZelvanerShutdown, before the world goes.
/// Every entry point except Startup and Shutdown needs the host's context
/// current on the calling thread. Single-threaded; nothing is locked.
#pragma once

#include <cstdint>

class CZelvansWorld;
class CZelvansCamera;

#if defined(_WIN32)
#if defined(ZELVANER_BUILDING)
#define ZELVANER_API __declspec(dllexport)
#else
#define ZELVANER_API __declspec(dllimport)
#endif
#else
#define ZELVANER_API __attribute__((visibility("default")))
#endif

/// @def ZELVANER_API
/// Marks the plug-in's exported entry points.
/// @def ZELVANER_CALL
/// Calling convention of the entry points: callee-pops (stdcall) on 32-bit Windows.
#if defined(_WIN32) && !defined(_WIN64)
#define ZELVANER_CALL __stdcall
#else
#define ZELVANER_CALL
#endif

// Render flags: the `flags` argument of ZelvanerRender.

constexpr unsigned RF_WIREFRAME = 0x1;    ///< polygons as lines, no face culling
constexpr unsigned RF_FLAT = 0x2;         ///< flat shading of models
constexpr unsigned RF_TEXTURES = 0x8;     ///< textures are bound and drawn
constexpr unsigned RF_GRID = 0x10;        ///< editor mode: reference grid
constexpr unsigned RF_AXES = 0x20;        ///< editor mode: coordinate axes
constexpr unsigned RF_SKELETON = 0x40;    ///< editor mode: joints and bones
constexpr unsigned RF_GAME = 0x80;        ///< game mode; clear = editor mode
constexpr unsigned RF_MIRROR = 0x100;     ///< game mode: models drawn a second time mirrored in y
constexpr unsigned RF_PARTICLES = 0x200;  ///< particle systems are drawn
constexpr unsigned RF_BOXES =
    0x400;  ///< game mode: hit boxes over the models (editor mode always shows them)

// Flags of ZelvanerResize.

constexpr unsigned ZELVANER_RESIZE_OVERLAY = 0x1;  ///< the overlay space follows the camera's size

// Kinds of ZelvanerSet.

/// Argument: char* folder where a texture whose own path fails is looked for
/// by its base name (with or without a trailing separator), may be null.
constexpr int ZELVANER_SET_TEXTURES = 1;
constexpr int ZELVANER_SET_OVERLAY_SIZE = 2;  ///< argument: int[2] width, height in pixels
constexpr int ZELVANER_SET_CLEAR_COLOR = 3;   ///< argument: float[4] r, g, b, a
constexpr int ZELVANER_SET_LIGHTS = 4;        ///< argument not read

// Kinds of ZelvanerCreate.

constexpr unsigned ZELVANER_CREATE_FONT = 1;   ///< record: FontRecord, size: sizeof(FontRecord)
constexpr unsigned ZELVANER_CREATE_LISTS = 2;  ///< display lists of the sky dome and the ground

/// Failure of an entry point (the engine's general failure code).
constexpr std::uint32_t ZELVANER_FAIL = 0xF0000000u;

/// The font of ZelvanerCreate(ZELVANER_CREATE_FONT): the parameters of a Win32
/// CreateFontA call. 56 bytes with 32-bit pointers; 64 with 64-bit pointers.
/// On systems without Win32 fonts the plug-in reads faceName, height (pixels,
/// negative or positive), weight (700 and above is bold) and italic.
struct FontRecord {
    std::int32_t height;            ///< character height in pixels (negative or positive)
    std::int32_t width;             ///< average width; 0 = from the height (Windows only)
    std::int32_t escapement;        ///< tenths of a degree (Windows only)
    std::int32_t orientation;       ///< tenths of a degree (Windows only)
    std::int32_t weight;            ///< 400 normal, 700 and above bold
    std::uint32_t italic;           ///< nonzero: italic
    std::uint32_t underline;        ///< nonzero: underlined (Windows only)
    std::uint32_t strikeOut;        ///< nonzero: struck out (Windows only)
    std::uint32_t charSet;          ///< Windows character set (Windows only)
    std::uint32_t outputPrecision;  ///< Windows output precision (Windows only)
    std::uint32_t clipPrecision;    ///< Windows clip precision (Windows only)
    std::uint32_t quality;          ///< Windows quality (Windows only)
    std::uint32_t pitchAndFamily;   ///< Windows pitch and family (Windows only)
    const char* faceName;           ///< font name, e.g. "Arial" (matched by fontconfig on Linux)
};

/// On the 32-bit platform the record is the 56 bytes hosts there pass.
static_assert(sizeof(void*) != 4 || sizeof(FontRecord) == 56,
              "FontRecord must be 56 bytes with 32-bit pointers");

extern "C" {

/// Creates the renderer context for `world` (not owned). 0, or ZELVANER_FAIL
/// when it cannot be allocated. A second call replaces the context.
ZELVANER_API std::uint32_t ZELVANER_CALL ZelvanerStartup(CZelvansWorld* world);
/// Destroys the context, if any. Always 0.
ZELVANER_API std::uint32_t ZELVANER_CALL ZelvanerShutdown();
/// Sets the fixed OpenGL state. Always 0.
ZELVANER_API std::uint32_t ZELVANER_CALL ZelvanerRenderInit();
/// Does nothing. Always 0.
ZELVANER_API std::uint32_t ZELVANER_CALL ZelvanerRenderUninit();
/// Viewport, clear colour and projection for `camera`, whose width and height
/// the host has set. `reserved` is not read. 0, or ZELVANER_FAIL before
/// ZelvanerStartup or with a null camera.
ZELVANER_API std::uint32_t ZELVANER_CALL ZelvanerResize(CZelvansCamera* camera, unsigned reserved,
                                                        unsigned flags);
/// Draws one frame seen through `camera`; `view` selects the side an
/// orthographic camera looks from (2..7). 0, or ZELVANER_FAIL before
/// ZelvanerStartup or with a null camera.
ZELVANER_API std::uint32_t ZELVANER_CALL ZelvanerRender(CZelvansCamera* camera, unsigned view,
                                                        unsigned flags);
/// See the ZELVANER_SET_ kinds; other kinds do nothing. 0; ZELVANER_FAIL
/// before ZelvanerStartup, for a null argument where one is read, and for
/// ZELVANER_SET_TEXTURES when a named texture file was not found or not
/// decoded (its materials then hold textureId 0 and draw untextured).
ZELVANER_API std::uint32_t ZELVANER_CALL ZelvanerSet(int kind, void* argument);
/// ZELVANER_CREATE_FONT: the display-list base of a 96-glyph bitmap font
/// (characters 32..127), or ZELVANER_FAIL (wrong size, no font, no lists).
/// ZELVANER_CREATE_LISTS: 0. Other kinds: 0, nothing done.
ZELVANER_API std::uint32_t ZELVANER_CALL ZelvanerCreate(unsigned kind, void* record, int size);
/// Does nothing. Always 0.
ZELVANER_API std::uint32_t ZELVANER_CALL ZelvanerDestroy(unsigned unused);
/// Draws `text` at overlay pixel (x, y), origin bottom left, in colour
/// rgb[0..2] with the font whose base ZelvanerCreate returned. Characters
/// outside 32..127 are skipped.
ZELVANER_API void ZELVANER_CALL ZelvanerPrint(unsigned fontBase, int x, int y, float* rgb, char* text);

}  // extern "C"
