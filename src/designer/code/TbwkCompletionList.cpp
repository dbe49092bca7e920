/*
 * Shows completion entries in a popup list and reports the one chosen. Open sorts the entries,
 * stores each one's text and kind in item data roles, and shows the list focused at a screen
 * point. Return, Enter or a double-click hides the list and calls OnChosen, while Escape only
 * hides it. The delegate paints each row from those roles as a kind word, the bold name and the
 * rest.
 */
#include "designer/code/TbwkCompletionList.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>

namespace bw::designer {

namespace {

// These item roles hold the entry's text and kind; the delegate, Entries and choose read them
// back.
constexpr int kEntryRole = Qt::UserRole;
constexpr int kKindRole = Qt::UserRole + 1;

// Draws an entry as kind word, bold name and the rest.
class EntryDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        TbwkCompletionEntry entry{index.data(kEntryRole).toString(),
                                  TbwkMemberKind(index.data(kKindRole).toInt())};
        painter->save();
        const bool selected = option.state & QStyle::State_Selected;
        painter->fillRect(option.rect,
                          selected ? option.palette.highlight() : option.palette.base());
        QString text = entry.text;
        // A ": Constructor" suffix is dropped from the shown text, since the kind word already
        // says constructor.
        if (text.endsWith(QLatin1String(": Constructor")))
            text.chop(13);
        const QString kind = TbwkCompletionList::KindWord(entry);
        // The name is the leading run of letters, digits and underscores. Example: "Add(N:
        // Integer): Integer" gives "Add" in bold and "(N: Integer): Integer" plain.
        qsizetype nameEnd = 0;
        while (nameEnd < text.size() && (text[nameEnd].isLetterOrNumber() || text[nameEnd] == u'_'))
            ++nameEnd;
        QRect r = option.rect.adjusted(2, 0, 0, 0);
        QFont font = option.font;
        const bool magenta = kind == QLatin1String("constructor") ||
                             kind == QLatin1String("procedure") ||
                             kind == QLatin1String("function");
        painter->setFont(font);
        painter->setPen(selected ? option.palette.highlightedText().color()
                                 : (magenta ? QColor(Qt::magenta) : QColor(Qt::blue)));
        painter->drawText(r, Qt::AlignVCenter, kind);
        // The name column starts after the width of "constructor ", the longest kind word, so
        // names line up whatever the kind.
        r.setLeft(r.left() + QFontMetrics(font).horizontalAdvance(QStringLiteral("constructor ")));
        QFont bold = font;
        bold.setBold(true);
        painter->setFont(bold);
        painter->setPen(selected ? option.palette.highlightedText().color() : QColor(Qt::black));
        const QString name = text.left(nameEnd);
        painter->drawText(r, Qt::AlignVCenter, name);
        r.setLeft(r.left() + QFontMetrics(bold).horizontalAdvance(name));
        painter->setFont(font);
        painter->drawText(r, Qt::AlignVCenter, text.mid(nameEnd));
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // Rows are one text line plus 2 pixels high.
        size.setHeight(option.fontMetrics.height() + 2);
        return size;
    }
};

} // namespace

TbwkCompletionList::TbwkCompletionList(QWidget* parent) : QListWidget(parent) {
    setWindowFlags(Qt::Popup);
    setItemDelegate(new EntryDelegate(this));
    resize(300, 100);
    connect(this, &QListWidget::itemDoubleClicked, this, [this] { choose(); });
}

QString TbwkCompletionList::KindWord(const TbwkCompletionEntry& entry) {
    // Text containing "Constructor" anywhere wins over the stored kind.
    if (entry.text.contains(QLatin1String("Constructor")))
        return QStringLiteral("constructor");
    switch (entry.kind) {
    case TbwkMemberKind::Var:
        return QStringLiteral("var");
    case TbwkMemberKind::Property:
        return QStringLiteral("property");
    case TbwkMemberKind::Procedure:
        return QStringLiteral("procedure");
    case TbwkMemberKind::Function:
        return QStringLiteral("function");
    }
    return QString();
}

void TbwkCompletionList::Open(const QList<TbwkCompletionEntry>& entries, QPoint globalPos) {
    clear();
    QList<TbwkCompletionEntry> sorted = entries;
    // The sort is stable, so entries that differ only in case keep the order given.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        return a.text.compare(b.text, Qt::CaseInsensitive) < 0;
    });
    for (const TbwkCompletionEntry& entry : sorted) {
        auto* item = new QListWidgetItem(entry.text, this);
        item->setData(kEntryRole, entry.text);
        item->setData(kKindRole, int(entry.kind));
    }
    // The first row is made current so Return chooses it at once. An empty list has no current
    // row, and choose then does nothing.
    if (count() > 0)
        setCurrentRow(0);
    move(globalPos);
    resize(300, 100);
    show();
    setFocus();
}

QList<TbwkCompletionEntry> TbwkCompletionList::Entries() const {
    QList<TbwkCompletionEntry> result;
    for (int i = 0; i < count(); ++i)
        result.append({item(i)->data(kEntryRole).toString(),
                       TbwkMemberKind(item(i)->data(kKindRole).toInt())});
    return result;
}

void TbwkCompletionList::choose() {
    QListWidgetItem* current = currentItem();
    if (!current)
        return;
    const TbwkCompletionEntry entry{current->data(kEntryRole).toString(),
                                    TbwkMemberKind(current->data(kKindRole).toInt())};
    // The list is hidden before OnChosen, so the handler may move focus back to the editor or open
    // the list again.
    hide();
    if (OnChosen)
        OnChosen(entry);
}

void TbwkCompletionList::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        choose();
        return;
    case Qt::Key_Escape:
        hide();
        return;
    default:
        // Other keys, the arrows among them, move through the list as usual.
        QListWidget::keyPressEvent(event);
    }
}

} // namespace bw::designer
