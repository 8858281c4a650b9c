// The drawing area of the main window. It paints the current document and
// hands mouse and key events to the window, which owns the interaction.
#pragma once

#include <functional>

#include <QWidget>

namespace movegraph {

class FsmDocument;

class Canvas : public QWidget {
    Q_OBJECT
public:
    explicit Canvas(QWidget* parent = nullptr);

    void setDocument(const FsmDocument* document) { document_ = document; }

    std::function<void(QMouseEvent*)> onMousePress;
    std::function<void(QMouseEvent*)> onMouseMove;
    std::function<void(QMouseEvent*)> onMouseRelease;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    const FsmDocument* document_ = nullptr;
};

}  // namespace movegraph
