#pragma once

#include <QByteArray>
#include <QIODevice>
#include <functional>
#include <gtest/gtest.h>

namespace bw::test {

// A stream over bytes whose Nth read or write fails (returns -1 with an error string), for
// fault injection: run the code under test once with no failure (Never) to count its calls
// (reads(), writes()), then once for every call failing in turn. A sequential device, so the
// code under test meets it as it would a pipe or a socket, and cannot seek past the fault.
class FailingDevice : public QIODevice {
public:
    static constexpr int Never = 0;

    explicit FailingDevice(QByteArray input = {}, int failingRead = Never, int failingWrite = Never)
        : input_(std::move(input)), failingRead_(failingRead), failingWrite_(failingWrite) {
        open(QIODevice::ReadWrite | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override {
        return input_.size() - readPos_ + QIODevice::bytesAvailable();
    }

    int reads() const { return reads_; }
    int writes() const { return writes_; }
    const QByteArray& written() const { return output_; }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        const qint64 n = qMin(maxSize, qint64(input_.size()) - readPos_);
        if (n <= 0)
            return 0; // the end of the input
        // Only reads that would bring data count: a reader cannot tell a failure at the end of
        // the input from the end itself.
        if (++reads_ == failingRead_) {
            setErrorString(QStringLiteral("Injected read failure"));
            return -1;
        }
        memcpy(data, input_.constData() + readPos_, size_t(n));
        readPos_ += n;
        return n;
    }
    qint64 writeData(const char* data, qint64 size) override {
        if (++writes_ == failingWrite_) {
            setErrorString(QStringLiteral("Injected write failure"));
            return -1;
        }
        output_.append(data, size);
        return size;
    }

private:
    QByteArray input_, output_;
    qint64 readPos_ = 0;
    int failingRead_, failingWrite_;
    int reads_ = 0, writes_ = 0;
};

// Runs op over the input once cleanly, then once with each of the clean run's reads failing in
// turn, then with each of its writes failing in turn. op says whether it reported a failure (it
// caught the exception it raised, or found an error line); every faulty run must, the clean run
// must not.
inline void expectEveryFaultReported(const QByteArray& input,
                                     const std::function<bool(FailingDevice&)>& op,
                                     const char* what) {
    SCOPED_TRACE(what);
    FailingDevice clean(input);
    ASSERT_FALSE(op(clean)) << "the run without faults failed";
    for (int n = 1; n <= clean.reads(); ++n) {
        FailingDevice device(input, n);
        EXPECT_TRUE(op(device)) << "read " << n << " of " << clean.reads() << " failed unnoticed";
    }
    for (int n = 1; n <= clean.writes(); ++n) {
        FailingDevice device(input, FailingDevice::Never, n);
        EXPECT_TRUE(op(device)) << "write " << n << " of " << clean.writes() << " failed unnoticed";
    }
}

} // namespace bw::test
