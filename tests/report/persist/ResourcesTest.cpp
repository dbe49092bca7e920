/*
 * Exercises the string resource table and its image lists. It covers case-insensitive lookups in
 * the library texts and in the designer and inspector blocks, which are added on demand. It also
 * covers reloading texts from XML with a hook called after each load, conversion between Unicode
 * and the table's code page, and listing language files. The remaining checks route help requests
 * and decode gzip-packed image strips into per-image lists. Resources() already answers library
 * texts, while a TbwkResources built directly lacks designer texts until AddBuiltInBlock is
 * called. Any name without an entry comes back from Get unchanged.
 */
#include "report/persist/Resources.h"
#include "core/Error.h"
#include "report/persist/ResourceImages.h"
#include "report/persist/XMLDocument.h"
#include "script/TktMessages.h"

#include "support/TempDir.h"

#include <QBuffer>
#include <QFile>
#include <QScopeGuard>
#include <QSet>
#include <gtest/gtest.h>
#include <zlib.h>

using namespace bw::report;

namespace {

// Wraps entries in an XML 1.1 header and a root element carrying CodePage 936. The root name can
// be changed so a test can check that only a Resources root is taken.
QByteArray resourceXml(const QByteArray& entries, const QByteArray& root = "Resources") {
    return "<?xml version=\"1.1\" encoding=\"utf-8\"?>\r\n<" + root + " CodePage=\"936\">" +
           entries + "</" + root + ">";
}

// Reads a built-in file from the Qt resource system under :/bw/resources. If the file cannot be
// opened, the test fails and whatever readAll gives is still returned.
QByteArray builtInFile(const QString& name) {
    QFile file(u":/bw/resources/"_qs + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

// A gzip member with a stored file name, as the built-in image strips are kept.
QByteArray gzip(const QByteArray& data) {
    z_stream zs{};
    // A windowBits of 16 + MAX_WBITS makes zlib write a gzip wrapper instead of a zlib one.
    // deflateSetHeader has to come before the first deflate call so that the stored file name goes
    // into that wrapper.
    EXPECT_EQ(deflateInit2(&zs, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    char name[] = "strip.bmp";
    gz_header header{};
    header.name = reinterpret_cast<Bytef*>(name);
    deflateSetHeader(&zs, &header);
    // deflateBound gives the worst-case deflated size, and the 64 extra bytes leave room for the
    // header's file name, so the single Z_FINISH call can complete the stream.
    QByteArray out(int(deflateBound(&zs, uLong(data.size()))) + 64, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    zs.avail_in = uInt(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
    // Shrinks the buffer to the bytes deflate actually produced.
    out.resize(qsizetype(zs.total_out));
    deflateEnd(&zs);
    return out;
}

} // namespace

// Lookups ignore case, GetAnsi returns the same text as code page 936 bytes, and GetStr finds
// entries by number. Stored entity text such as &#34; is returned as written. Names without an
// entry, including plain English messages, come back as the name itself.
TEST(Resources, TheLibraryBlockAnswersItsTexts) {
    TbwkResources& res = Resources();
    EXPECT_EQ(res.Get(u"mbError"_qs), u"错误"_qs);
    EXPECT_EQ(res.Get(u"MBERROR"_qs), u"错误"_qs);
    EXPECT_EQ(res.GetAnsi(u"mbError"_qs), "\xB4\xED\xCE\xF3");
    EXPECT_EQ(res.GetStr(1), u"确定"_qs);
    EXPECT_EQ(res.Get(u"clDSNotExist"_qs), u"数据库 &#34;%s&#34; 不存在"_qs);
    EXPECT_EQ(res.Get(u"SForError"_qs), u"for..loop变量必须是数值变量"_qs);
    EXPECT_EQ(res.Get(u"obDataPage"_qs), u"obDataPage"_qs);
    EXPECT_EQ(res.Get(u"Invalid password"_qs), u"Invalid password"_qs);
}

// A table built directly returns the name for dsCantLoad until the Designer and Inspector blocks
// are added. After that, numbered entries from those blocks are found by GetStr too.
TEST(Resources, TheDesignerBlocksComeWhenAdded) {
    TbwkResources res;
    EXPECT_EQ(res.Get(u"dsCantLoad"_qs), u"dsCantLoad"_qs);
    res.AddBuiltInBlock(TbwkResources::BuiltInBlock::Designer);
    res.AddBuiltInBlock(TbwkResources::BuiltInBlock::Inspector);
    EXPECT_EQ(res.Get(u"dsCantLoad"_qs), u"无法载入文件"_qs);
    EXPECT_EQ(res.GetStr(6001), u"基本和继承的报表有重复的对象。该怎么办?"_qs);
    EXPECT_EQ(res.Get(u"bvKeepHeader"_qs), u"表头与数据同页"_qs);
    EXPECT_EQ(res.Get(u"propAlign"_qs), u"对象在父对象中的对齐方式"_qs);
}

// Every built-in name is either in its block's file or in the table of names without text,
// never both, and the names without text stay undefined.
TEST(Resources, BuiltInNamesAreCompleteAndDisjoint) {
    TbwkResources all;
    all.AddBuiltInBlock(TbwkResources::BuiltInBlock::Designer);
    all.AddBuiltInBlock(TbwkResources::BuiltInBlock::Inspector);

    // Names are gathered per block, first from the block XML files and then from the
    // names-without-text table. A name repeated within one block, in either source, is therefore
    // caught.
    QHash<QString, QSet<QString>> names;
    const QStringList blocks = {u"library"_qs, u"designer"_qs, u"inspector"_qs};
    qsizetype entries = 0;
    for (const QString& block : blocks) {
        TbwkXMLDocument doc;
        QByteArray xml = builtInFile(block + u".xml"_qs);
        QBuffer buffer(&xml);
        buffer.open(QIODevice::ReadOnly);
        doc.LoadFromStream(buffer);
        EXPECT_EQ(doc.Root()->Prop("CodePage"), "936");
        // Each child of the root is one entry, and its Name attribute is the lookup name.
        for (int i = 0; i < doc.Root()->Count(); ++i) {
            const QString name = QString::fromUtf8(doc.Root()->Items(i)->Prop("Name"));
            EXPECT_FALSE(names[block].contains(name)) << name.toStdString();
            names[block].insert(name);
            ++entries;
        }
    }
    // Each table line is a block, a tab and a name. Empty lines and lines starting with # are
    // skipped, and a line of any other shape, or one naming an unknown block, stops the test.
    const QList<QByteArray> table = builtInFile(u"names-without-text.txt"_qs).split('\n');
    QSet<QString> distinct;
    for (const QByteArray& line : table) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QList<QByteArray> fields = line.split('\t');
        ASSERT_EQ(fields.size(), 2) << line.constData();
        const QString block = QString::fromUtf8(fields[0]);
        const QString name = QString::fromUtf8(fields[1]);
        ASSERT_TRUE(blocks.contains(block)) << line.constData();
        EXPECT_FALSE(names[block].contains(name)) << name.toStdString();
        // A name without text must not exist even in a fully loaded table, so Get falls back to
        // returning the name.
        EXPECT_EQ(all.Get(name), name);
        EXPECT_FALSE(all.Exists(name)) << name.toStdString();
        names[block].insert(name);
        ++entries;
    }
    // prDupl, and the password prompt's 5000 and 5001, are here too: the preview shows them
    EXPECT_EQ(names[u"library"_qs].size(), 181);
    EXPECT_EQ(names[u"designer"_qs].size(), 874);  // and 4729, 6004 and the band type names
    EXPECT_EQ(names[u"inspector"_qs].size(), 288); // and the events and options shown
    for (const auto& set : names)
        distinct.unite(set);
    // The block sizes add up to 181 + 874 + 288 = 1343 entries, but only 1339 names are distinct.
    // The four extra counts are names shared between blocks, which is allowed; repeats are refused
    // only within a block.
    EXPECT_EQ(entries, 1343);
    EXPECT_EQ(distinct.size(), 1339);
}

// Programs that run scripts without the string resources (the command-line front) use the
// script engine's built-in Chinese texts: they are the resources' texts.
TEST(Resources, BuiltInChineseScriptMessagesAreTheResourceTexts) {
    // Script messages are global, so every one is saved first and the scope guard puts them back
    // when the test ends, even after a failed assertion.
    const TbwkResources res;
    QStringList before;
    for (int i = 0; i < bw::script::tktMessageCount; ++i)
        before.append(bw::script::message(bw::script::TktMessage(i)));
    const auto restore = qScopeGuard([&] {
        for (int i = 0; i < bw::script::tktMessageCount; ++i)
            bw::script::setMessage(bw::script::messageKey(bw::script::TktMessage(i)), before[i]);
    });
    bw::script::useChineseMessages();
    // ScriptMessageNames must have exactly one name per script message before the texts are
    // compared by key.
    ASSERT_EQ(TbwkResources::ScriptMessageNames().size(), bw::script::tktMessageCount);
    for (int i = 0; i < bw::script::tktMessageCount; ++i) {
        const auto id = bw::script::TktMessage(i);
        EXPECT_EQ(bw::script::message(id), res.Get(bw::script::messageKey(id)))
            << bw::script::messageKey(id).toStdString();
    }
}

TEST(Resources, LoadingReplacesTextsAndRefreshesScriptMessages) {
    bw::test::TempDir dir;
    TbwkResources res;
    int refreshed = 0;
    QString seen;
    // Setting the hook calls it at once with the current texts, and each later load or AddXML that
    // gets past parsing calls it again, even when nothing changed.
    res.SetScriptMessagesHook([&](const TbwkResources& r) {
        ++refreshed;
        seen = r.Get(u"SVarRequired"_qs);
    });
    EXPECT_EQ(refreshed, 1); // the built-in texts are handed over at once
    EXPECT_EQ(seen, u"此处需要变量"_qs);
    const int before = res.Count();
    dir.write("zh.xml",
              resourceXml(R"(<StrRes Name="MBERROR" Text="出错"/><Other Name="x" Text="y"/>)"
                          R"(<StrRes Name="bang" Text="!注意 &#38;#34;"/>)"
                          R"(<StrRes Name="SVarRequired" Text="需要变量"/>)"));
    res.LoadFromFile(dir.file("zh.xml"));
    EXPECT_EQ(res.Get(u"mbError"_qs), u"出错"_qs);
    // Loading overwrites existing names in place and appends new ones. Of the three StrRes entries
    // only bang is new, so Count grows by one. The Other element is ignored, which leaves x
    // unknown.
    EXPECT_EQ(res.Count(), before + 1); // mbError and SVarRequired kept their places
    // The file's &#38;#34; is unescaped once when read, giving &#34;, which is kept as the text.
    // The leading ! does not appear in the stored text.
    EXPECT_EQ(res.Get(u"bang"_qs), u"注意 &#34;"_qs);
    EXPECT_EQ(res.Get(u"x"_qs), u"x"_qs);
    EXPECT_EQ(refreshed, 2);
    EXPECT_EQ(seen, u"需要变量"_qs);

    // Another root changes nothing but still refreshes; a missing file does nothing.
    res.AddXML(resourceXml(R"(<StrRes Name="mbError" Text="no"/>)", "Other"));
    EXPECT_EQ(res.Get(u"mbError"_qs), u"出错"_qs);
    EXPECT_EQ(refreshed, 3);
    res.LoadFromFile(dir.file("missing.xml"));
    EXPECT_EQ(refreshed, 3);

    // A malformed file is the XML reader's error and changes nothing.
    EXPECT_THROW(res.AddXML(resourceXml(R"(<StrRes Name="mbError" Text="bad">)")),
                 TbwkInvalidXMLException);
    // A bad character reference raises the converter's error instead. After both failures the
    // earlier text is still in place.
    EXPECT_THROW(res.AddXML(resourceXml(R"(<StrRes Name="mbError" Text="&#zz;"/>)")),
                 bw::ConvertError);
    EXPECT_EQ(res.Get(u"mbError"_qs), u"出错"_qs);
}

// Set stores Unicode text directly. Add takes bytes and decodes them with the CodePage in force at
// the call, so after switching to 1251 the same route decodes Cyrillic, and GetAnsi encodes it
// back to the identical bytes.
TEST(Resources, SetAndAddUseTheCodePage) {
    TbwkResources res;
    res.Set(u"New"_qs, u"新"_qs);
    EXPECT_TRUE(res.Exists(u"new"_qs));
    res.Add(u"Raw"_qs, "\xD6\xD0");
    EXPECT_EQ(res.Get(u"raw"_qs), u"中"_qs);
    res.CodePage = 1251;
    res.Add(u"Ru"_qs, "\xC4\xE0");
    EXPECT_EQ(res.Get(u"Ru"_qs), u"Да"_qs);
    EXPECT_EQ(res.GetAnsi(u"Ru"_qs), "\xC4\xE0");
}

// Only .bwc files, in any letter case, are listed. Each is given by its base name with the first
// letter capitalised and the rest lower case, in sorted order.
TEST(Resources, LanguageFilesAreListedByName) {
    bw::test::TempDir dir;
    for (const char* name : {"ENGLISH.bwc", "chinese.BWC", "german.bwc", "notes.txt"})
        dir.write(name, "x");
    EXPECT_EQ(TbwkResources().LanguageFiles(dir.path()),
              (QStringList{u"Chinese"_qs, u"English"_qs, u"German"_qs}));
}

// Help turns a form class name into a topic and passes it to the registered opener. For a class
// with no known topic, the opener receives no topic, so opened stays empty.
TEST(Resources, HelpGoesToTheRegisteredOpener) {
    TbwkResources res;
    QString opened;
    res.SetHelpOpener([&](const QString& file, const QString& topic) { opened = topic; });
    res.Help(u"TbwkDesignerForm"_qs);
    EXPECT_EQ(opened, u"designer"_qs);
    opened.clear();
    res.Help(u"TUnknownForm"_qs);
    EXPECT_TRUE(opened.isEmpty());
}

// 100000 bytes of a repeating pattern are packed with the helper above and must inflate back
// exactly.
TEST(ResourceImages, GzipMembersInflateAndDamageIsRefused) {
    QByteArray data;
    for (int i = 0; i < 100000; ++i)
        data.append(char(i * 7));
    const QByteArray packed = gzip(data);
    EXPECT_EQ(InflateGzipMember(packed), data);

    // Flipped bits in the middle, a member cut in half, bytes that are not gzip and empty input
    // must each throw with the same message. Reaching ADD_FAILURE means damaged input was
    // accepted.
    QByteArray damaged = packed;
    damaged[damaged.size() / 2] = char(damaged[damaged.size() / 2] ^ 0x55);
    const QByteArray cases[] = {damaged, packed.left(packed.size() / 2), "not gzip", ""};
    for (const QByteArray& bad : cases) {
        try {
            InflateGzipMember(bad);
            ADD_FAILURE() << "accepted " << bad.size() << " bytes";
        } catch (const bw::Exception& e) {
            EXPECT_EQ(e.message(), u"Stream 解压缩发生错误"_qs);
        }
    }
    // With 1000 as the second argument, the same good 100000-byte member throws, so that argument
    // bounds what is accepted.
    EXPECT_THROW(InflateGzipMember(packed, 1000), bw::Exception);
}

// Cutting a 48x32 strip into 16-pixel squares gives six images, read row by row: image i comes
// from column i % 3 and row i / 3, and its pixel (1,1) has red value i. The magenta pixel becomes
// fully transparent, while the other pixels stay opaque.
TEST(ResourceImages, StripsAreCutRowByRowWithMagentaTransparent) {
    QImage strip(48, 32, QImage::Format_RGB32);
    strip.fill(Qt::white);
    for (int i = 0; i < 6; ++i)
        strip.setPixel((i % 3) * 16 + 1, (i / 3) * 16 + 1, qRgb(i, 0, 0));
    strip.setPixel(0, 0, qRgb(255, 0, 255));
    const QList<QImage> images = CutImageStrip(strip, 16);
    ASSERT_EQ(images.size(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(qRed(images[i].pixel(1, 1)), i);
    EXPECT_EQ(qAlpha(images[0].pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(images[0].pixel(2, 2)), 255);

    // By default the six cut images give three button images, and disabled image 1 is the fourth
    // cut image (red 3). Passing false keeps all six as buttons.
    TbwkResources res;
    res.SetButtonImages(strip);
    EXPECT_EQ(res.ButtonImageList().size(), 3);
    EXPECT_EQ(qRed(res.DisabledButtonImageList()[1].pixel(1, 1)), 3);
    res.SetButtonImages(strip, false);
    EXPECT_EQ(res.ButtonImageList().size(), 6);
}

// A fresh table decodes every built-in strip, and each list holds as many images as its
// enumeration counts. Wizard images are 32 pixels square and preview images 16.
TEST(ResourceImages, TheBuiltInStripsLoad) {
    TbwkResources res;
    EXPECT_EQ(res.PreviewImageList().size(), int(PreviewImage::Count));
    EXPECT_EQ(res.ButtonImageList().size(), int(DesignerImage::Count));
    EXPECT_EQ(res.DisabledButtonImageList().size(), int(DesignerImage::Count));
    EXPECT_EQ(res.ObjectImageList().size(), oiObjectImageCount);
    ASSERT_EQ(res.WizardImageList().size(), int(WizardImage::Count));
    EXPECT_EQ(res.WizardImageList()[0].size(), QSize(32, 32));
    const QImage& print = res.PreviewImageList()[int(PreviewImage::Print)];
    EXPECT_EQ(print.size(), QSize(16, 16));
    EXPECT_EQ(qAlpha(print.pixel(0, 0)), 0); // the corner is background
}
