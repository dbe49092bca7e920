#pragma once

#include "core/TextCodec.h"

#include <QString>
#include <QStringList>

namespace bw::voucher {

// The four edit texts of the main window, with their design-time texts.
struct VoucherFields {
    QString prefix = QStringLiteral("636170930-");
    QString start = QStringLiteral("1001");
    QString quantity = QStringLiteral("22");
    QString validity = QStringLiteral("2018年2月7日—2018年3月24日");

    bool operator==(const VoucherFields&) const = default;
};

// The goods list file config.txt and the settings file setup.ini (section MySetting) of the app
// folder. Both are read in UTF-8 or GB18030 and written back in the encoding they were read in;
// new files are UTF-8.
class VoucherFiles {
public:
    static constexpr const char16_t* section = u"MySetting";
    static constexpr const char16_t* keyPrefix = u"提货单号前缀";
    static constexpr const char16_t* keyStart = u"提货单号后缀";
    static constexpr const char16_t* keyQuantity = u"数量";
    static constexpr const char16_t* keyValidity = u"过期时间";

    explicit VoucherFiles(QString folder);

    QString goodsFile() const;
    QString settingsFile() const;

    // Reads the goods list. A missing file gives an empty list; an unreadable one throws
    // FileError with the reason.
    QStringList loadGoods();
    // Saves the goods list (lines ending in CR LF). Unchanged lines leave the file untouched, so
    // a file the program could not fully decode is never rewritten without need.
    void saveGoods(const QStringList& lines);

    // Reads the four settings. When setup.ini is missing and `keepWhenMissing` is set, `fields`
    // keep their texts; otherwise missing keys read as empty, as the profile reader does.
    void loadSettings(VoucherFields& fields, bool keepWhenMissing);
    void saveSettings(const VoucherFields& fields);

    // The edit texts at start, with the first-start rules: without a readable config.txt and
    // without setup.ini, the design-time texts stay. Reports a goods file error through `error`.
    struct StartState {
        QStringList goods;
        VoucherFields fields;
        QString goodsError;
    };
    StartState loadStartState();

private:
    QString folder_;
    QStringList loadedGoods_;
    bool goodsLoaded_ = false;
    codec::FileEncoding goodsEncoding_ = codec::FileEncoding::Utf8;
};

} // namespace bw::voucher
