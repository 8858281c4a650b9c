// The editor's canvas with the largest document it holds (256 states, 512
// lines): one full repaint at actual size and zoomed out to the whole graph,
// one drag step (move and repaint), and the problem list the panel redoes
// after each edit. Drawn offscreen into an image of a typical canvas size.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <memory>
#include <string>

#include "document/fsm_document.h"
#include "formats/fsm/fsm_validate.h"
#include "ui/canvas.h"

namespace {

using namespace movegraph;

std::unique_ptr<FsmDocument> LargeGraph() {
    auto doc = std::make_unique<FsmDocument>();
    for (int i = 0; i < kMaxStates; ++i) {
        // 16 states per row, 220 apart across and 180 down: i = 17 sits at (220, 180).
        const std::int32_t s = doc->createState((i % 16) * 220, (i / 16) * 180);
        CopyName(doc->states[s].animationFileName, "move.zva");
    }
    for (int i = 0; i < kMaxTransitions; ++i) {
        // Each state starts two transitions. Odd i goes to the next state and even i to the state
        // one row below, both wrapping: i = 511 runs 255 to 0, and i = 510 runs 255 to 15.
        const std::int32_t from = i / 2, to = (i % 2) ? (from + 1) % kMaxStates : (from + 16) % kMaxStates;
        const std::int32_t t = doc->addTransition(doc->states[from].x + 100, doc->states[from].y + 50);
        FsmTransition& tr = doc->transitions[t];
        // The end point is placed at the target state's position, 50 lower.
        tr.points[1] = FsmPoint{1, doc->states[to].x, doc->states[to].y + 50};
        // Every third line (171 of 512) gets an extra bend point, so repaints also draw bent
        // lines.
        if (i % 3 == 0) doc->insertPoint(t, doc->states[from].x + 150, doc->states[from].y + 140, 0);
        tr.fromState = tr.fromName = from;
        tr.toState = tr.toName = to;
        // Button commands cycle through 16, 32, 64 and 128.
        tr.buttonCommand = 16u << (i % 4);
        tr.connected = 1;
    }
    return doc;
}

struct Fixture {
    std::unique_ptr<FsmDocument> doc = LargeGraph();
    Canvas canvas;
    QImage image{1280, 800, QImage::Format_RGB32};

    explicit Fixture(bool zoomedOut) {
        // The canvas takes the image's size, so what it lays out matches what is drawn.
        canvas.resize(image.size());
        canvas.setDocument(doc.get());
        // The grid spans 16 x 220 by 16 x 180 = 3520 x 2880. Fitting that into 1280 x 800 shows
        // the whole graph.
        if (zoomedOut) canvas.fitTo(QRect(0, 0, 16 * 220, 16 * 180));
    }
    void repaint() {
        QPainter painter(&image);
        canvas.render(&painter);
    }
};

void BM_CanvasRepaint(benchmark::State& state) {
    // Argument 0 draws at actual size and argument 1 draws zoomed out.
    Fixture f(state.range(0) != 0);
    for (auto _ : state) f.repaint();
    state.counters["zoom"] = f.canvas.zoom();
}
BENCHMARK(BM_CanvasRepaint)->Arg(0)->Arg(1)->ArgNames({"zoomedOut"})->Unit(benchmark::kMillisecond);

void BM_CanvasDragStep(benchmark::State& state) {
    Fixture f(true);
    int step = 0;
    for (auto _ : state) {
        ++step;
        // The position changes on every step and repeats every 120 steps (the least common
        // multiple of 40 and 30), so each repaint follows a real move.
        f.doc->moveState(120, 1000 + (step % 40), 1200 + (step % 30));
        f.repaint();
    }
}
BENCHMARK(BM_CanvasDragStep)->Unit(benchmark::kMillisecond);

void BM_ProblemList(benchmark::State& state) {
    auto doc = LargeGraph();
    for (auto _ : state)
        benchmark::DoNotOptimize(ValidateFsm(*doc, [](const char*) { return std::string(); }));
}
BENCHMARK(BM_ProblemList)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Set before QApplication is constructed, so the benchmark needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
