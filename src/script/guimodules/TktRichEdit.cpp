/*
 * Keeps a QTextEdit and the control's lines in step in both directions. A script change to the
 * lines rewrites the edit through showLines. A user edit reads the edit's text back into the lines
 * and fires OnChange: as HTML when the lines were last shown as rich text, as plain text
 * otherwise. The syncing flag stops each direction from feeding the other.
 */
#include "script/guimodules/TktRichEdit.h"

#include <QScopedValueRollback>
#include <QTextDocument>
#include <QTextEdit>

namespace bw::script {

const ClassInfo& TktRichEdit::staticClassInfo() {
    using C = TktRichEdit;
    static const ClassInfo info =
        ClassBuilder<C>("TRxRichEdit", &TktWinControl::staticClassInfo())
            .creatable<Component>()
            .subObject(
                "Lines", [](const C& m) { return &const_cast<C&>(m).lines(); },
                &TktStrings::staticClassInfo())
            .boolean("PlainText", &C::plainText, &C::setPlainText)
            .boolean("ReadOnly", &C::readOnly, &C::setReadOnly)
            .build();
    return info;
}

TktRichEdit::TktRichEdit(Component* owner) : TktLinesControl(owner) {
    auto* e = new QTextEdit;
    adopt(e);
    lines_.onChange = [this] { showLines(); };
    QObject::connect(e, &QTextEdit::textChanged, [this, e] {
        // Reading back as HTML when the text went in as HTML keeps the formatting across the round
        // trip.
        const QString text = rich_ ? e->toHtml() : e->toPlainText();
        takeLines(text.split(u'\n'));
        fire(onChange);
    });
}

void TktRichEdit::showLines() {
    auto* e = qobject_cast<QTextEdit*>(widget());
    if (!e || syncing_)
        return;
    const QScopedValueRollback guard(syncing_, true);
    const QString text = lines_.unicodeLines().join(u'\n');
    // With PlainText off, lines such as "<b>x</b>" show a bold x; with PlainText on, the tags show
    // as typed.
    rich_ = !plainText_ && Qt::mightBeRichText(text);
    if (rich_)
        e->setHtml(text);
    else
        e->setPlainText(text);
}

void TktRichEdit::setPlainText(bool on) {
    plainText_ = on;
    showLines();
}

bool TktRichEdit::readOnly() const {
    auto* e = qobject_cast<QTextEdit*>(widget());
    return e && e->isReadOnly();
}

void TktRichEdit::setReadOnly(bool on) {
    if (auto* e = qobject_cast<QTextEdit*>(widget()))
        e->setReadOnly(on);
}

QString TktRichEdit::documentText() const {
    auto* e = qobject_cast<QTextEdit*>(widget());
    return e ? e->document()->toPlainText() : QString();
}

} // namespace bw::script
