/*
 * Draws a PreviewScene into this widget's OpenGL context through a renderer plug-in that is loaded
 * once per process, from the first place in PluginPlaces that loads. initializeGL loads the
 * plug-in, starts it against the scene's world and sets up its lists and lights. paintGL loads the
 * textures again whenever the scene's generation changes, marks the live boxes and renders.
 * shutDown reverses the startup and runs when the context is about to be destroyed or in the
 * destructor, whichever comes first. A failure is kept in problem_ and passed to onProblem, and
 * started_ stays false, so resizeGL and paintGL then draw nothing.
 */
#include "ui/preview_view.h"

#include <zelvaner/loader.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QOffscreenSurface>
#include <QOpenGLContext>

#include <string>

#include "ui/preview_scene.h"

namespace movegraph {

namespace {

// The plug-in is loaded once and stays loaded, as in every host.
zelvaner::Plugin& Renderer() {
    static zelvaner::Plugin plugin;
    return plugin;
}

// Returns at once once a library is loaded; otherwise it tries each place in order and stops at
// the first that loads, collecting one reason per failed place for the message. A place that is
// not a file never reaches LoadPlugin, so its reason is "not found".
bool LoadRenderer(QString& error) {
    if (Renderer().library) return true;
    QStringList reasons;
    for (const QString& place : PreviewView::PluginPlaces()) {
        std::string why;
        if (QFileInfo(place).isFile() &&
            zelvaner::LoadPlugin(QDir::toNativeSeparators(place).toLocal8Bit().constData(), Renderer(), why))
            return true;
        reasons << (why.empty() ? place + ": not found" : QString::fromLocal8Bit(why.c_str()));
    }
    error = QStringLiteral("The renderer plug-in could not be loaded: ") + reasons.join("; ");
    return false;
}

}  // namespace

PreviewView::PreviewView(PreviewScene& scene, QWidget* parent) : QOpenGLWidget(parent), scene_(scene) {
    setObjectName("previewView");
    setMinimumSize(160, 120);
}

PreviewView::~PreviewView() {
    // Shutting down needs the context current; started_ is false here when aboutToBeDestroyed has
    // already shut the renderer down.
    if (started_ && context()) {
        makeCurrent();
        shutDown();
        doneCurrent();
    }
}

// Creating a context is not enough: the result is true only when the context can be made current
// on a real offscreen surface.
bool PreviewView::OpenGlAvailable() {
    QOpenGLContext probe;
    if (!probe.create()) return false;
    QOffscreenSurface surface;
    surface.setFormat(probe.format());
    surface.create();
    const bool current = surface.isValid() && probe.makeCurrent(&surface);
    if (current) probe.doneCurrent();
    return current;
}

// The build's explicit plug-in path comes first, then the lib/zelvans folder next to the
// executable's folder, then the executable's own folder; each is left out when its macro is not
// defined.
QStringList PreviewView::PluginPlaces() {
    QStringList places;
#ifdef MOVEGRAPH_RENDERER_PLUGIN
    places << QString(MOVEGRAPH_RENDERER_PLUGIN);
#endif
    const QString dir = QCoreApplication::applicationDirPath();
#ifdef MOVEGRAPH_RENDERER_NAME
    places << dir + "/../lib/zelvans/" MOVEGRAPH_RENDERER_NAME << dir + "/" MOVEGRAPH_RENDERER_NAME;
#endif
    return places;
}

void PreviewView::fail(const QString& why) {
    problem_ = why;
    if (onProblem) onProblem(why);
}

void PreviewView::initializeGL() {
    QString error;
    // Every failure goes through fail() with started_ still false.
    if (!LoadRenderer(error)) return fail(error);
    if (!scene_.world() || Renderer().Startup(scene_.world()) != 0)
        return fail("The renderer could not start.");
    Renderer().RenderInit();
    Renderer().Create(ZELVANER_CREATE_LISTS, nullptr, 0);
    Renderer().Set(ZELVANER_SET_LIGHTS, nullptr);
    started_ = true;
    // Generations count up from 0, so -1 never matches; textures are therefore loaded on the first
    // paint, including after a new context.
    texturesOf_ = -1;
    // Qt can destroy a widget's context and call initializeGL again for a new one; the renderer's
    // GL resources are released while the old context can still be made current.
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, [this] {
        makeCurrent();
        shutDown();
        doneCurrent();
    });
}

void PreviewView::shutDown() {
    if (!started_) return;
    // Cleared first, so a second call (the destructor after aboutToBeDestroyed) does nothing.
    started_ = false;
    Renderer().RenderUninit();
    Renderer().Shutdown();
}

void PreviewView::resizeGL(int width, int height) {
    if (!started_ || !scene_.camera()) return;
    // The camera is framed in physical pixels: at a ratio of 2, a 400 x 300 widget frames 800 x
    // 600.
    const qreal ratio = devicePixelRatio();
    scene_.frameCamera(float(width * ratio), float(height * ratio));
    Renderer().Resize(scene_.camera(), 0, ZELVANER_RESIZE_OVERLAY);
}

void PreviewView::paintGL() {
    if (!started_ || !scene_.camera()) return;
    if (texturesOf_ != scene_.generation()) {
        // A new model: its textures, from its own folder.
        texturesOf_ = scene_.generation();
        QByteArray folder = QDir::toNativeSeparators(scene_.textureFolder()).toLocal8Bit();
        Renderer().Set(ZELVANER_SET_TEXTURES, folder.isEmpty() ? nullptr : folder.data());
        // Framing again uses the new model's height for the camera distance and clip planes.
        resizeGL(width(), height());
    }
    // Must come before Render on every frame, because the renderer clears the marks as it draws.
    scene_.markLiveBoxes();
    // Resizing and drawing set the clear colour of their own: the preview's goes last.
    float clear[4] = {0.16f, 0.18f, 0.22f, 1.0f};
    Renderer().Set(ZELVANER_SET_CLEAR_COLOR, clear);
    Renderer().Render(scene_.camera(), 0, RF_GAME | RF_TEXTURES | RF_BOXES);
    ++framesDrawn_;
}

}  // namespace movegraph
