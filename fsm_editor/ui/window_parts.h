// Pieces the window's source files share: text conversions and the undo
// entry that holds a whole-document snapshot.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QDir>
#include <QString>
#include <QUndoCommand>

#include "document/fsm_document.h"
#include "document/fsm_strings.h"

namespace movegraph {

inline QString Name(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// A file chooser's filter list: all files, then the given kind.
inline QString Filters(const char* specific) {
    return QString("%1;;%2").arg(text::kAllFilter, specific);
}

inline std::string Native(const QString& path) {
    return QDir::toNativeSeparators(path).toLocal8Bit().toStdString();
}

// One user action: the document before and after it. Whole-document
// snapshots keep undo exact whatever the action touched.
class SnapshotCommand : public QUndoCommand {
public:
    SnapshotCommand(FsmDocument& doc, const QString& text, std::unique_ptr<FsmDocumentData> before,
                    std::function<void()> changed)
        : QUndoCommand(text),
          doc_(doc),
          before_(std::move(before)),
          after_(std::make_unique<FsmDocumentData>(doc.data())),
          changed_(std::move(changed)) {}

    void undo() override { apply(*before_); }
    void redo() override {
        // The action itself already happened when the command is pushed.
        if (first_) {
            first_ = false;
            return;
        }
        apply(*after_);
    }

private:
    void apply(const FsmDocumentData& data) {
        doc_.restore(data);
        changed_();
    }

    FsmDocument& doc_;
    std::unique_ptr<FsmDocumentData> before_;
    std::unique_ptr<FsmDocumentData> after_;
    std::function<void()> changed_;
    bool first_ = true;
};

inline bool SameText(const FsmDocumentData& a, const FsmDocument& b) {
    auto copy = std::make_unique<FsmDocument>();
    copy->restore(a);
    return WriteFsm(*copy) == WriteFsm(b);
}

}  // namespace movegraph
