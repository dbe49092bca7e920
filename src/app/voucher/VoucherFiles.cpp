/*
 * Reads and writes the app folder's goods list and settings, remembering what was last read so
 * that saving can skip unchanged data. loadGoods records the lines and their encoding, and
 * saveGoods compares against them and writes in the same encoding. loadStartState calls both
 * loaders and joins their errors into one message.
 */
#include "app/voucher/VoucherFiles.h"

#include "core/Error.h"
#include "core/IniFile.h"
#include "core/TextFile.h"

#include <QDir>
#include <QFileInfo>

namespace bw::voucher {

VoucherFiles::VoucherFiles(QString folder) : folder_(std::move(folder)) {}

QString VoucherFiles::goodsFile() const {
    return QDir(folder_).filePath(QStringLiteral("config.txt"));
}

QString VoucherFiles::settingsFile() const {
    return QDir(folder_).filePath(QStringLiteral("setup.ini"));
}

QStringList VoucherFiles::loadGoods() {
    // The state is reset first, so a throw leaves the object marked as not loaded, which saveGoods
    // then treats as a file that could not be read.
    goodsLoaded_ = false;
    loadedGoods_.clear();
    if (!QFileInfo::exists(goodsFile()))
        return {};
    if (QFileInfo(goodsFile()).isDir())
        throw FileError(
            QStringLiteral("无法读取商品明细文件“%1”：这是一个文件夹。").arg(goodsFile()));
    const textfile::Contents contents = textfile::parse(textfile::readAll(goodsFile()));
    goodsEncoding_ = contents.encoding;
    loadedGoods_ = contents.lines;
    goodsLoaded_ = true;
    return contents.lines;
}

void VoucherFiles::saveGoods(const QStringList& lines) {
    // After loading ["a","b"], saving ["a","b"] writes nothing, while saving ["a"] rewrites the
    // file as "a\r\n".
    if (goodsLoaded_ && lines == loadedGoods_)
        return;
    // A goods file that could not be read is not replaced by the empty list shown instead.
    if (!goodsLoaded_ && lines.isEmpty() && QFileInfo::exists(goodsFile()))
        return;
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    textfile::writeAll(goodsFile(), codec::encodeFile(text, goodsEncoding_));
    loadedGoods_ = lines;
    goodsLoaded_ = true;
}

void VoucherFiles::loadSettings(VoucherFields& fields, bool keepWhenMissing) {
    IniFile ini(settingsFile());
    if (!ini.loadError().isEmpty())
        throw FileError(ini.loadError());
    // keepWhenMissing only matters when the file was not loaded; a read error has already thrown
    // above.
    if (!ini.loaded() && keepWhenMissing)
        return;
    const QString s = QString::fromUtf16(section);
    fields.prefix = ini.readString(s, QString::fromUtf16(keyPrefix));
    fields.start = ini.readString(s, QString::fromUtf16(keyStart));
    fields.quantity = ini.readString(s, QString::fromUtf16(keyQuantity));
    fields.validity = ini.readString(s, QString::fromUtf16(keyValidity));
}

void VoucherFiles::saveSettings(const VoucherFields& fields) {
    IniFile ini(settingsFile());
    if (!ini.loadError().isEmpty())
        throw FileError(ini.loadError());
    const QString s = QString::fromUtf16(section);
    ini.writeString(s, QString::fromUtf16(keyPrefix), fields.prefix);
    ini.writeString(s, QString::fromUtf16(keyStart), fields.start);
    ini.writeString(s, QString::fromUtf16(keyQuantity), fields.quantity);
    ini.writeString(s, QString::fromUtf16(keyValidity), fields.validity);
    // The file is written only when a value changed or when it did not exist yet, so the first
    // save creates it.
    if (ini.modified() || !ini.loaded())
        ini.save();
}

VoucherFiles::StartState VoucherFiles::loadStartState() {
    StartState state;
    bool goodsRead = false;
    try {
        state.goods = loadGoods();
        // goodsRead is true only when config.txt existed and was read; the settings are then taken
        // from setup.ini even if that file is missing, in which case the fields get what
        // readString gives for a file that is not there.
        goodsRead = goodsLoaded_;
    } catch (const Exception& e) {
        state.goodsError = e.message();
    }
    try {
        loadSettings(state.fields, !goodsRead);
    } catch (const Exception& e) {
        // A settings error goes after a goods error on its own line, so both reach the user.
        if (!state.goodsError.isEmpty())
            state.goodsError += u'\n';
        state.goodsError += e.message();
    }
    return state;
}

} // namespace bw::voucher
