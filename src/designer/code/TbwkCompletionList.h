#pragma once

#include "designer/code/TbwkCompletionEntry.h"

#include <QListWidget>
#include <functional>

namespace bw::designer {

// The code-completion popup: a sorted list, 300 × 100 pixels, each entry drawn as its kind
// word ("constructor", "var", "property", "procedure", "function") in its colour, the name in
// bold and the rest in normal black. Enter or a double click chooses the current entry; Esc
// closes the list.
class TbwkCompletionList : public QListWidget {
    Q_OBJECT

public:
    explicit TbwkCompletionList(QWidget* parent);

    void Open(const QList<TbwkCompletionEntry>& entries, QPoint globalPos);
    QList<TbwkCompletionEntry> Entries() const;
    std::function<void(const TbwkCompletionEntry&)> OnChosen;

    // The kind word an entry is shown with.
    static QString KindWord(const TbwkCompletionEntry& entry);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void choose();
};

} // namespace bw::designer
