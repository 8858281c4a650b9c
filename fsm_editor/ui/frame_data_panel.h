// The frame-data panel: the whole graph's frame data as `zvtool frames`
// gives it (the same code makes the rows), recompiled from the document as
// it is edited. Sortable by any column; clicking a row names its state.
#pragma once

#include <functional>

#include <QString>
#include <QWidget>

class QLabel;
class QTableWidget;

namespace movegraph {

class FsmDocument;

class FrameDataPanel : public QWidget {
    Q_OBJECT
public:
    explicit FrameDataPanel(QWidget* parent = nullptr);

    // Compiles the document as the runtime would, its animations read from
    // `animationFolder`, and shows its rows; a graph that does not compile
    // shows why instead.
    void refresh(const FsmDocument& doc, const QString& animationFolder);

    QTableWidget* table() const { return table_; }
    // Says why there is no table ("" when there is one).
    QString problem() const;

    // The state of a clicked row, by name.
    std::function<void(const QString& name)> onStateChosen;

private:
    QTableWidget* table_ = nullptr;
    QLabel* problem_ = nullptr;
};

}  // namespace movegraph
