// The preview's drawing: a QOpenGLWidget whose context the renderer plug-in
// draws the preview scene into, loaded and driven as a host does.
#pragma once

#include <functional>

#include <QOpenGLWidget>
#include <QString>

namespace movegraph {

class PreviewScene;

class PreviewView : public QOpenGLWidget {
    Q_OBJECT
public:
    PreviewView(PreviewScene& scene, QWidget* parent = nullptr);
    ~PreviewView() override;

    // Whether an OpenGL context can be made here at all (not on the offscreen
    // platform without GL); the panel shows a message instead when not.
    static bool OpenGlAvailable();
    // Where the renderer plug-in is looked for, in order.
    static QStringList PluginPlaces();

    // Frames drawn since the view was made.
    long long framesDrawn() const { return framesDrawn_; }
    // Says why nothing is drawn ("" while drawing).
    QString problem() const { return problem_; }
    std::function<void(const QString&)> onProblem;

protected:
    void initializeGL() override;
    void resizeGL(int width, int height) override;
    void paintGL() override;

private:
    void fail(const QString& why);
    void shutDown();

    PreviewScene& scene_;
    bool started_ = false;
    int texturesOf_ = -1;  // the scene generation whose textures are loaded
    long long framesDrawn_ = 0;
    QString problem_;
};

}  // namespace movegraph
