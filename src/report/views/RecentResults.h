#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <cstddef>
#include <deque>
#include <optional>
#include <utility>

namespace bw::report {

// The last few results of a costly function, by the arguments they were made from, for any
// thread: pages draw the same few symbols and lines again and again. Keys are compared with
// ==; the newest result is found first and the oldest is dropped past the limit.
template <typename Key, typename Value, std::size_t Limit = 32> class TbwkRecentResults {
public:
    std::optional<Value> find(const Key& key) const {
        QMutexLocker lock(&mutex_);
        for (const auto& [made, value] : kept_)
            if (made == key)
                return value;
        return std::nullopt;
    }
    void keep(const Key& key, const Value& value) {
        QMutexLocker lock(&mutex_);
        kept_.emplace_front(key, value);
        if (kept_.size() > Limit)
            kept_.pop_back();
    }

private:
    mutable QMutex mutex_;
    std::deque<std::pair<Key, Value>> kept_;
};

} // namespace bw::report
