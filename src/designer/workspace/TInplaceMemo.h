#pragma once

#include <QPlainTextEdit>
#include <functional>

namespace bw::report {
class TbwkCustomMemoView;
}

namespace bw::designer {

// How in-place editing ends: the memo takes the typed text, or it is left as it was.
enum class TbwkInplaceEnd { Apply, Discard };

// The edit box laid exactly over a memo for typing its text in place: the memo's font at the
// zoom, its colour (white without one), no border, all text selected at the start. It grows
// with the text. Esc asks to end discarding; a mouse press on it asks to end applying. The
// workspace ends it and frees it.
class TInplaceMemo : public QPlainTextEdit {
    Q_OBJECT

public:
    TInplaceMemo(const bw::report::TbwkCustomMemoView& memo, double zoom, QWidget* parent);

    // The typed text in the memo's form (lines joined by CR LF).
    QString MemoText() const;
    bool TextChanged() const { return changed_; }
    // Whether the box grew beyond the memo.
    bool Grown() const { return grown_; }

    std::function<void(TbwkInplaceEnd)> OnFinished;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void grow();
    int lineHeight_ = 0;
    bool changed_ = false;
    bool grown_ = false;
};

} // namespace bw::designer
