// The edits and lists of the script controls: edits, memos, combo boxes, list boxes and
// scroll boxes.
#include "script/guimodules/TktControls.h"

#include "script/TktVariables.h"
#include "script/guimodules/TktControlsSupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QScrollArea>

namespace bw::script {

// The description is built once, on the first call, and kept in a function-local static; Text is
// typed TCaption as in the captioned controls.
const ClassInfo& TktEdit::staticClassInfo() {
    using C = TktEdit;
    static const ClassInfo info =
        ClassBuilder<C>("TEdit", &TktWinControl::staticClassInfo())
            .creatable<Component>()
            .integer("MaxLength", &C::maxLength, &C::setMaxLength)
            .character("PasswordChar", &C::passwordChar, &C::setPasswordChar)
            .boolean("ReadOnly", &C::readOnly, &C::setReadOnly)
            .string("Text", &C::text, &C::setText, "TCaption")
            .build();
    return info;
}

// The widget is adopted before anything else touches it. QLineEdit emits textChanged for changes
// made by setText as well as by the user, so a script's own Text assignment fires OnChange too.
TktEdit::TktEdit(Component* owner) : TktWinControl(owner) {
    auto* e = new QLineEdit;
    adopt(e);
    QObject::connect(e, &QLineEdit::textChanged, [this] { guarded([this] { fire(onChange); }); });
}
QString TktEdit::text() const {
    auto* e = widgetAs<QLineEdit>();
    return e ? e->text() : QString();
}
void TktEdit::setText(const QString& text) {
    if (auto* e = widgetAs<QLineEdit>())
        e->setText(text);
}
// 32767 is the widget's own default length, so it reads as 0. For example, setMaxLength(0) or
// setMaxLength(-5) stores 32767 and reads back 0, and setMaxLength(40000) also reads back 0.
int TktEdit::maxLength() const {
    auto* e = widgetAs<QLineEdit>();
    // The platform's 0 is "no limit".
    return e && e->maxLength() < 32767 ? e->maxLength() : 0;
}
void TktEdit::setMaxLength(int length) {
    if (auto* e = widgetAs<QLineEdit>())
        e->setMaxLength(length <= 0 ? 32767 : length);
}
bool TktEdit::readOnly() const {
    auto* e = widgetAs<QLineEdit>();
    return e && e->isReadOnly();
}
void TktEdit::setReadOnly(bool on) {
    if (auto* e = widgetAs<QLineEdit>())
        e->setReadOnly(on);
}
// Any nonzero character switches the edit to Password mode, which shows the platform's own mask
// character. The value itself is only kept so that it can be read back.
void TktEdit::setPasswordChar(int c) {
    passwordChar_ = c;
    if (auto* e = widgetAs<QLineEdit>())
        e->setEchoMode(c ? QLineEdit::Password : QLineEdit::Normal);
}

// The callback is cleared first so that no change to the list during teardown reaches showLines,
// whose subclass part is already gone by now.
TktLinesControl::~TktLinesControl() {
    lines_.onChange = nullptr;
    releaseReferences(); // the lines are a part
}

// When the user types, this sets syncing_ and passes the text to setUnicodeLines. The list's
// onChange then calls showLines, which sees syncing_ and returns without rewriting the widget.
// When showLines is the one writing, this returns at once instead.
void TktLinesControl::takeLines(const QStringList& lines) {
    if (syncing_)
        return;
    // The rollback restores the previous value when the scope ends, even if setUnicodeLines
    // throws.
    const QScopedValueRollback guard(syncing_, true);
    lines_.setUnicodeLines(lines);
}

const ClassInfo& TktMemo::staticClassInfo() {
    using C = TktMemo;
    // The getter takes a const memo, so const_cast is needed to hand out the mutable list as the
    // Lines sub-object.
    static const ClassInfo info =
        ClassBuilder<C>("TMemo", &TktWinControl::staticClassInfo())
            .creatable<Component>()
            .subObject(
                "Lines", [](const C& m) { return &const_cast<C&>(m).lines(); },
                &TktStrings::staticClassInfo())
            .boolean("ReadOnly", &C::readOnly, &C::setReadOnly)
            .boolean("WordWrap", &C::wordWrap, &C::setWordWrap)
            .build();
    return info;
}

TktMemo::TktMemo(Component* owner) : TktLinesControl(owner) {
    auto* e = new QPlainTextEdit;
    adopt(e);
    lines_.onChange = [this] { showLines(); };
    // The text is split on '\n' with empty parts kept, so an empty memo yields a list of one empty
    // line. OnChange fires after the list is updated, so a handler reads the new Lines.
    QObject::connect(e, &QPlainTextEdit::textChanged, [this, e] {
        guarded([this, e] {
            takeLines(e->toPlainText().split(u'\n'));
            fire(onChange);
        });
    });
}
// setPlainText emits textChanged. takeLines then returns because syncing_ is set, but OnChange
// still fires for a change made through Lines.
void TktMemo::showLines() {
    auto* e = widgetAs<QPlainTextEdit>();
    if (!e || syncing_)
        return;
    const QScopedValueRollback guard(syncing_, true);
    e->setPlainText(lines_.unicodeLines().join(u'\n'));
}
bool TktMemo::readOnly() const {
    auto* e = widgetAs<QPlainTextEdit>();
    return e && e->isReadOnly();
}
void TktMemo::setReadOnly(bool on) {
    if (auto* e = widgetAs<QPlainTextEdit>())
        e->setReadOnly(on);
}
// Any wrap mode other than NoWrap counts as on.
bool TktMemo::wordWrap() const {
    auto* e = widgetAs<QPlainTextEdit>();
    return e && e->lineWrapMode() != QPlainTextEdit::NoWrap;
}
void TktMemo::setWordWrap(bool on) {
    if (auto* e = widgetAs<QPlainTextEdit>())
        e->setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

const ClassInfo& TktComboBox::staticClassInfo() {
    using C = TktComboBox;
    // The Style names are in the order of style_'s integer values, so csDropDownList is 2.
    static const ClassInfo info =
        ClassBuilder<C>("TComboBox", &customComboBoxInfo())
            .creatable<Component>()
            .subObject(
                "Items", [](const C& m) { return &const_cast<C&>(m).lines(); },
                &TktStrings::staticClassInfo())
            .enumeration("Style", "TComboBoxStyle",
                         {"csDropDown", "csSimple", "csDropDownList", "csOwnerDrawFixed",
                          "csOwnerDrawVariable"},
                         &C::style, &C::setStyle)
            .string("Text", &C::text, &C::setText, "TCaption")
            .build();
    return info;
}

// The box starts out editable, which matches style_ 0, csDropDown. Either an index change or an
// edit-text change fires OnChange.
TktComboBox::TktComboBox(Component* owner) : TktLinesControl(owner) {
    auto* b = new QComboBox;
    b->setEditable(true);
    adopt(b);
    lines_.onChange = [this] { showLines(); };
    QObject::connect(b, &QComboBox::currentIndexChanged,
                     [this] { guarded([this] { fire(onChange); }); });
    QObject::connect(b, &QComboBox::editTextChanged,
                     [this] { guarded([this] { fire(onChange); }); });
}
// clear() empties the current text, so the text is saved first and put back only in an editable
// box. Afterwards no item is current, so ItemIndex reads -1 until one is picked. While syncing_ is
// set, a nested call returns at once.
void TktComboBox::showLines() {
    auto* b = widgetAs<QComboBox>();
    if (!b || syncing_)
        return;
    const QScopedValueRollback guard(syncing_, true);
    const QString text = b->currentText();
    b->clear();
    b->addItems(lines_.unicodeLines());
    b->setCurrentIndex(-1);
    if (b->isEditable())
        b->setEditText(text);
}
int TktComboBox::itemIndex() const {
    auto* b = widgetAs<QComboBox>();
    return b ? b->currentIndex() : -1;
}
// An index out of range is not an error: 5 on a box of three items becomes -1, which leaves no
// item current.
void TktComboBox::setItemIndex(int index) {
    if (auto* b = widgetAs<QComboBox>())
        b->setCurrentIndex(index >= 0 && index < b->count() ? index : -1);
}
QString TktComboBox::text() const {
    auto* b = widgetAs<QComboBox>();
    return b ? b->currentText() : QString();
}
// In a non-editable box the text must match an item. When findText finds none it answers -1, which
// leaves no item current.
void TktComboBox::setText(const QString& text) {
    auto* b = widgetAs<QComboBox>();
    if (!b)
        return;
    if (b->isEditable())
        b->setEditText(text);
    else
        b->setCurrentIndex(b->findText(text));
}
bool TktComboBox::droppedDown() const {
    auto* b = widgetAs<QComboBox>();
    return b && b->view() && b->view()->isVisible();
}
// OnDropDown fires before the popup opens, and OnCloseUp after it closes. Here they fire only for
// the script's own open and close.
void TktComboBox::setDroppedDown(bool on) {
    auto* b = widgetAs<QComboBox>();
    if (!b)
        return;
    if (on) {
        fire(onDropDown);
        b->showPopup();
    } else {
        b->hidePopup();
        fire(onCloseUp);
    }
}
// Only csDropDownList (2) makes the box non-editable. Every other style, the owner-draw ones
// included, stays editable, and style_ reads back exactly as it was set.
void TktComboBox::setStyle(int csStyle) {
    style_ = csStyle;
    if (auto* b = widgetAs<QComboBox>())
        b->setEditable(csStyle != 2);
}

const ClassInfo& TktListBox::staticClassInfo() {
    using C = TktListBox;
    static const ClassInfo info =
        ClassBuilder<C>("TListBox", &customListBoxInfo())
            .creatable<Component>()
            .subObject(
                "Items", [](const C& m) { return &const_cast<C&>(m).lines(); },
                &TktStrings::staticClassInfo())
            .boolean("MultiSelect", &C::multiSelect, &C::setMultiSelect)
            .build();
    return info;
}

// The items cannot be edited by the user, so takeLines is never called here. A click on an item
// fires OnClick.
TktListBox::TktListBox(Component* owner) : TktLinesControl(owner) {
    auto* l = new QListWidget;
    adopt(l);
    lines_.onChange = [this] { showLines(); };
    QObject::connect(l, &QListWidget::itemClicked, [this] { guarded([this] { fire(onClick); }); });
}
// The widget never writes its items back to the list, so unlike the memo and the combo box no
// syncing_ guard is needed. Rebuilding the items drops any selection.
void TktListBox::showLines() {
    auto* l = widgetAs<QListWidget>();
    if (!l)
        return;
    l->clear();
    l->addItems(lines_.unicodeLines());
}
int TktListBox::itemIndex() const {
    auto* l = widgetAs<QListWidget>();
    return l ? l->currentRow() : -1;
}
// An index out of range becomes -1 rather than raising an error, unlike Selected.
void TktListBox::setItemIndex(int index) {
    if (auto* l = widgetAs<QListWidget>())
        l->setCurrentRow(index >= 0 && index < l->count() ? index : -1);
}
bool TktListBox::multiSelect() const {
    auto* l = widgetAs<QListWidget>();
    return l && l->selectionMode() == QAbstractItemView::MultiSelection;
}
void TktListBox::setMultiSelect(bool on) {
    if (auto* l = widgetAs<QListWidget>())
        l->setSelectionMode(on ? QAbstractItemView::MultiSelection
                               : QAbstractItemView::SingleSelection);
}
// With MultiSelect on and two items selected this answers 2; in single-select mode it answers -1
// whatever is selected.
int TktListBox::selCount() const {
    auto* l = widgetAs<QListWidget>();
    // The platform answers -1 for a list that selects one item only.
    if (!l || !multiSelect())
        return -1;
    return int(l->selectedItems().size());
}
// Unlike ItemIndex, an index out of range raises an error here: selected(3) on three items raises
// "List index out of bounds (3)".
bool TktListBox::selected(int index) const {
    auto* l = widgetAs<QListWidget>();
    if (!l || index < 0 || index >= l->count())
        throw TktRuntimeError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return l->item(index)->isSelected();
}
void TktListBox::setSelected(int index, bool on) {
    auto* l = widgetAs<QListWidget>();
    if (!l || index < 0 || index >= l->count())
        throw TktRuntimeError(QStringLiteral("List index out of bounds (%1)").arg(index));
    l->item(index)->setSelected(on);
}

const ClassInfo& TktScrollBox::staticClassInfo() {
    static const ClassInfo info =
        ClassBuilder<TktScrollBox>("TScrollBox", &scrollingWinControlInfo())
            .creatable<Component>()
            .build();
    return info;
}

// The area scrolls over a content widget fixed at 2000 by 2000. setWidget hands that widget to the
// area, so it is freed together with the area.
TktScrollBox::TktScrollBox(Component* owner) : TktWinControl(owner) {
    auto* area = new QScrollArea;
    area->setWidget(new QWidget);
    area->widget()->resize(2000, 2000);
    adopt(area);
}

} // namespace bw::script
