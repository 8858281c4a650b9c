// What the document draws: boxes before lines, and the colours that tell
// the designer what is selected, starting, attached or free.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/fsm_draw.h"
#include "document/fsm_painter.h"
#include "formats/fsm/fsm_values.h"

using namespace movegraph;

namespace {

// One painter call as recorded, with the brush, pen and width in force at that moment. Rectangles
// and ellipses fill l, t, r, b with their corners. Lines fill them with their first and last
// points. Text puts its position in l and t and leaves r and b at zero.
struct Call {
    std::string kind;  // "rect", "ellipse", "line", "text"
    FsmColor brush;
    FsmColor pen;
    int penWidth;
    std::int32_t l, t, r, b;
    std::string text;
};

// Records every drawing call with the pen and brush current at that moment, so the tests can check
// order and colours without a real surface.
class RecordingPainter final : public FsmPainter {
public:
    // Only stores the pen; it takes effect on later shape calls, exactly as the record shows.
    void setPen(FsmColor color, int width) override {
        pen_ = color;
        width_ = width;
    }
    void setBrush(FsmColor color) override { brush_ = color; }
    void rectangle(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) override {
        calls.push_back({"rect", brush_, pen_, width_, l, t, r, b, ""});
    }
    void ellipse(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) override {
        calls.push_back({"ellipse", brush_, pen_, width_, l, t, r, b, ""});
    }
    // Keeps just the first and last points and writes the point count into text. This lets tests
    // tell a plain two-point line ("2") from a bent line or an arrowhead ("3").
    void polyline(const FsmPixel* p, int n) override {
        calls.push_back(
            {"line", brush_, pen_, width_, p[0].x, p[0].y, p[n - 1].x, p[n - 1].y, std::to_string(n)});
    }
    void text(std::int32_t x, std::int32_t y, const char* s) override {
        calls.push_back({"text", brush_, pen_, width_, x, y, 0, 0, s});
    }
    std::vector<Call> calls;

private:
    // These start at a placeholder colour and a width of -1, so a shape drawn before any setPen or
    // setBrush call shows up in the record instead of passing a colour check by chance.
    FsmColor pen_{1, 2, 3}, brush_{1, 2, 3};
    int width_ = -1;
};

// Uses a fresh painter on each call, so records never build up across draws.
std::vector<Call> Draw(const FsmDocument& doc) {
    RecordingPainter painter;
    DrawDocument(doc, painter);
    return painter.calls;
}

}  // namespace

// Each case adds one state at (10,20) and expects three calls: the outer box, the inner square and
// the name. Worked numbers: r 110 and b 120 give a 100-pixel box from (10,20). The inner square
// runs from 35 to 85, which is 25 pixels in from each side and 50 wide. The text starts at x 12,
// two pixels in.
TEST(FsmDraw, StateBoxesAndInnerSquareColours) {
    auto doc = std::make_unique<FsmDocument>();
    struct Case {
        const char* file;
        std::uint32_t flags;
        bool selected;
        FsmColor inner;
    };
    const Case cases[] = {
        {"", 0, false, colors::kBlack},        {"<none>", 0, false, colors::kBlack},
        {"jab.zva", 0, false, colors::kWhite}, {"jab.zva", 1, false, colors::kBlue},
        {"jab.zva", 1, true, colors::kYellow},
    };
    for (const Case& c : cases) {
        const std::int32_t s = doc->addState(10, 20);
        CopyName(doc->states[s].name, "Jab");
        CopyName(doc->states[s].animationFileName, c.file);
        doc->states[s].flags = c.flags;
        doc->selectedState = c.selected ? s : kNone;
        const std::vector<Call> calls = Draw(*doc);
        ASSERT_EQ(calls.size(), 3u);
        EXPECT_EQ(calls[0].kind, "rect");
        EXPECT_EQ(calls[0].brush, colors::kGray);
        EXPECT_EQ(calls[0].pen, colors::kBlack);
        EXPECT_EQ(calls[0].r, 110);
        EXPECT_EQ(calls[0].b, 120);
        EXPECT_EQ(calls[1].brush, c.inner) << c.file << " " << c.flags;
        EXPECT_EQ(calls[1].l, 35);
        EXPECT_EQ(calls[1].r, 85);
        EXPECT_EQ(calls[2].kind, "text");
        EXPECT_EQ(calls[2].text, "Jab");
        EXPECT_EQ(calls[2].l, 12);
        // Removes the state so the next case draws a document with only its own state.
        doc->deleteState(s);
    }
}

