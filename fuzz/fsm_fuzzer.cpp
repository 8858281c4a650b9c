// libFuzzer target for the .FSM reader. A file the reader accepts must write
// back to text that reads again and writes identically, and the document's
// geometry (drawing, hit tests, moves, scrolling, the grid) must stay defined
// for whatever coordinates the file holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "document/fsm_draw.h"
#include "document/fsm_painter.h"
#include "formats/fsm/fsm_file.h"
#include "formats/fsm/fsm_validate.h"

namespace {

// Counts the pen, brush, rectangle and ellipse calls, and sums polyline x values and text bytes,
// so that every drawing call's arguments are read.
class CountingPainter final : public movegraph::FsmPainter {
public:
    void setPen(movegraph::FsmColor, int) override { ++calls; }
    void setBrush(movegraph::FsmColor) override { ++calls; }
    void rectangle(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override { ++calls; }
    void ellipse(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override { ++calls; }
    void polyline(const movegraph::FsmPixel* points, int count) override {
        // Casting to unsigned lets the sum wrap for any coordinate, negative or huge, instead of
        // overflowing a signed integer.
        for (int i = 0; i < count; ++i) sum += static_cast<std::uint32_t>(points[i].x);
    }
    void text(std::int32_t, std::int32_t, const char* utf8) override {
        while (*utf8) sum += static_cast<unsigned char>(*utf8++);
    }
    std::uint64_t calls = 0;
    std::uint32_t sum = 0;
};

// Each query and edit runs on the first valid transition and the first valid state only. The
// coordinates are then pushed to the int32 extremes before snapping, deleting, duplicating and a
// second draw.
void ExerciseGeometry(movegraph::FsmDocument& doc) {
    using namespace movegraph;
    CountingPainter painter;
    DrawDocument(doc, painter);
    for (std::int32_t t = 0; t < kMaxTransitions; ++t) {
        if (!doc.validTransition(t)) continue;
        const FsmPoint& p = doc.transitions[t].points[0];
        doc.findTransitionSegmentAt(p.x, p.y);
        doc.findTransitionPointAt(p.x, p.y);
        doc.insertPoint(t, p.x, p.y, 0);
        break;
    }
    for (std::int32_t s = 0; s < kMaxStates; ++s) {
        if (!doc.validState(s)) continue;
        doc.findStateAt(doc.states[s].x, doc.states[s].y);
        doc.moveState(s, doc.states[s].x - 7, doc.states[s].y + 3);
        break;
    }
    if (doc.validShortcut(0)) doc.moveShortcut(0, 0, 0);
    // The largest positive and negative offsets put any addition in the shift, and in the snapping
    // after it, against the ends of the int32 range.
    doc.shiftAll(INT32_MAX, INT32_MIN);
    doc.snapToGrid();
    if (doc.validState(doc.startingState)) doc.deleteState(doc.startingState);
    ValidateFsm(doc);
    // This is the widest rectangle an int32 can give, so the selection test meets extreme
    // coordinates on every side.
    doc.selectInside(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
    doc.duplicateStates(doc.selectedStates(), 13, -7);
    doc.makeNamesUnique();
    doc.deleteSelection();
    DrawDocument(doc, painter);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace movegraph;
    auto doc = std::make_unique<FsmDocument>();
    const char* reason = nullptr;
    // A refusal must come with a reason; if the reader gives none, the run aborts.
    if (!ReadFsm(reinterpret_cast<const char*>(data), size, *doc, &reason)) {
        if (!reason) std::abort();
        return 0;
    }
    const std::string text = WriteFsm(*doc);
    auto again = std::make_unique<FsmDocument>();
    // The written text must read back and write identically, so the writer never produces
    // something the reader refuses.
    if (!ReadFsm(text.data(), text.size(), *again, &reason)) std::abort();
    if (WriteFsm(*again) != text) std::abort();
    ExerciseGeometry(*doc);
    return 0;
}
