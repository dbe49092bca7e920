/*
 * Checks the flat controls TFlatEdit with its ticket, TFlatMemo and TFlatButton by placing them in
 * a shown top-level window, sending enter and leave events or mouse clicks, and reading colours
 * back from rendered pixels. The pixel helper renders a widget in its current state and samples
 * one point, and hover sends an enter or leave event at (5, 5). Window::show waits until the
 * window is active and puts the focus on the window itself, since several looks depend on which
 * control holds the focus.
 */
#include "controls/TFlatButton.h"
#include "controls/TFlatEdit.h"
#include "controls/TFlatMemo.h"
#include "platform/SystemColors.h"

#include <QApplication>
#include <QEnterEvent>
#include <QTest>
#include <gtest/gtest.h>

using namespace bw::controls;
using bw::platform::toQColor;

namespace {

QColor pixel(QWidget* w, int x, int y) {
    // grab() renders the widget into a pixmap, so the colour is what the widget would paint now,
    // without reading the screen.
    return w->grab().toImage().pixelColor(x, y);
}

void hover(QWidget* w, bool in) {
    if (in) {
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)));
        // sendEvent delivers at once, so the widget's look has changed by the time the call
        // returns.
        QApplication::sendEvent(w, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(w, &leave);
    }
}

// A top-level window holding the controls under test; show() makes it visible and active.
struct Window {
    Window() { widget.resize(400, 300); }
    void show() {
        // The window takes strong focus so setFocus below can hold the focus away from every
        // control.
        widget.setFocusPolicy(Qt::StrongFocus);
        widget.show();
        widget.activateWindow();
        // Focus changes take effect only in an active window, so the tests wait for activation
        // before touching focus.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&widget));
        widget.setFocus(); // no control starts focused
    }
    QWidget widget;
};

} // namespace

TEST(TFlatEdit, TicketFollowsTheEdit) {
    Window win;
    TFlatEdit edit(&win.widget);
    // Left puts the ticket's right edge 3 pixels before the edit's x, 104 - 3 - 40 = 61; top puts
    // its bottom 3 above, 96 - 3 - 12 = 81; right starts 3 past 104 + 250; bottom starts 3 below
    // 96 + 18.
    edit.setGeometry(104, 96, 250, 18);
    edit.ticket()->setText("数量：");
    edit.ticket()->resize(40, 12);
    win.show();
    struct Case {
        TFlatEdit::TicketPosition position;
        QPoint ticketPos;
    } cases[] = {
        {TFlatEdit::poLeft, {104 - 3 - 40, 96 + 3}},
        {TFlatEdit::poTop, {104, 96 - 3 - 12}},
        {TFlatEdit::poRight, {104 + 250 + 3, 96 + 3}},
        {TFlatEdit::poBottom, {104, 96 + 18 + 3}},
    };
    for (const Case& c : cases) {
        edit.setTicketPosition(c.position);
        // Changing the position moves the ticket at once.
        EXPECT_EQ(edit.ticket()->pos(), c.ticketPos) << c.position;
    }
    edit.setTicketPosition(TFlatEdit::poLeft);
    edit.move(200, 50);
    // Moving the edit carries the ticket along: 200 - 3 - 40 = 157 and 50 + 3 = 53.
    EXPECT_EQ(edit.ticket()->pos(), QPoint(200 - 3 - 40, 53));
    edit.ticket()->resize(60, 16); // a resized ticket is placed again
    // Both y values fit centring on the 18-pixel-high edit: (18 - 12) / 2 = 3 gave 53, and (18 -
    // 16) / 2 = 1 gives 51.
    EXPECT_EQ(edit.ticket()->pos(), QPoint(200 - 3 - 60, 51));
    edit.hide();
    // The ticket follows the edit's visibility.
    EXPECT_FALSE(edit.ticket()->isVisible());
    edit.show();
    EXPECT_TRUE(edit.ticket()->isVisible());
    // The ticket's parent is the window, as the edit's is, which lets it sit outside the edit's
    // rectangle.
    EXPECT_EQ(edit.ticket()->parentWidget(), &win.widget);
}

