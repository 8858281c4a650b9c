// The drawing area of the main window. It paints the current document
// through a view (a position and a zoom factor) that only the view commands,
// the wheel and middle-button panning change; the saved coordinates never
// move with it. Left and right button events go to the window, which owns
// the editing.
#pragma once

#include <functional>

#include <QPointF>
#include <QRect>
#include <QWidget>

#include "document/fsm_draw.h"

namespace movegraph {

class FsmDocument;

class Canvas : public QWidget {
    Q_OBJECT
public:
    explicit Canvas(QWidget* parent = nullptr);

    void setDocument(const FsmDocument* document) { document_ = document; }

    // Document coordinates of a canvas pixel, and back.
    QPoint toDocument(QPointF screen) const;
    QPointF toScreen(QPointF document) const;
    // Document coordinate at the top-left corner, and pixels per unit.
    QPointF viewOrigin() const { return origin_; }
    double zoom() const { return zoom_; }
    void setView(QPointF origin, double zoom);
    // Zooms by `factor`, keeping the document point under `screen` in place.
    void zoomAbout(QPointF screen, double factor);
    // Shows the whole rectangle (document coordinates), zoomed out if needed.
    void fitTo(const QRect& documentArea);
    // Scrolls so that the document point is in the middle.
    void centreOn(QPointF document);
    QPoint visibleCentre() const;

    void setHover(const FsmHover& hover);
    const FsmHover& hover() const { return hover_; }
    // A rubber band in canvas pixels; an empty rectangle hides it.
    void setRubberBand(const QRect& band);

    std::function<void(QMouseEvent*)> onMousePress;
    std::function<void(QMouseEvent*)> onMouseMove;
    std::function<void(QMouseEvent*)> onMouseRelease;
    std::function<void(QMouseEvent*)> onDoubleClick;  // left button
    std::function<bool(QKeyEvent*)> onKeyPress;       // true when it was used

    static constexpr double kMinZoom = 0.05;
    static constexpr double kMaxZoom = 4.0;

signals:
    void viewChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    const FsmDocument* document_ = nullptr;
    QPointF origin_{0, 0};
    double zoom_ = 1.0;
    FsmHover hover_;
    QRect rubberBand_;
    bool panning_ = false;
    QPointF panFrom_;
};

}  // namespace movegraph
