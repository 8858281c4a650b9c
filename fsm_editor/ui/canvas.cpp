/*
 * Implements the canvas view, in which a document point equals origin_ plus the screen point
 * divided by zoom_. Painting scales and translates the painter so the document draws in its own
 * coordinates, then draws the rubber band on top in plain pixels. The middle button and the wheel
 * change the view here. Other mouse and key events go to the window's callbacks, each only when
 * that callback is set.
 */
#include "ui/canvas.h"

#include <algorithm>
#include <cmath>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "document/fsm_document.h"
#include "ui/qt_painter.h"

namespace movegraph {

namespace {

// One notch of a mouse wheel: 120 units of angle delta.
constexpr double kWheelNotch = 120.0;
// Zoom factor for one wheel notch; it is raised to the notch count, so fractional deltas zoom
// smoothly.
constexpr double kZoomPerNotch = 1.15;
// Distance in screen pixels that one notch scrolls, divided by zoom_ to get document units.
constexpr double kPixelsPerNotch = 60.0;

}  // namespace

Canvas::Canvas(QWidget* parent) : QWidget(parent) {
    setObjectName("canvas");
    // Mouse moves without a button matter: the item under the cursor lights up.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent fills the whole widget white first, so Qt need not erase it beforehand.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(200, 150);
}

QPoint Canvas::toDocument(QPointF screen) const {
    // floor(x + 0.5) rounds to the nearest unit. Example: origin 10, zoom 2, screen 5 gives 10 +
    // 2.5 + 0.5, which floors to 13.
    return QPoint(static_cast<int>(std::floor(origin_.x() + screen.x() / zoom_ + 0.5)),
                  static_cast<int>(std::floor(origin_.y() + screen.y() / zoom_ + 0.5)));
}

QPointF Canvas::toScreen(QPointF document) const {
    return (document - origin_) * zoom_;
}

void Canvas::setView(QPointF origin, double zoom) {
    origin_ = origin;
    // Every view change passes through here, so zoom is always clamped and viewChanged always
    // fires.
    zoom_ = std::clamp(zoom, kMinZoom, kMaxZoom);
    update();
    emit viewChanged();
}

void Canvas::zoomAbout(QPointF screen, double factor) {
    const double zoom = std::clamp(zoom_ * factor, kMinZoom, kMaxZoom);
    // anchor is the document point under the cursor at the old zoom; the new origin keeps it under
    // the same pixel. Example: origin 0, zoom 1, screen 100, factor 2 gives anchor 100 and new
    // origin 50, and (100 - 50) * 2 is 100 again.
    const QPointF anchor = origin_ + screen / zoom_;
    setView(anchor - screen / zoom, zoom);
}

void Canvas::fitTo(const QRect& area) {
    if (area.isEmpty()) return;
    const double margin = 20;
    const double zx = (width() - 2 * margin) / area.width(), zy = (height() - 2 * margin) / area.height();
    // The fit leaves a 20-pixel margin on each side and never zooms in beyond 1.0.
    const double zoom = std::clamp(std::min({zx, zy, 1.0}), kMinZoom, kMaxZoom);
    const QPointF centre = QRectF(area).center();
    // The origin is chosen so the centre of the area lands in the middle of the widget.
    setView(centre - QPointF(width(), height()) / (2 * zoom), zoom);
}

void Canvas::centreOn(QPointF document) {
    setView(document - QPointF(width(), height()) / (2 * zoom_), zoom_);
}

QPoint Canvas::visibleCentre() const {
    return toDocument(QPointF(width() / 2, height() / 2));
}

void Canvas::setHover(const FsmHover& hover) {
    // Only kind and index are compared, so mouse moves over the same item cause no repaint.
    if (hover.kind == hover_.kind && hover.index == hover_.index) return;
    hover_ = hover;
    update();
}

void Canvas::setRubberBand(const QRect& band) {
    rubberBand_ = band;
    update();
}

void Canvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    // Without a document, the canvas stays blank white.
    if (!document_) return;
    painter.save();
    painter.scale(zoom_, zoom_);
    painter.translate(-origin_);
    QtFsmPainter adapter(painter);
    DrawDocument(*document_, adapter, hover_);
    painter.restore();
    // Drawn after restore, so the band is in canvas pixels and is not scaled.
    if (!rubberBand_.isEmpty()) {
        painter.setPen(QPen(QColor(0, 120, 215), 1, Qt::DashLine));
        painter.setBrush(QColor(0, 120, 215, 40));
        painter.drawRect(rubberBand_);
    }
}

void Canvas::mousePressEvent(QMouseEvent* event) {
    // The middle button always pans; the window's press callback never sees it.
    if (event->button() == Qt::MiddleButton) {
        panning_ = true;
        panFrom_ = event->position();
        setCursor(Qt::ClosedHandCursor);
        return;
    }
    if (onMousePress) onMousePress(event);
}

void Canvas::mouseMoveEvent(QMouseEvent* event) {
    if (panning_) {
        const QPointF delta = event->position() - panFrom_;
        panFrom_ = event->position();
        // Dragging right by delta pixels moves the origin left by delta / zoom_, so the document
        // follows the cursor.
        setView(origin_ - delta / zoom_, zoom_);
        return;
    }
    if (onMouseMove) onMouseMove(event);
}

void Canvas::mouseDoubleClickEvent(QMouseEvent* event) {
    // A non-left double-click, or a left one with no handler, counts as an ordinary press.
    if (event->button() == Qt::LeftButton && onDoubleClick) {
        onDoubleClick(event);
    } else {
        mousePressEvent(event);
    }
}

void Canvas::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::MiddleButton) {
        panning_ = false;
        unsetCursor();
        return;
    }
    if (onMouseRelease) onMouseRelease(event);
}

void Canvas::wheelEvent(QWheelEvent* event) {
    const QPoint angle = event->angleDelta();
    if (event->modifiers() & Qt::ControlModifier) {
        // Two notches zoom by 1.15 squared; a negative delta zooms out by the same rule.
        zoomAbout(event->position(), std::pow(kZoomPerNotch, angle.y() / kWheelNotch));
    } else {
        // Wheel down shows what lies below; Shift turns it sideways.
        QPointF notches(angle.x() / kWheelNotch, angle.y() / kWheelNotch);
        if (event->modifiers() & Qt::ShiftModifier) notches = QPointF(notches.y(), notches.x());
        // Wheel down gives a negative y delta, which raises the origin and so shows lower content.
        setView(origin_ - notches * kPixelsPerNotch / zoom_, zoom_);
    }
    event->accept();
}

void Canvas::leaveEvent(QEvent* event) {
    // Nothing stays lit once the mouse is elsewhere.
    setHover(FsmHover{});
    QWidget::leaveEvent(event);
}

void Canvas::keyPressEvent(QKeyEvent* event) {
    // The event reaches QWidget only when there is no callback or the callback returns false.
    if (onKeyPress && onKeyPress(event)) return;
    QWidget::keyPressEvent(event);
}

void Canvas::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Shift) setCursor(Qt::ArrowCursor);
    QWidget::keyReleaseEvent(event);
}

}  // namespace movegraph
