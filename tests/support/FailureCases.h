#pragma once

// One failure of each kind a Qt entry point may meet, and the text every entry point shows for
// it: the tests of each window check that theirs show the same.
#include "core/Error.h"

#include <QString>
#include <functional>
#include <new>
#include <stdexcept>
#include <vector>

namespace bw::test {

struct FailureCase {
    const char* kind;
    std::function<void()> raise;
    QString text;
};

inline const std::vector<FailureCase>& failureCases() {
    static const std::vector<FailureCase> all = {
        {"the system's exception", [] { throw bw::Exception(QStringLiteral("数据集未打开")); },
         QStringLiteral("数据集未打开")},
        {"a standard exception", [] { throw std::runtime_error("bad thing"); },
         QStringLiteral("bad thing")},
        {"a failed allocation", [] { throw std::bad_alloc(); }, QStringLiteral("Out of memory")},
        {"anything else", [] { throw 42; }, QStringLiteral("Unknown error")},
    };
    return all;
}

} // namespace bw::test
