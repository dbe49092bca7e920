#pragma once

// Finds texts a user would see that are string-resource names instead of their texts: window
// titles, menu and toolbar items, tabs, labels, buttons, group boxes, list and tree entries of
// a widget tree. A text is a resource name when it is one of the names defined in the built-in
// resource blocks and looks like a key: digits ("2101"), or a short lower-case prefix and a
// capital ("oiProp", "propAlign", "prNotAssigned", "propColor.TFont"), or a script message name
// ("SVarRequired"). Names such as "Copy" or "Date" are ordinary words of the script language
// and are not reported.
#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTabBar>
#include <QTextDocumentFragment>
#include <QToolBar>
#include <QTreeWidget>
#include <QWidget>

namespace bw::test {

// The names of every built-in resource block (library, designer, inspector), with or without a
// text, case-folded.
inline const QSet<QString>& BuiltInResourceNames() {
    static const QSet<QString> names = [] {
        QSet<QString> all;
        static const QRegularExpression name(QStringLiteral(R"re(<StrRes Name="([^"]*)")re"));
        for (const char* block : {"library", "designer", "inspector"}) {
            QFile file(QStringLiteral(":/bw/resources/%1.xml").arg(QLatin1String(block)));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString xml = QString::fromUtf8(file.readAll());
            for (auto it = name.globalMatch(xml); it.hasNext();)
                all.insert(it.next().captured(1).toCaseFolded());
        }
        // Names that have no text yet are names all the same.
        QFile pending(QStringLiteral(":/bw/resources/names-without-text.txt"));
        if (pending.open(QIODevice::ReadOnly))
            for (const QByteArray& line : pending.readAll().split('\n'))
                if (!line.startsWith('#') && line.contains('\t'))
                    all.insert(QString::fromUtf8(line.split('\t').at(1)).trimmed().toCaseFolded());
        return all;
    }();
    return names;
}

// Whether one word has the shape of a resource key (see the header comment).
inline bool LooksLikeResourceKey(const QString& word) {
    static const QRegularExpression shape(QStringLiteral(
        R"(^(\d+|[a-z]{1,5}[A-Z0-9][A-Za-z0-9]*(\.[A-Za-z][A-Za-z0-9]*)?|S[A-Z][a-z]\w+)$)"));
    return shape.match(word).hasMatch();
}

enum class TextKind {
    Caption, // titles, menu items, tabs, labels, buttons: a bare number here is a resource number
    Value,   // list, tree and combo entries: short numbers are ordinary values
};

// The resource names a text shows: the whole text, or words inside it, that are defined names
// of key shape. A number counts only as the whole text, and in values only from three digits.
inline QStringList ResourceNamesIn(const QString& shown, TextKind kind = TextKind::Caption) {
    QString text = shown;
    text.remove(u'&');
    text = text.trimmed();
    QStringList found;
    const auto check = [&](const QString& word) {
        if (word.isEmpty() || !LooksLikeResourceKey(word) ||
            !BuiltInResourceNames().contains(word.toCaseFolded()))
            return;
        const bool digits = word.front().isDigit();
        if (digits && (word != text || (kind == TextKind::Value && word.size() < 3)))
            return;
        if (!found.contains(word))
            found << word;
    };
    check(text);
    static const QRegularExpression words(
        QStringLiteral(R"([A-Za-z0-9_]+(\.[A-Za-z][A-Za-z0-9]*)?)"));
    for (auto it = words.globalMatch(text); it.hasNext();)
        check(it.next().captured(0));
    return found;
}

// Collects "where: text" for every resource name shown by a widget tree (hidden pages and rows
// included, since the user reaches them by a click).
class VisibleTextScan {
public:
    QStringList Findings;

    void Text(const QString& where, const QString& text, TextKind kind = TextKind::Caption) {
        for (const QString& name : ResourceNamesIn(text, kind))
            Findings << QStringLiteral("%1: \"%2\" shows %3").arg(where, text, name);
    }

    void Actions(const QString& where, const QList<QAction*>& actions) {
        for (QAction* action : actions) {
            if (action->isSeparator())
                continue;
            const QString at = where + u'/' + action->text();
            Text(at, action->text());
            Text(at + QStringLiteral(" (hint)"), action->toolTip());
            if (QMenu* menu = action->menu(); menu && !menus_.contains(menu)) {
                menus_.insert(menu);
                Text(at + QStringLiteral(" (menu)"), menu->title());
                Actions(at, menu->actions());
            }
        }
    }

    void Tree(const QString& where, QTreeWidgetItem* item) {
        for (int column = 0; column < item->columnCount(); ++column)
            Text(where, item->text(column), TextKind::Value);
        for (int i = 0; i < item->childCount(); ++i)
            Tree(where, item->child(i));
    }

    void Widget(QWidget* root) {
        const QString name = root->objectName().isEmpty()
                                 ? QString::fromLatin1(root->metaObject()->className())
                                 : root->objectName();
        QList<QWidget*> widgets = root->findChildren<QWidget*>();
        widgets.prepend(root);
        for (QWidget* w : widgets) {
            const QString where = name + u'>' + QString::fromLatin1(w->metaObject()->className()) +
                                  (w->objectName().isEmpty() ? QString() : u'#' + w->objectName());
            if (w->isWindow())
                Text(where + QStringLiteral(" (title)"), w->windowTitle());
            Text(where + QStringLiteral(" (hint)"), w->toolTip());
            Actions(where, w->actions());
            if (auto* label = qobject_cast<QLabel*>(w))
                Text(where, QTextDocumentFragment::fromHtml(label->text()).toPlainText());
            else if (auto* button = qobject_cast<QAbstractButton*>(w))
                Text(where, button->text());
            else if (auto* group = qobject_cast<QGroupBox*>(w))
                Text(where, group->title());
            else if (auto* bar = qobject_cast<QToolBar*>(w))
                Text(where + QStringLiteral(" (toolbar)"), bar->windowTitle());
            else if (auto* menu = qobject_cast<QMenu*>(w))
                Text(where, menu->title());
            else if (auto* tabs = qobject_cast<QTabBar*>(w))
                for (int i = 0; i < tabs->count(); ++i) {
                    Text(where + QStringLiteral(" (tab)"), tabs->tabText(i));
                    Text(where + QStringLiteral(" (tab hint)"), tabs->tabToolTip(i));
                }
            else if (auto* combo = qobject_cast<QComboBox*>(w))
                for (int i = 0; i < combo->count(); ++i)
                    Text(where, combo->itemText(i), TextKind::Value);
            else if (auto* list = qobject_cast<QListWidget*>(w))
                for (int i = 0; i < list->count(); ++i)
                    Text(where, list->item(i)->text(), TextKind::Value);
            else if (auto* tree = qobject_cast<QTreeWidget*>(w)) {
                Tree(where + QStringLiteral(" (header)"), tree->headerItem());
                for (int i = 0; i < tree->topLevelItemCount(); ++i)
                    Tree(where, tree->topLevelItem(i));
            }
        }
    }

private:
    QSet<QMenu*> menus_;
};

} // namespace bw::test
