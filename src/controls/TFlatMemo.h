#pragma once

#include "controls/FlatFrame.h"

#include <QPlainTextEdit>
#include <QStringList>

namespace bw::controls {

// A multi-line edit with the flat edit's frame and colours.
class TFlatMemo : public QPlainTextEdit, public FlatFramedControl {
    Q_OBJECT
public:
    explicit TFlatMemo(QWidget* parent = nullptr);

    // The memo's text as lines (no line ends), as the goods list uses it.
    QStringList lines() const;
    void setLines(const QStringList& lines);
    void appendLine(const QString& line);

    bool activeLook() const;

protected:
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void updateLook() override;
};

} // namespace bw::controls
