/*
 * Adapts the editor's FsmPainter calls to a QPainter held by reference. setPen and setBrush set
 * the state that later rectangle and ellipse calls draw with. text switches to a black pen for one
 * call and then restores the caller's pen. The constructor turns antialiasing off and sets an
 * opaque white background, so text is drawn on white.
 */
#include "ui/qt_painter.h"

#include <QBrush>
#include <QColor>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QPoint>
#include <QRect>
#include <QString>

namespace movegraph {

namespace {

QColor ToQColor(FsmColor c) {
    return QColor(c.r, c.g, c.b);
}

// The outline is drawn inside the box, as the canvas expects.
QRect InnerRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom, int penWidth) {
    // Shrinks the box by the pen width, split across the two sides: with pen 1, left 10 and right
    // 20 give x 10..18; with pen 3, the inset is 1 and x runs 11..17.
    const int inset = penWidth / 2;
    return QRect(QPoint(left + inset, top + inset),
                 QPoint(right - 1 - (penWidth - inset), bottom - 1 - (penWidth - inset)));
}

}  // namespace

QtFsmPainter::QtFsmPainter(QPainter& painter) : painter_(painter) {
    painter_.setRenderHint(QPainter::Antialiasing, false);
    painter_.setBackgroundMode(Qt::OpaqueMode);
    painter_.setBackground(Qt::white);
}

void QtFsmPainter::setPen(FsmColor color, int width) {
    QPen pen(ToQColor(color));
    pen.setWidth(width);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    painter_.setPen(pen);
}

void QtFsmPainter::setBrush(FsmColor color) {
    painter_.setBrush(QBrush(ToQColor(color)));
}

void QtFsmPainter::rectangle(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
    painter_.drawRect(InnerRect(left, top, right, bottom, painter_.pen().width()));
}

void QtFsmPainter::ellipse(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
    painter_.drawEllipse(InnerRect(left, top, right, bottom, painter_.pen().width()));
}

void QtFsmPainter::polyline(const FsmPixel* points, int count) {
    // Only the first eight points are drawn; longer runs are cut to fit this fixed buffer.
    QPoint line[8];
    if (count > 8) count = 8;
    for (int i = 0; i < count; ++i) line[i] = QPoint(points[i].x, points[i].y);
    painter_.drawPolyline(line, count);
}

void QtFsmPainter::text(std::int32_t x, std::int32_t y, const char* utf8) {
    // Saved so later shapes keep the caller's pen colour and width.
    const QPen saved = painter_.pen();
    painter_.setPen(Qt::black);
    const QFontMetrics metrics(painter_.font());
    // y is the top of the text; QPainter places the baseline at the point, so the ascent is added.
    painter_.drawText(QPoint(x, y + metrics.ascent()), QString::fromUtf8(utf8));
    painter_.setPen(saved);
}

}  // namespace movegraph
