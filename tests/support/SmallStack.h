#pragma once

#include <QThread>

#include <memory>
#include <utility>

namespace bw::test {

// Runs a callable on a thread of its own with the given native stack and waits for it: the
// stack guards of recursive walks must stop them before a small stack runs out, whatever stack
// the test program itself was started with.
template <typename Callable> void RunWithStack(unsigned bytes, Callable&& callable) {
    std::unique_ptr<QThread> thread(QThread::create(std::forward<Callable>(callable)));
    thread->setStackSize(bytes);
    thread->start();
    thread->wait();
}

} // namespace bw::test
