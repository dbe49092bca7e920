// Qt's own dialogs in the program's words: with the Chinese translations loaded, by default
// whatever the system's locale, their texts speak Chinese, and the program's file filters become
// the filters they offer.
#include "platform/QtTranslations.h"
#include "platform/QtUiServices.h"

#include <QCoreApplication>
#include <QTranslator>
#include <gtest/gtest.h>

using namespace bw::platform;

TEST(QtTranslations, ChineseTranslationsTranslateQtsOwnTexts) {
    const auto translated = [] {
        return QCoreApplication::translate("QFileDialog", "All Files (*)");
    };
    ASSERT_EQ(translated(), "All Files (*)");
    InstallQtTranslations(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(translated(), "All Files (*)");
    // The program's own default: Chinese, whatever the system's locale is (the tests run in C).
    ASSERT_TRUE(InstallQtTranslations());
    EXPECT_EQ(translated(), "所有文件 (*)");
    // Other tests of this program expect Qt's English texts.
    for (QTranslator* translator : QCoreApplication::instance()->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
    EXPECT_EQ(translated(), "All Files (*)");
}

TEST(QtTranslations, FileFiltersBecomeQtsFilters) {
    struct Case {
        const char* filter;
        const char* qt;
    } cases[] = {
        {"预览文件 (*.bwp)|*.bwp", "预览文件 (*.bwp)"},
        {"PDF (*.pdf)|*.pdf", "PDF (*.pdf)"},
        {"Text|*.txt|All (*.*)|*.*", "Text (*.txt);;All (*.*)"},
        {"PDF (*.pdf)", "PDF (*.pdf)"}, // no pattern after it: taken as Qt's own entry
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bw::platform::QtFileFilter(QString::fromUtf8(c.filter)), QString::fromUtf8(c.qt))
            << c.filter;
}
