// The controls with a caption: labels, buttons, check boxes, radio buttons and group boxes.
#include "script/guimodules/TktControls.h"

#include "script/guimodules/TktControlsSupport.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace bw::script {

namespace {

// The index of each name is the script value of TCheckBoxState that state() returns and setState()
// accepts: 0 unchecked, 1 checked, 2 grayed.
const QStringList checkStates{"cbUnchecked", "cbChecked", "cbGrayed"};

} // namespace

// Built on the first call and kept in a function-local static. TLabel chains to TControl's info,
// while the other captioned classes here chain to TWinControl's.
const ClassInfo& TktLabel::staticClassInfo() {
    static const ClassInfo info =
        captioned<TktLabel>("TLabel", &TktControl::staticClassInfo())
            .enumeration("Alignment", "TAlignment", {"taLeftJustify", "taRightJustify", "taCenter"},
                         &TktLabel::alignment, &TktLabel::setAlignment)
            .boolean("WordWrap", &TktLabel::wordWrap, &TktLabel::setWordWrap)
            .build();
    return info;
}

// Labels have no click signal of their own; their clicks reach onClick through the event filter
// that adopt installs.
TktLabel::TktLabel(Component* owner) : TktCaptionControl(owner) {
    adopt(new QLabel);
}
QString TktLabel::caption() const {
    auto* l = widgetAs<QLabel>();
    // Each accessor here tolerates widgetAs giving null: getters then return an empty or zero
    // value and setters do nothing.
    return l ? l->text() : QString();
}
void TktLabel::setCaption(const QString& caption) {
    if (auto* l = widgetAs<QLabel>()) {
        l->setText(caption);
        // Resizes the label to fit the new text; without it the label keeps its previous size and
        // may cut the text off.
        l->adjustSize();
    }
}
int TktLabel::alignment() const {
    auto* l = widgetAs<QLabel>();
    if (!l)
        return 0;
    // Right is tested before centre; AlignRight|AlignTop gives 1 (taRightJustify), AlignHCenter
    // gives 2 (taCenter), and anything else gives 0.
    return l->alignment() & Qt::AlignRight ? 1 : l->alignment() & Qt::AlignHCenter ? 2 : 0;
}
// Values other than 1 and 2 fall back to left alignment; AlignTop is always added, so the text
// sits at the top of the label.
void TktLabel::setAlignment(int taValue) {
    if (auto* l = widgetAs<QLabel>())
        l->setAlignment((taValue == 1   ? Qt::AlignRight
                         : taValue == 2 ? Qt::AlignHCenter
                                        : Qt::AlignLeft) |
                        Qt::AlignTop);
}
bool TktLabel::wordWrap() const {
    auto* l = widgetAs<QLabel>();
    return l && l->wordWrap();
}
void TktLabel::setWordWrap(bool on) {
    if (auto* l = widgetAs<QLabel>())
        l->setWordWrap(on);
}

const ClassInfo& TktButton::staticClassInfo() {
    // Cancel and ModalResult are read and written through the same member, so they are stored on
    // the object rather than on the widget.
    static const ClassInfo info =
        captioned<TktButton>("TButton", &TktWinControl::staticClassInfo())
            .boolean("Cancel", &TktButton::cancel, &TktButton::cancel)
            .boolean("Default", &TktButton::isDefault, &TktButton::setDefault)
            .integer("ModalResult", &TktButton::modalResult, &TktButton::modalResult,
                     "TModalResult")
            .build();
    return info;
}

TktButton::TktButton(Component* owner) : TktCaptionControl(owner) {
    auto* b = new QPushButton;
    adopt(b);
    // guarded sends a failure in the script handler to the form's modal run, or shows it, instead
    // of letting it escape into Qt's event loop.
    QObject::connect(b, &QPushButton::clicked, [this] { guarded([this] { clicked(); }); });
}
void TktButton::clicked() {
    // onClick runs before the modal result is applied, so the handler can still change modalResult
    // before it ends the form.
    fire(onClick);
    // A button with a modal result ends the form it is on.
    if (modalResult == 0)
        return;
    // Walks up to the nearest form. For a button in a group box on a form, the group box is
    // skipped and the form gets the result; with no form above, nothing happens.
    for (TktControl* p = parentControl(); p; p = p->parentControl())
        if (auto* form = dynamic_cast<TktForm*>(p)) {
            form->setModalResult(modalResult);
            return;
        }
}
QString TktButton::caption() const {
    auto* b = widgetAs<QPushButton>();
    return b ? b->text() : QString();
}
void TktButton::setCaption(const QString& caption) {
    if (auto* b = widgetAs<QPushButton>())
        b->setText(caption);
}
bool TktButton::isDefault() const {
    auto* b = widgetAs<QPushButton>();
    return b && b->isDefault();
}
void TktButton::setDefault(bool on) {
    if (auto* b = widgetAs<QPushButton>())
        b->setDefault(on);
}