// Expected order: calls 0-2 are the state, 3-5 the selected shortcut (light-gray box, yellow
// square, its target's name), and 6-10 the line. So shortcuts are drawn after states, and lines
// come last.
TEST(FsmDraw, ShortcutsOverStatesAndLinesOverBoth) {
    auto doc = std::make_unique<FsmDocument>();
    const std::int32_t s = doc->addState(0, 0);
    CopyName(doc->states[s].name, "Idle");
    doc->addShortcut(50, 50, s);
    doc->selectedShortcut = 0;
    // A line added at (0,0) with no ends attached is free, so its markers and pen are red.
    doc->addTransition(0, 0);
    const std::vector<Call> calls = Draw(*doc);
    ASSERT_EQ(calls.size(), 11u);
    EXPECT_EQ(calls[3].brush, colors::kLightGray);
    EXPECT_EQ(calls[4].brush, colors::kYellow);
    EXPECT_EQ(calls[5].text, "Idle");
    EXPECT_EQ(calls[6].kind, "rect");  // start marker of the free line
    EXPECT_EQ(calls[6].brush, colors::kRed);
    // A left edge of -7 around the point at x 0 puts the start marker 7 pixels to each side of its
    // point.
    EXPECT_EQ(calls[6].l, -7);
    EXPECT_EQ(calls[7].kind, "ellipse");
    EXPECT_EQ(calls[7].brush, colors::kRed);
    EXPECT_EQ(calls[8].kind, "line");
    EXPECT_EQ(calls[8].pen, colors::kRed);
    EXPECT_EQ(calls[8].penWidth, 3);
    EXPECT_EQ(calls[9].kind, "line");  // the arrowhead, in the line's pen
    EXPECT_EQ(calls[9].pen, colors::kRed);
    EXPECT_EQ(calls[10].text, "N");  // the command: neutral, no button
}

// The last six calls are: start marker, bend marker, end marker, line, arrowhead, command text.
TEST(FsmDraw, LineMarkersAndPens) {
    auto doc = std::make_unique<FsmDocument>();
    const std::int32_t a = doc->addState(500, 500);
    const std::int32_t b = doc->addState(800, 800);
    CopyName(doc->states[a].name, "A");
    CopyName(doc->states[b].name, "B");
    const std::int32_t t = doc->addTransition(0, 0);
    // Gives the line a third point at (50,50). That point is drawn as the gray middle marker, 45
    // to 55 wide, and makes the line's point count "3".
    doc->insertPoint(t, 50, 50, 0);
    FsmTransition& tr = doc->transitions[t];
    // The chained assignment sets the state index and the name index to the same state.
    tr.fromState = tr.fromName = a;
    tr.toState = tr.toName = b;
    auto lineCalls = [&] {
        std::vector<Call> calls = Draw(*doc);
        return std::vector<Call>(calls.end() - 6, calls.end());
    };
    std::vector<Call> calls = lineCalls();
    EXPECT_EQ(calls[0].brush, colors::kGreen);  // attached start
    EXPECT_EQ(calls[1].brush, colors::kGray);   // middle point
    EXPECT_EQ(calls[1].l, 45);
    EXPECT_EQ(calls[2].brush, colors::kGray);  // attached end, no starting state
    EXPECT_EQ(calls[3].pen, colors::kRed);     // not connected
    EXPECT_EQ(calls[3].text, "3");
    tr.connected = 1;
    // With the target as the starting state the end marker turns blue. With the source as the
    // starting state it is green, and the connected line's pen is green.
    doc->startingState = b;
    calls = lineCalls();
    EXPECT_EQ(calls[2].brush, colors::kBlue);
    EXPECT_EQ(calls[3].pen, colors::kGreen);
    doc->startingState = a;
    calls = lineCalls();
    EXPECT_EQ(calls[2].brush, colors::kGreen);
    // Selection overrides the pen of both the line and its arrowhead with yellow.
    doc->selectedTransition = t;
    calls = lineCalls();
    EXPECT_EQ(calls[3].pen, colors::kYellow);
    EXPECT_EQ(calls[4].pen, colors::kYellow);
    // The arrowhead ends before the end marker, pointing along the last segment.
    EXPECT_EQ(calls[4].text, "3");
    // Down with forward plus LK reads "DF+LK". With no direction, the "+" goes too.
    tr.joystickCommand = kJoyDown | kJoyForward;
    tr.buttonCommand = kButtonLK;
    EXPECT_EQ(lineCalls()[5].text, "DF+LK");
    tr.joystickCommand = 0;
    EXPECT_EQ(lineCalls()[5].text, "LK");
    tr.buttonCommand = 3;  // no such code
    EXPECT_EQ(lineCalls()[5].text, "?");
}