TEST(TFlatEdit, ClickingTheTicketFocusesTheEdit) {
    Window win;
    TFlatEdit edit(&win.widget);
    edit.setGeometry(100, 10, 100, 18);
    edit.ticket()->setText("前缀：");
    edit.ticket()->adjustSize();
    edit.setText("636170930-");
    win.show();
    // Clicking the ticket, not the edit, moves the keyboard focus to the edit.
    QTest::mouseClick(edit.ticket(), Qt::LeftButton);
    EXPECT_TRUE(edit.hasFocus());
}

TEST(TFlatEdit, HoverAndFocusLooks) {
    Window win;
    TFlatEdit a(&win.widget), b(&win.widget);
    a.setGeometry(10, 10, 100, 18);
    b.setGeometry(10, 40, 100, 18);
    b.setHint("请输入数量");
    win.show();
    // toQColor reads red from the low byte, as the button test's 0x0000FF drawing as QColor(255,
    // 0, 0) shows.
    const QColor flat = toQColor(0xE1EAEB), focused = toQColor(0xFFFFFF),
                 border = toQColor(0x8396A0);

    // At rest: flat background, border line, hint shown while empty.
    EXPECT_FALSE(b.activeLook());
    EXPECT_TRUE(b.placeholderVisible());
    // Column 0 is the border line and column 1 already the background.
    EXPECT_EQ(pixel(&b, 0, 5), border);
    EXPECT_EQ(pixel(&b, 1, 5), flat);

    // With the focus on the window and no other flat edit focused, hovering alone turns on the
    // active look and hides the hint.
    hover(&b, true);
    EXPECT_TRUE(b.activeLook());
    EXPECT_FALSE(b.placeholderVisible());
    EXPECT_EQ(pixel(&b, 1, 5), focused);
    hover(&b, false);

    // Hovering while another flat edit has the focus keeps the rest look.
    a.setFocus();
    // processEvents lets the focus change be delivered before the hover.
    QApplication::processEvents();
    hover(&b, true);
    EXPECT_FALSE(b.activeLook());
    EXPECT_TRUE(b.placeholderVisible());
    hover(&b, false);

    // Focus by keyboard selects the whole text and hides the hint.
    b.setText("12");
    // TabFocusReason stands for focus by keyboard, which selects the whole text.
    b.setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(b.activeLook());
    EXPECT_EQ(b.selectedText(), "12");
    EXPECT_FALSE(b.placeholderVisible());
}

TEST(TFlatEdit, ParentColorFollowsTheParent) {
    Window win;
    TFlatEdit edit(&win.widget);
    edit.setGeometry(10, 10, 100, 18);
    // With parent colour on, the edit paints the parent's Window palette colour and follows later
    // changes to it.
    edit.setParentColor(true);
    win.show();
    QPalette pal = win.widget.palette();
    pal.setColor(QPalette::Window, QColor(10, 200, 30));
    win.widget.setPalette(pal);
    QApplication::processEvents();
    EXPECT_EQ(pixel(&edit, 1, 5), QColor(10, 200, 30));
}

TEST(TFlatMemo, LinesAndLook) {
    Window win;
    TFlatMemo memo(&win.widget), other(&win.widget);
    memo.setGeometry(10, 10, 185, 89);
    other.setGeometry(10, 120, 185, 89);
    win.show();
    EXPECT_TRUE(memo.lines().isEmpty());
    // Empty lines stay as elements, so the middle "" survives the round trip.
    memo.setLines({"a", "", "c"});
    EXPECT_EQ(memo.lines(), QStringList({"a", "", "c"}));
    memo.appendLine("d");
    EXPECT_EQ(memo.lines(), QStringList({"a", "", "c", "d"}));

    // The memo's background is sampled at column 2, where the edit's was at column 1.
    EXPECT_EQ(pixel(&memo, 0, 40), toQColor(0x8396A0));
    EXPECT_EQ(pixel(&memo, 2, 40), toQColor(0xE1EAEB));
    // With another control focused, hovering does not activate the memo, as for the edit.
    other.setFocus();
    hover(&memo, true);
    EXPECT_FALSE(memo.activeLook());
    memo.setFocus();
    EXPECT_TRUE(memo.activeLook());
    EXPECT_EQ(pixel(&memo, 2, 40), toQColor(0xFFFFFF));
}

