/*
 * Shows the frame-data table. refresh writes the document out as fsm text, compiles it with the
 * runtime's move graph and fills one read-only row per FrameRow; if the graph does not compile, it
 * shows the compiler's problems in a label above the table instead. Rows are made of Cell items,
 * which order numeric text as numbers, and the column and order the designer sorted by are kept
 * across refreshes. A click on a row passes the text of its first cell to onStateChosen.
 */
#include "ui/frame_data_panel.h"

#include <zelvans/moves.h>

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include <string>

#include "document/fsm_document.h"
#include "frame_table.h"

namespace movegraph {

namespace {

// Numbers ("+5", "-3", "24") sort as numbers, the rest as text; "-" (no
// value) sorts before any number.
class Cell : public QTableWidgetItem {
public:
    explicit Cell(const QString& text) : QTableWidgetItem(text) { setFlags(flags() & ~Qt::ItemIsEditable); }
    bool operator<(const QTableWidgetItem& other) const override {
        bool a = false, b = false;
        const double x = text().toDouble(&a), y = other.text().toDouble(&b);
        if (a && b) return x < y;
        // Exactly one side is a number here: this item sorts first only when the other is the
        // number, so "-" comes before "24".
        if (a != b) return b;  // the one that is not a number first
        return text() < other.text();
    }
};

}  // namespace

FrameDataPanel::FrameDataPanel(QWidget* parent) : QWidget(parent) {
    setObjectName("frameDataPanel");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    problem_ = new QLabel(this);
    problem_->setObjectName("frameDataProblem");
    problem_->setWordWrap(true);
    problem_->hide();
    table_ = new QTableWidget(0, movetext::kFrameColumns, this);
    table_->setObjectName("frameDataTable");
    QStringList header;
    for (const char* h : movetext::kFrameHeader) header << QString::fromUtf8(h);
    table_->setHorizontalHeaderLabels(header);
    table_->verticalHeader()->hide();
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    // The graph's order until the designer clicks a column.
    table_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    table_->setSortingEnabled(true);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The first cell of the clicked row is what onStateChosen receives; a row with no item in
    // column 0 is ignored.
    connect(table_, &QTableWidget::cellClicked, this, [this](int row, int) {
        if (onStateChosen && table_->item(row, 0)) onStateChosen(table_->item(row, 0)->text());
    });
    layout->addWidget(problem_);
    layout->addWidget(table_);
}

QString FrameDataPanel::problem() const {
    return problem_->isHidden() ? QString() : problem_->text();
}

void FrameDataPanel::refresh(const FsmDocument& doc, const QString& animationFolder) {
    // The table is built from the written text, not from the document in memory, so it shows what
    // the saved file would compile to.
    const std::string text = WriteFsm(doc);
    const QByteArray folder = animationFolder.toLocal8Bit();
    CZelvansMoveGraph graph;
    const bool compiled = graph.CompileText(text.data(), text.size(), folder.constData(), nullptr) == 0;
    // Sorting stays as the designer chose it; rows are refilled unsorted first.
    const int column = table_->horizontalHeader()->sortIndicatorSection();
    const Qt::SortOrder order = table_->horizontalHeader()->sortIndicatorOrder();
    // Sorting is turned off while rows are filled, because a sorted table can move a row as
    // setItem fills it and scatter that row's cells.
    table_->setSortingEnabled(false);
    table_->setRowCount(0);
    if (!compiled) {
        QStringList lines;
        // Every problem the compiler reported goes on its own line of the label.
        for (unsigned i = 0; i < graph.NumProblems(); ++i) lines << QString::fromUtf8(graph.Problem(i));
        problem_->setText(lines.join("\n"));
        problem_->show();
    } else {
        problem_->clear();
        problem_->hide();
        const std::vector<movetext::FrameRow> rows = movetext::FrameTable(graph);
        table_->setRowCount(int(rows.size()));
        for (int r = 0; r < int(rows.size()); ++r) {
            for (int c = 0; c < movetext::kFrameColumns; ++c)
                table_->setItem(r, c, new Cell(QString::fromUtf8(rows[r].cells[c].c_str())));
        }
    }
    table_->setSortingEnabled(true);
    // The sort is reapplied only for a real column, so before any header click the rows keep their
    // filled order.
    if (column >= 0 && column < movetext::kFrameColumns) table_->sortItems(column, order);
}

}  // namespace movegraph
