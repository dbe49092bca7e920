#pragma once

#include "core/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace bw::test {

// Limits the size any file of this process may grow to (RLIMIT_FSIZE) while it lives: a write
// past the limit fails as on a full disk, for root too. The signal such a write raises is
// ignored meanwhile, so the write just fails.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        savedHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, savedHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*savedHandler_)(int) = nullptr;
};

// Saving over an existing file that fails part-way (the disk fills up at 0 bytes, 1 byte, half
// of what the save writes, one byte short) must report the failure with FileError and leave
// the old file exactly as it was, with no temporary file left beside it. save writes path.
inline void expectFailedSavesKeepTheOldFile(const QString& path, const std::function<void()>& save,
                                            const char* what) {
    SCOPED_TRACE(what);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "the old file must exist";
    const QByteArray old = file.readAll();
    file.close();
    const QStringList filesBefore = QFileInfo(path).dir().entryList(QDir::Files);

    save(); // once without a limit, to learn how much a save writes
    const qint64 size = QFileInfo(path).size();
    ASSERT_GT(size, 1) << "the save wrote nothing";
    auto restore = [&] {
        QFile again(path);
        ASSERT_TRUE(again.open(QIODevice::WriteOnly | QIODevice::Truncate));
        again.write(old);
    };
    restore();

    for (qint64 limit : {qint64(0), qint64(1), size / 2, size - 1}) {
        bool failed = false;
        {
            const FileSizeLimit full{rlim_t(limit)};
            try {
                save();
            } catch (const bw::FileError&) {
                failed = true;
            }
        }
        EXPECT_TRUE(failed) << "a save stopped after " << limit << " bytes reported success";
        QFile after(path);
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        EXPECT_EQ(after.readAll(), old)
            << "the old file changed when the disk filled at " << limit << " bytes";
        EXPECT_EQ(QFileInfo(path).dir().entryList(QDir::Files), filesBefore)
            << "a temporary file stayed behind";
        if (!failed)
            restore();
    }
}

} // namespace bw::test
