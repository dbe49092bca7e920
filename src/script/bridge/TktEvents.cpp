/*
 * Adapters that run a script procedure when a host event fires. Each invoke puts the sender's
 * object handle and the event's arguments into a list and runs the handler through call.
 * Afterwards it copies any by-reference values back from that list, but only when the handler
 * actually ran.
 */
#include "script/bridge/TktEvents.h"

#include "core/Persistent.h"
#include "script/TktScript.h"

#include <QScopedValueRollback>

namespace bw::script {

TktCustomEvent::TktCustomEvent(Persistent* object, TktProcVariable& handler)
    : object_(object), handler_(&handler) {}

TktCustomEvent::~TktCustomEvent() = default;

bool TktCustomEvent::call(QList<ScriptValue>& args) {
    // An event raised again from inside its own handler is ignored and returns false, so the
    // caller's by-reference values stay as they were.
    if (running_)
        return false;
    // The rollback clears running_ even when callProcedure throws, so one failing handler does not
    // block every later event.
    const QScopedValueRollback running(running_, true);
    // args is also passed as the output list, so values the procedure writes to its parameters
    // come back in args for invoke to read.
    callProcedure(*handler_, args, &args);
    return true;
}

ScriptValue eventObjectValue(Persistent* object) {
    // A null object becomes handle 0, the nil handle.
    return ScriptValue::objectHandle(object ? object->Handle() : 0);
}

void TktNotifyEvent::invoke(Persistent* sender) {
    QList<ScriptValue> args{eventObjectValue(sender)};
    call(args);
}

void TktMouseEvent::invoke(Persistent* sender, int button, int shift, int x, int y) {
    QList<ScriptValue> args{eventObjectValue(sender), ScriptValue(button), ScriptValue(shift),
                            ScriptValue(x), ScriptValue(y)};
    call(args);
}

void TktMouseMoveEvent::invoke(Persistent* sender, int shift, int x, int y) {
    QList<ScriptValue> args{eventObjectValue(sender), ScriptValue(shift), ScriptValue(x),
                            ScriptValue(y)};
    call(args);
}

void TktKeyEvent::invoke(Persistent* sender, int& key, int shift) {
    QList<ScriptValue> args{eventObjectValue(sender), ScriptValue(key), ScriptValue(shift)};
    if (call(args) && args.size() > 1)
        key = args[1].toInt();
}

void TktKeyPressEvent::invoke(Persistent* sender, QByteArray& key) {
    QList<ScriptValue> args{eventObjectValue(sender), ScriptValue(key)};
    if (!call(args) || args.size() < 2)
        return;
    // The first character of the string, which may be a double-byte one.
    const QByteArray text = args[1].toByteString();
    if (text.isEmpty())
        key = QByteArray(1, '\0');
    else
        key = text.left(uchar(text[0]) >= 0x81 && text.size() > 1 ? 2 : 1);
}

void TktCloseEvent::invoke(Persistent* sender, int& action) {
    QList<ScriptValue> args{eventObjectValue(sender), ScriptValue(action)};
    if (call(args) && args.size() > 1)
        action = args[1].toInt();
}

void TktCloseQueryEvent::invoke(Persistent* sender, bool& canClose) {
    QList<ScriptValue> args{eventObjectValue(sender), ScriptValue(canClose)};
    if (call(args) && args.size() > 1)
        canClose = args[1].toBool();
}

void TktCanResizeEvent::invoke(Persistent* sender, int& newWidth, int& newHeight, bool& resize) {
    QList<ScriptValue> args{eventObjectValue(sender), ScriptValue(newWidth), ScriptValue(newHeight),
                            ScriptValue(resize)};
    if (!call(args) || args.size() < 4)
        return;
    newWidth = args[1].toInt();
    newHeight = args[2].toInt();
    resize = args[3].toBool();
}

} // namespace bw::script
