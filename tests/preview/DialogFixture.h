#pragma once

// The preview dialogs on real widgets under the offscreen platform: recorded UI services that
// answer the file dialog and keep the errors shown, and a printing system of two fake printers
// (a physical printer cannot run here).
#include "platform/UiServices.h"
#include "report/printing/TbwkPrinters.h"
#include "support/RecordingUiServices.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace bw::test {

// A printer that offers the paper sizes given and remembers nothing it prints; its properties
// dialog reports the duplex mode set in propertiesDuplex.
class FakePrinter : public report::TbwkCustomPrinter {
public:
    FakePrinter(const QString& name, const QString& port, QList<int> papers)
        : TbwkCustomPrinter(name, port), papers_(std::move(papers)) {}
    int propertiesDuplex = -1;
    int propertiesShown = 0;

    void Prepare() override {
        if (PaperSizes.Count() == 1)
            for (int code : papers_)
                PaperSizes.Add(QStringLiteral("Paper%1").arg(code), code);
        Ready = true;
    }
    void ApplyPaper(int code, double width, double height,
                    report::TbwkPrinterOrientation orientation) override {
        virtual_.ApplyPaper(code, width, height, orientation);
        Paper = virtual_.Paper;
        PaperWidth = virtual_.PaperWidth;
        PaperHeight = virtual_.PaperHeight;
        Orientation = orientation;
    }
    void ApplyJobSettings(int code, double width, double height,
                          report::TbwkPrinterOrientation orientation, int, int, int) override {
        ApplyPaper(code, width, height, orientation);
    }
    void ShowPropertiesDialog() override {
        ++propertiesShown;
        Duplex = propertiesDuplex;
    }

private:
    QList<int> papers_;
    report::TbwkVirtualPrinter virtual_;
};

struct DialogFixture : ::testing::Test {
    platform::RecordingUiServices* ui = nullptr;
    std::unique_ptr<platform::UiServices> previousUi;

    // "Alpha" (port lp0, default) offers Letter, A3 and A4; "Beta" (port lp1) Letter only.
    void SetUp() override {
        auto recording = std::make_unique<platform::RecordingUiServices>();
        ui = recording.get();
        previousUi = platform::setUi(std::move(recording));
        report::TbwkPrinters::SetPrintingSystem([] {
            report::TbwkPrinters::SystemPrinters system;
            system.printers.push_back(
                std::make_unique<FakePrinter>("Alpha", "lp0", QList{1, 8, 9}));
            system.printers.push_back(std::make_unique<FakePrinter>("Beta", "lp1", QList{1}));
            system.defaultName = "Alpha";
            return system;
        });
    }
    void TearDown() override {
        report::TbwkPrinters::SetPrintingSystem({});
        platform::setUi(std::move(previousUi));
    }

    FakePrinter& printer(int index) {
        return *static_cast<FakePrinter*>(report::TbwkPrinters::Instance().Items(index));
    }

    // Runs answer on the dialog of type T once its modal loop has shown it.
    template <typename T> static void whenShown(std::function<void(T&)> answer) {
        QTimer::singleShot(0, [answer = std::move(answer)] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<T*>(widget); dialog && dialog->isVisible()) {
                    answer(*dialog);
                    return;
                }
            ADD_FAILURE() << "no dialog shown";
        });
    }
};

} // namespace bw::test
