#pragma once

#include "script/guimodules/TktControls.h"

namespace bw::script {

// TRxRichEdit: a rich-text edit on Qt's rich-text document. Its lines hold the document's text:
// rich text (HTML) shows formatted unless PlainText is on, any other text shows as it is.
class TktRichEdit : public TktLinesControl {
    BW_DECLARE_CLASS

public:
    explicit TktRichEdit(Component* owner = nullptr);
    bool plainText() const { return plainText_; }
    void setPlainText(bool on);
    bool readOnly() const;
    void setReadOnly(bool on);
    // The document's text without formatting.
    QString documentText() const;

protected:
    void showLines() override;

private:
    bool plainText_ = false;
    bool rich_ = false;
};

} // namespace bw::script
