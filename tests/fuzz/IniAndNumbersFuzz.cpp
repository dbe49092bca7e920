// INI files with their text codec, code-page conversions and number parsing: any bytes read
// as a settings file, a code page 936 text or a number text must neither crash nor hang, and
// what decodes must encode back to something that decodes the same.
#include "FuzzSupport.h"

#include "core/Error.h"
#include "core/IniFile.h"
#include "core/Numbers.h"
#include "core/TextCodec.h"

#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = bw::fuzz::bytesOf(data, size);

    const QString path = bw::fuzz::scratchFile(QStringLiteral("setup.ini"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(bytes);
    }
    bw::IniFile ini(path);
    for (const QString& section : ini.sections())
        for (const QString& key : ini.keys(section)) {
            ini.readInteger(section, key, 0);
            ini.readBool(section, key, false);
            ini.writeString(section, key, ini.readString(section, key) + QStringLiteral("x"));
        }
    ini.writeString(QStringLiteral("MySetting"), QStringLiteral("数量"), QStringLiteral("22"));
    try {
        ini.save();
        bw::IniFile again(path);
        if (again.readString(QStringLiteral("MySetting"), QStringLiteral("数量")) != "22")
            __builtin_trap(); // a saved value must read back
    } catch (const bw::Exception&) {
    }

    const QString text = bw::codec::decode936(bytes);
    if (bw::codec::decode936(bw::codec::encode936(text)) != text)
        __builtin_trap(); // decoding is lossless through the encoder
    bw::codec::decodeFile(bytes);
    bw::codec::decodeCodePage(size ? 874 + data[0] % 8 : 936, bytes);

    const QString number = QString::fromUtf8(bytes.left(64));
    bw::numbers::tryParseInt(number);
    bw::numbers::tryParseInt64(number);
    if (const auto value = bw::numbers::tryParseFloat(number)) {
        const auto back = bw::numbers::tryParseFloat(bw::numbers::formatFloat(*value));
        if (!back)
            __builtin_trap(); // a formatted number parses again
        bw::numbers::roundHalfEven(*value);
    }
    return 0;
}
