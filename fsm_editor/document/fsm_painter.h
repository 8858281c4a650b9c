// The drawing surface the document paints the canvas through. The window
// supplies an implementation on top of its toolkit; tests record the calls.
// Coordinates are canvas pixels. Rectangles and ellipses are given by their
// left, top, right and bottom edges and are outlined with the current pen and
// filled with the current brush; polylines use the current pen only.
#pragma once

#include <cstdint>

namespace movegraph {

struct FsmColor {
    std::uint8_t r, g, b;
    bool operator==(const FsmColor& o) const { return r == o.r && g == o.g && b == o.b; }
};

// The document's own colours and the stock ones it draws with.
namespace colors {
constexpr FsmColor kRed{255, 0, 0};
constexpr FsmColor kGreen{0, 255, 0};
constexpr FsmColor kYellow{255, 255, 0};
constexpr FsmColor kBlue{100, 100, 255};
constexpr FsmColor kGray{128, 128, 128};
constexpr FsmColor kLightGray{192, 192, 192};
constexpr FsmColor kWhite{255, 255, 255};
constexpr FsmColor kBlack{0, 0, 0};
}  // namespace colors

// Width of the document's line pens; the stock black pen is 1 pixel wide.
constexpr int kLinePenWidth = 3;

struct FsmPixel {
    std::int32_t x, y;
};

class FsmPainter {
public:
    virtual ~FsmPainter() = default;
    virtual void setPen(FsmColor color, int width) = 0;
    virtual void setBrush(FsmColor color) = 0;
    virtual void rectangle(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) = 0;
    virtual void ellipse(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) = 0;
    // `points` holds `count` entries (0..8).
    virtual void polyline(const FsmPixel* points, int count) = 0;
    // Black text on an opaque white background, top-left corner at (x, y).
    virtual void text(std::int32_t x, std::int32_t y, const char* utf8) = 0;
};

}  // namespace movegraph
