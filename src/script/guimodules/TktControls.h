#pragma once

#include "core/Component.h"
#include "core/PropertyRegistry.h"
#include "script/bridge/TktEvents.h"
#include "script/coremodules/TktStrings.h"
#include "script/guimodules/TktGraphics.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <exception>
#include <functional>
#include <memory>

class QDialog;

// The controls scripts create, show and read back: each wraps a real Qt widget, which it owns
// (a control whose widget was freed with its parent's does nothing and reads as empty).
namespace bw::script {

class TktForm;
class TktWinControl;
class TktControlEvents;

// TControl: bounds, visibility, enabled state and the mouse and size events of a widget.
class TktControl : public Component {
    BW_DECLARE_CLASS

public:
    explicit TktControl(Component* owner = nullptr);
    ~TktControl() override;

    QWidget* widget() const { return widget_; }
    // The widget as the class the control made it; none once it was freed with its parent's.
    template <class W> W* widgetAs() const { return qobject_cast<W*>(widget_.data()); }

    int left() const;
    void setLeft(int v);
    int top() const;
    void setTop(int v);
    int width() const;
    void setWidth(int v);
    int height() const;
    void setHeight(int v);
    void setBounds(int left, int top, int width, int height);
    // A window is visible while it shows; a control while it is set to (its parent may hide).
    bool visible() const;
    void setVisible(bool v);
    bool enabled() const;
    void setEnabled(bool v);
    QString hint() const;
    void setHint(const QString& v);
    int color() const { return color_; }
    void setColor(int v);

    TktWinControl* parentControl() const;
    void setParentControl(TktWinControl* parent);

    // Event handlers the script binds (empty: none).
    std::function<void(Persistent*)> onClick, onDblClick, onResize, onEnter, onExit, onChange,
        onDropDown, onCloseUp, onActivate, onCreate, onDestroy, onDeactivate, onHide, onPaint,
        onShow;
    std::function<void(Persistent*, int, int, int, int)> onMouseDown, onMouseUp;
    std::function<void(Persistent*, int, int, int)> onMouseMove;
    std::function<void(Persistent*, int&, int)> onKeyDown, onKeyUp;
    std::function<void(Persistent*, QByteArray&)> onKeyPress;
    std::function<void(Persistent*, int&, int&, bool&)> onCanResize;
    std::function<void(Persistent*, int&)> onClose;
    std::function<void(Persistent*, bool&)> onCloseQuery;

    // Fires a notify event when a handler is bound.
    void fire(const std::function<void(Persistent*)>& event) {
        if (event)
            event(this);
    }

    // Runs the work of one of the widget's Qt entry points (an event, a signal), where no
    // script caller can catch a failure: a failure ends the modal run of the control's form
    // (its ShowModal raises it), and outside a modal run it is shown as an error.
    void guarded(const std::function<void()>& work);
    // The form the control is on (itself for a form); none for a control without one.
    TktForm* form();

protected:
    // Takes the widget the subclass made (before any property is set).
    void adopt(QWidget* widget);

private:
    QPointer<QWidget> widget_;
    std::unique_ptr<TktControlEvents> events_;
    TktWinControl* parent_ = nullptr;
    bool visible_ = true;
    int color_ = 0xFF00000F; // clBtnFace
};

// TWinControl: a control that can hold others and take the focus.
class TktWinControl : public TktControl {
    BW_DECLARE_CLASS

public:
    using TktControl::TktControl;
    void setFocus();
};

// A control with a caption: labels, buttons, check boxes, radio buttons, group boxes.
class TktCaptionControl : public TktWinControl {
public:
    using TktWinControl::TktWinControl;
    virtual QString caption() const = 0;
    virtual void setCaption(const QString& caption) = 0;
};

class TktLabel : public TktCaptionControl {
    BW_DECLARE_CLASS

public:
    explicit TktLabel(Component* owner = nullptr);
    QString caption() const override;
    void setCaption(const QString& caption) override;
    int alignment() const;
    void setAlignment(int taValue);
    bool wordWrap() const;
    void setWordWrap(bool on);
};

class TktButton : public TktCaptionControl {
    BW_DECLARE_CLASS

public:
    explicit TktButton(Component* owner = nullptr);
    QString caption() const override;
    void setCaption(const QString& caption) override;
    bool isDefault() const;
    void setDefault(bool on);
    bool cancel = false;
    int modalResult = 0;

private:
    void clicked();
};

class TktCheckBox : public TktCaptionControl {
    BW_DECLARE_CLASS

public:
    explicit TktCheckBox(Component* owner = nullptr);
    QString caption() const override;
    void setCaption(const QString& caption) override;
    bool checked() const;
    void setChecked(bool on);
    int state() const;
    void setState(int cbState);
    bool allowGrayed() const;
    void setAllowGrayed(bool on);
};

class TktRadioButton : public TktCaptionControl {
    BW_DECLARE_CLASS

public:
    explicit TktRadioButton(Component* owner = nullptr);
    QString caption() const override;
    void setCaption(const QString& caption) override;
    bool checked() const;
    void setChecked(bool on);
};

class TktGroupBox : public TktCaptionControl {
    BW_DECLARE_CLASS

public:
    explicit TktGroupBox(Component* owner = nullptr);
    QString caption() const override;
    void setCaption(const QString& caption) override;
};

class TktEdit : public TktWinControl {
    BW_DECLARE_CLASS

public:
    explicit TktEdit(Component* owner = nullptr);
    QString text() const;
    void setText(const QString& text);
    int maxLength() const;
    void setMaxLength(int length);
    bool readOnly() const;
    void setReadOnly(bool on);
    int passwordChar() const { return passwordChar_; }
    void setPasswordChar(int c);

private:
    int passwordChar_ = 0;
};

// A control whose lines are a TStrings kept in step with the widget both ways.
class TktLinesControl : public TktWinControl {
public:
    using TktWinControl::TktWinControl;
    ~TktLinesControl() override;
    TktStrings& lines() { return lines_; }

protected:
    // The widget shows the lines; called after every change of the list.
    virtual void showLines() = 0;
    // The user changed the widget: the list takes its lines.
    void takeLines(const QStringList& lines);

