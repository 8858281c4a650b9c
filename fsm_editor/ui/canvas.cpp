#include "ui/canvas.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "document/fsm_draw.h"
#include "ui/qt_painter.h"

namespace movegraph {

Canvas::Canvas(QWidget* parent) : QWidget(parent) {
    setObjectName("canvas");
    // Mouse moves without a button matter: a pasted state follows the cursor.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(200, 150);
}

void Canvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (!document_) return;
    QtFsmPainter adapter(painter);
    DrawDocument(*document_, adapter);
}

void Canvas::mousePressEvent(QMouseEvent* event) {
    if (onMousePress) onMousePress(event);
}

void Canvas::mouseMoveEvent(QMouseEvent* event) {
    if (onMouseMove) onMouseMove(event);
}

void Canvas::mouseReleaseEvent(QMouseEvent* event) {
    if (onMouseRelease) onMouseRelease(event);
}

void Canvas::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Shift) setCursor(Qt::ArrowCursor);
    QWidget::keyReleaseEvent(event);
}

}  // namespace movegraph