TEST(TFlatButton, StatesAndColours) {
    Window win;
    TFlatButton button(&win.widget);
    button.setGeometry(10, 10, 80, 25);
    button.setCaption("统计数据");
    button.setColor(0x0000FF);        // red at rest
    button.setColorFocused(0x00FF00); // green under the mouse
    button.setColorDown(0xFF0000);    // blue while pressed
    win.show();
    EXPECT_EQ(button.size(), QSize(80, 25));

    // The face is sampled at (5, 12) and the border at the corner (0, 0).
    EXPECT_EQ(pixel(&button, 5, 12), QColor(255, 0, 0));
    EXPECT_EQ(pixel(&button, 0, 0), toQColor(0x8396A0));

    hover(&button, true);
    EXPECT_EQ(pixel(&button, 5, 12), QColor(0, 255, 0));
    // Raised under the mouse: white at the top-left and black at (79, 24), the last pixel of the
    // 80x25 button.
    EXPECT_EQ(pixel(&button, 0, 0), QColor(255, 255, 255)); // raised: highlight top-left
    EXPECT_EQ(pixel(&button, 79, 24), QColor(0, 0, 0));

    // The state changes on press, before any release.
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(40, 12));
    EXPECT_EQ(button.state(), TFlatButton::State::Down);
    EXPECT_EQ(pixel(&button, 5, 12), QColor(0, 0, 255));
    EXPECT_EQ(pixel(&button, 0, 0), QColor(0, 0, 0)); // sunken: shadow top-left
    int clicks = 0;
    // The counter is connected after the press, so it counts only the release that follows.
    QObject::connect(&button, &TFlatButton::clicked, [&] { ++clicks; });
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(40, 12));
    EXPECT_EQ(clicks, 1);
    // Released outside: no click.
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(40, 12));
    // Releasing at (200, 200), outside the 80x25 button, gives no click.
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(200, 200));
    EXPECT_EQ(clicks, 1);

    // Disabled: flat border and rest colour whatever the mouse does, and no clicks.
    button.setEnabled(false);
    hover(&button, true);
    EXPECT_EQ(button.state(), TFlatButton::State::Disabled);
    EXPECT_EQ(pixel(&button, 5, 12), QColor(255, 0, 0));
    EXPECT_EQ(pixel(&button, 0, 0), toQColor(0x8396A0));
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

TEST(TFlatButton, GroupsAreExclusive) {
    Window win;
    TFlatButton a(&win.widget), b(&win.widget);
    a.setGroupIndex(1);
    b.setGroupIndex(1);
    b.move(100, 0);
    win.show();
    // Clicking a grouped button leaves it down in the Exclusive state.
    QTest::mouseClick(&a, Qt::LeftButton);
    EXPECT_TRUE(a.down());
    EXPECT_EQ(a.state(), TFlatButton::State::Exclusive);
    // Buttons with the same group index exclude one another: b going down releases a.
    QTest::mouseClick(&b, Qt::LeftButton);
    EXPECT_TRUE(b.down());
    EXPECT_FALSE(a.down());
    QTest::mouseClick(&b, Qt::LeftButton); // without AllowAllUp one stays down
    EXPECT_TRUE(b.down());
    // With AllowAllUp, clicking the down button releases it, leaving none down.
    b.setAllowAllUp(true);
    QTest::mouseClick(&b, Qt::LeftButton);
    EXPECT_FALSE(b.down());
    // Without a group a button never stays down.
    TFlatButton single;
    // A button with no group index set refuses to stay down.
    single.setDown(true);
    EXPECT_FALSE(single.down());
}