    TktStringList lines_;
    bool syncing_ = false;
};

class TktMemo : public TktLinesControl {
    BW_DECLARE_CLASS

public:
    explicit TktMemo(Component* owner = nullptr);
    bool readOnly() const;
    void setReadOnly(bool on);
    bool wordWrap() const;
    void setWordWrap(bool on);

protected:
    void showLines() override;
};

class TktComboBox : public TktLinesControl {
    BW_DECLARE_CLASS

public:
    explicit TktComboBox(Component* owner = nullptr);
    int itemIndex() const;
    void setItemIndex(int index);
    QString text() const;
    void setText(const QString& text);
    bool droppedDown() const;
    void setDroppedDown(bool on);
    int style() const { return style_; }
    void setStyle(int csStyle);

protected:
    void showLines() override;

private:
    int style_ = 0;
};

class TktListBox : public TktLinesControl {
    BW_DECLARE_CLASS

public:
    explicit TktListBox(Component* owner = nullptr);
    int itemIndex() const;
    void setItemIndex(int index);
    bool multiSelect() const;
    void setMultiSelect(bool on);
    int selCount() const;
    bool selected(int index) const;
    void setSelected(int index, bool on);

protected:
    void showLines() override;
};

class TktScrollBox : public TktWinControl {
    BW_DECLARE_CLASS

public:
    explicit TktScrollBox(Component* owner = nullptr);
};

// TForm: a top-level window, shown modelessly or modally (ShowModal returns its ModalResult).
class TktForm : public TktCaptionControl {
    BW_DECLARE_CLASS

public:
    explicit TktForm(Component* owner = nullptr);
    ~TktForm() override;
    QString caption() const override;
    void setCaption(const QString& caption) override;

    // Raises when the form is shown modally already, and raises the failure of an event
    // handler that ended the modal run.
    int showModal();
    void show();
    void hide();
    // OnCloseQuery, then OnClose; a modal form ends with mrCancel unless a result is set.
    void close();
    int modalResult() const { return modalResult_; }
    void setModalResult(int result);
    bool isModal() const { return modal_; }
    int borderStyle = 2; // bsSizeable
    int position = 0;    // poDesigned
    int clientWidth() const;
    void setClientWidth(int width);
    int clientHeight() const;
    void setClientHeight(int height);
    TktCanvas& canvas() { return canvas_; }

    // The dialog's own close request (the window's close button, Escape).
    bool closeRequested();
    // Ends the modal run with a handler's failure, which showModal raises once the run is
    // over (the first failure wins).
    void failModalRun(const std::exception_ptr& failure);

private:
    QDialog* dialog() const;
    TktCanvas canvas_;
    int modalResult_ = 0;
    bool modal_ = false;
    bool created_ = false;
    std::exception_ptr failure_;
};

class TktDataModule : public Component {
    BW_DECLARE_CLASS

public:
    using Component::Component;
};

// TApplication: the program, as scripts see it.
class TktApplication : public Component {
    BW_DECLARE_CLASS

public:
    using Component::Component;
};

} // namespace bw::script
