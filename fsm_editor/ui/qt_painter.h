// FsmPainter on top of a QPainter, drawing the way the canvas expects:
// rectangles and ellipses cover left..right-1 and top..bottom-1 including
// their outline; text is black on an opaque white background.
#pragma once

#include "document/fsm_painter.h"

class QPainter;

namespace movegraph {

class QtFsmPainter final : public FsmPainter {
public:
    explicit QtFsmPainter(QPainter& painter);

    void setPen(FsmColor color, int width) override;
    void setBrush(FsmColor color) override;
    void rectangle(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) override;
    void ellipse(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) override;
    void polyline(const FsmPixel* points, int count) override;
    void text(std::int32_t x, std::int32_t y, const char* utf8) override;

private:
    QPainter& painter_;
};

}  // namespace movegraph
