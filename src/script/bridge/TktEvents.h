#pragma once

#include "core/ScriptValue.h"
#include "script/TktVariables.h"

#include <QByteArray>
#include <QList>
#include <functional>
#include <memory>

namespace bw {
class Persistent;
} // namespace bw

namespace bw::script {

class TktProcVariable;
class TktScript;

// Binds one event of a host object to a script procedure. Each subclass converts the event's
// own arguments into script values in the handler's parameter order and copies by-reference
// results back. A handler that is still running when its event fires again is not called.
//
// Adapters belong to the script's compiled program and die with it; the host object keeps only
// a function made by bind(), which holds a weak reference, so an event that fires after the
// program was recompiled or freed does nothing.
class TktCustomEvent {
public:
    TktCustomEvent(Persistent* object, TktProcVariable& handler);
    virtual ~TktCustomEvent();
    TktCustomEvent(const TktCustomEvent&) = delete;
    TktCustomEvent& operator=(const TktCustomEvent&) = delete;

    // A function for the host to store as its event handler: it calls invoke on the adapter
    // while the adapter lives, and nothing afterwards.
    template <class Adapter, class... Args>
    static std::function<void(Args...)> bind(const std::shared_ptr<Adapter>& adapter) {
        return [weak = std::weak_ptr<Adapter>(adapter)](Args... args) {
            if (const auto a = weak.lock())
                a->invoke(args...);
        };
    }

    Persistent* object() const { return object_; }
    TktProcVariable& handler() const { return *handler_; }

protected:
    // Calls the handler with args; args then holds the parameters' values. False when the
    // handler was already running and was not called.
    bool call(QList<ScriptValue>& args);

private:
    Persistent* object_;
    TktProcVariable* handler_;
    bool running_ = false;
};

// The handle of an object as an event passes it (Sender).
ScriptValue eventObjectValue(Persistent* object);

class TktNotifyEvent : public TktCustomEvent {
public:
    using TktCustomEvent::TktCustomEvent;
    void invoke(Persistent* sender);
};

class TktMouseEvent : public TktCustomEvent {
public:
    using TktCustomEvent::TktCustomEvent;
    void invoke(Persistent* sender, int button, int shift, int x, int y);
};

class TktMouseMoveEvent : public TktCustomEvent {
public:
    using TktCustomEvent::TktCustomEvent;
    void invoke(Persistent* sender, int shift, int x, int y);
};

class TktKeyEvent : public TktCustomEvent {
public:
    using TktCustomEvent::TktCustomEvent;
    void invoke(Persistent* sender, int& key, int shift);
};

class TktKeyPressEvent : public TktCustomEvent {
public:
    using TktCustomEvent::TktCustomEvent;
    // key is one code page 936 character (one or two bytes).
    void invoke(Persistent* sender, QByteArray& key);
};

class TktCloseEvent : public TktCustomEvent {
public:
    using TktCustomEvent::TktCustomEvent;
    void invoke(Persistent* sender, int& action);
};

class TktCloseQueryEvent : public TktCustomEvent {
public:
    using TktCustomEvent::TktCustomEvent;
    void invoke(Persistent* sender, bool& canClose);
};

class TktCanResizeEvent : public TktCustomEvent {
public:
    using TktCustomEvent::TktCustomEvent;
    void invoke(Persistent* sender, int& newWidth, int& newHeight, bool& resize);
};

} // namespace bw::script
