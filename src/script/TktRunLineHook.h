#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <cstddef>
#include <functional>
#include <type_traits>

namespace bw::script {

class TktScript;

// Called before each statement runs, with the unit name (empty for the main text) and the
// statement's "line:column".
using TktRunLineEvent =
    std::function<void(TktScript& sender, const QString& unitName, const QByteArray& place)>;

// A script's run-line hook: a TktRunLineEvent that also counts, across the process, the hooks
// set. Every statement asks for the hook before it runs; while no host watches any run (the
// usual case) that question is one load, and only then is the scope chain searched.
class TktRunLineHook {
    // What a hook is set from: anything a TktRunLineEvent is made of, but not another hook
    // (which is callable too, and would otherwise be wrapped instead of copied).
    template <typename F>
    static constexpr bool isEvent = !std::is_same_v<std::remove_cvref_t<F>, TktRunLineHook> &&
                                    std::is_constructible_v<TktRunLineEvent, F&&>;

public:
    TktRunLineHook() noexcept = default;
    TktRunLineHook(const TktRunLineHook& other) { set(other.event_); }
    TktRunLineHook(TktRunLineHook&& other) noexcept { take(other); }
    template <typename F>
    requires isEvent<F> TktRunLineHook(F&& event) { set(TktRunLineEvent(std::forward<F>(event))); }
    ~TktRunLineHook() { set(nullptr); }

    TktRunLineHook& operator=(const TktRunLineHook& other) {
        if (this != &other)
            set(other.event_);
        return *this;
    }
    TktRunLineHook& operator=(TktRunLineHook&& other) noexcept {
        if (this != &other) {
            set(nullptr);
            take(other);
        }
        return *this;
    }
    template <typename F>
    requires isEvent<F> TktRunLineHook& operator=(F&& event) {
        set(TktRunLineEvent(std::forward<F>(event)));
        return *this;
    }

    explicit operator bool() const noexcept { return bool(event_); }
    friend bool operator==(const TktRunLineHook& hook, std::nullptr_t) noexcept { return !hook; }
    void operator()(TktScript& sender, const QString& unitName, const QByteArray& place) const {
        event_(sender, unitName, place);
    }

    // Whether any script of the process has a hook set.
    static bool anySet() noexcept { return setCount_.load(std::memory_order_relaxed) != 0; }

private:
    void set(TktRunLineEvent event) noexcept {
        const bool was = bool(event_);
        event_ = std::move(event);
        const bool is = bool(event_);
        if (is != was)
            setCount_.fetch_add(is ? 1 : -1, std::memory_order_relaxed);
    }
    // Takes other's event over; other is left without one. The count does not change.
    void take(TktRunLineHook& other) noexcept {
        event_ = std::move(other.event_);
        other.event_ = nullptr;
    }

    TktRunLineEvent event_;
    static inline std::atomic<int> setCount_{0};
};

} // namespace bw::script