// selectState with true adds to the selection instead of replacing it, so both inner squares
// (calls 1 and 4) are yellow.
TEST(FsmDraw, SelectionSetsAndHoverAreHighlighted) {
    auto doc = std::make_unique<FsmDocument>();
    const std::int32_t a = doc->addState(0, 0);
    const std::int32_t b = doc->addState(200, 0);
    doc->selectState(a);
    doc->selectState(b, true);
    const std::vector<Call> selected = Draw(*doc);
    EXPECT_EQ(selected[1].brush, colors::kYellow);
    EXPECT_EQ(selected[4].brush, colors::kYellow);
    RecordingPainter painter;
    // Hovering over b changes only b's frame (call 3); a's frame (call 0) stays gray.
    DrawDocument(*doc, painter, FsmHover{FsmItemKind::State, b});
    EXPECT_EQ(painter.calls[0].brush, colors::kGray);
    EXPECT_FALSE(painter.calls[3].brush == colors::kGray);  // the hovered box's frame
}

// The state box's right edge and the start marker's left edge must saturate at the int32 limits
// instead of wrapping around.
TEST(FsmDraw, FarAwayRecordsDoNotOverflow) {
    auto doc = std::make_unique<FsmDocument>();
    doc->addState(INT32_MAX - 1, INT32_MAX - 1);
    doc->addTransition(INT32_MIN, INT32_MAX);
    const std::vector<Call> calls = Draw(*doc);
    EXPECT_EQ(calls[0].r, INT32_MAX);
    EXPECT_EQ(calls[3].l, INT32_MIN);
}

// The demo draws its lines from box centre to box centre: three lines from
// Crouch to LowKick must not read as one, and lines into one box must not
// share one arrowhead.
TEST(FsmDraw, ParallelLinesAndTheirLabelsLieApartAndEndsStopAtTheBorder) {
    // Each of the three lines runs from Crouch's centre (150,550) to LowKick's centre (550,350).
    auto doc = std::make_unique<FsmDocument>();
    const std::int32_t crouch = doc->addState(100, 500);
    const std::int32_t lowKick = doc->addState(500, 300);
    const std::int32_t idle = doc->addState(100, 100);
    const std::uint32_t buttons[] = {64, 128, 16};
    for (std::uint32_t button : buttons) {
        const std::int32_t t = doc->addTransition(0, 0);
        FsmTransition& tr = doc->transitions[t];
        tr.points[0] = FsmPoint{1, 150, 550};
        tr.points[1] = FsmPoint{1, 550, 350};
        tr.fromState = tr.fromName = crouch;
        tr.toState = tr.toName = lowKick;
        tr.joystickCommand = kJoyDown;
        tr.buttonCommand = button;
    }
    const std::int32_t back = doc->addTransition(0, 0);
    doc->transitions[back].points[0] = FsmPoint{1, 550, 350};
    doc->transitions[back].points[1] = FsmPoint{1, 150, 150};
    doc->transitions[back].fromState = doc->transitions[back].fromName = lowKick;
    doc->transitions[back].toState = doc->transitions[back].toName = idle;

    std::vector<Call> lines, labels;
    for (const Call& c : Draw(*doc)) {
        // Filtering on the count "2" keeps the four two-point lines and leaves out the arrowheads.
        // Only the three commands that pair Down with a button contain '+'.
        if (c.kind == "line" && c.text == "2") lines.push_back(c);
        if (c.kind == "text" && c.text.find('+') != std::string::npos) labels.push_back(c);
    }
    ASSERT_EQ(lines.size(), 4u);
    ASSERT_EQ(labels.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        // Ends on LowKick's border, not at its centre.
        EXPECT_TRUE(lines[i].r == 500 || lines[i].b == 400) << lines[i].r << "," << lines[i].b;
        for (int j = i + 1; j < 3; ++j) {
            // No two of the three parallel lines may start at the same point.
            EXPECT_FALSE(lines[i].l == lines[j].l && lines[i].t == lines[j].t);
            // Labels at least a text line apart one way or the other.
            EXPECT_TRUE(std::abs(labels[i].l - labels[j].l) >= 40 ||
                        std::abs(labels[i].t - labels[j].t) >= 14);
        }
    }
    // The line out of LowKick leaves from its border too.
    EXPECT_TRUE(lines[3].l == 500 || lines[3].t == 300) << lines[3].l << "," << lines[3].t;
}