const ClassInfo& TktCheckBox::staticClassInfo() {
    using C = TktCheckBox;
    static const ClassInfo info =
        captioned<C>("TCheckBox", &TktWinControl::staticClassInfo())
            .boolean("AllowGrayed", &C::allowGrayed, &C::setAllowGrayed)
            .boolean("Checked", &C::checked, &C::setChecked)
            .enumeration("State", "TCheckBoxState", checkStates, &C::state, &C::setState)
            .build();
    return info;
}

TktCheckBox::TktCheckBox(Component* owner) : TktCaptionControl(owner) {
    auto* b = new QCheckBox;
    adopt(b);
    // QCheckBox::clicked comes only from user activation, so setting Checked or State from a
    // script does not fire onClick.
    QObject::connect(b, &QCheckBox::clicked, [this] { guarded([this] { fire(onClick); }); });
}
QString TktCheckBox::caption() const {
    auto* b = widgetAs<QCheckBox>();
    return b ? b->text() : QString();
}
void TktCheckBox::setCaption(const QString& caption) {
    if (auto* b = widgetAs<QCheckBox>())
        b->setText(caption);
}
bool TktCheckBox::checked() const {
    // A grayed box (state 2) reads as not checked.
    return state() == 1;
}
void TktCheckBox::setChecked(bool on) {
    setState(on ? 1 : 0);
}
int TktCheckBox::state() const {
    auto* b = widgetAs<QCheckBox>();
    if (!b)
        return 0;
    return b->checkState() == Qt::Checked ? 1 : b->checkState() == Qt::PartiallyChecked ? 2 : 0;
}
void TktCheckBox::setState(int cbState) {
    if (auto* b = widgetAs<QCheckBox>()) {
        // Asking for the grayed state also turns on AllowGrayed; states 0 and 1 leave tristate as
        // it was.
        if (cbState == 2)
            b->setTristate(true);
        // Any value other than 1 or 2 becomes unchecked.
        b->setCheckState(cbState == 1   ? Qt::Checked
                         : cbState == 2 ? Qt::PartiallyChecked
                                        : Qt::Unchecked);
    }
}
bool TktCheckBox::allowGrayed() const {
    auto* b = widgetAs<QCheckBox>();
    return b && b->isTristate();
}
void TktCheckBox::setAllowGrayed(bool on) {
    if (auto* b = widgetAs<QCheckBox>())
        b->setTristate(on);
}

const ClassInfo& TktRadioButton::staticClassInfo() {
    using C = TktRadioButton;
    static const ClassInfo info = captioned<C>("TRadioButton", &TktWinControl::staticClassInfo())
                                      .boolean("Checked", &C::checked, &C::setChecked)
                                      .build();
    return info;
}

TktRadioButton::TktRadioButton(Component* owner) : TktCaptionControl(owner) {
    auto* b = new QRadioButton;
    adopt(b);
    QObject::connect(b, &QRadioButton::clicked, [this] { guarded([this] { fire(onClick); }); });
}
QString TktRadioButton::caption() const {
    auto* b = widgetAs<QRadioButton>();
    return b ? b->text() : QString();
}
void TktRadioButton::setCaption(const QString& caption) {
    if (auto* b = widgetAs<QRadioButton>())
        b->setText(caption);
}
bool TktRadioButton::checked() const {
    auto* b = widgetAs<QRadioButton>();
    return b && b->isChecked();
}
void TktRadioButton::setChecked(bool on) {
    // Radio buttons are auto-exclusive among siblings in Qt, so checking one unchecks the others
    // that share its parent widget.
    if (auto* b = widgetAs<QRadioButton>())
        b->setChecked(on);
}

const ClassInfo& TktGroupBox::staticClassInfo() {
    static const ClassInfo info =
        captioned<TktGroupBox>("TGroupBox", &TktWinControl::staticClassInfo()).build();
    return info;
}

TktGroupBox::TktGroupBox(Component* owner) : TktCaptionControl(owner) {
    // The group box's caption is its title, and its clicks reach onClick through the event filter.
    adopt(new QGroupBox);
}
QString TktGroupBox::caption() const {
    auto* g = widgetAs<QGroupBox>();
    return g ? g->title() : QString();
}
void TktGroupBox::setCaption(const QString& caption) {
    if (auto* g = widgetAs<QGroupBox>())
        g->setTitle(caption);
}

} // namespace bw::script
