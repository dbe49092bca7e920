/*
 * Defines the test-only classes and fakes that the report document tests run against. Each test
 * class builds its ClassInfo once, in a function-local static, naming its parent class and its
 * published properties. SetUp registers the test classes, makes TestDataPage the class of data
 * pages, and installs a fake runner, fake windows and a recording UI, keeping what was installed
 * before. TearDown resets the data page class and puts the saved services back. The fixture keeps
 * raw pointers to the fakes, whose ownership moves into the service setters.
 */
#include "ReportDocumentSupport.h"

#include "report/model/TbwkReportTestSeam.h"
#include "report/persist/ReportClasses.h"
#include "support/RecordingUiServices.h"

namespace bw::report::test {

// The XML declaration and a CR LF; templateText puts it in front of each hand-written root
// element.
const QByteArray kHeader = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n";

QByteArray templateText(const QByteArray& body) {
    return kHeader + body;
}

TestDataPage::TestDataPage(bw::Component* owner) : TbwkComponent(owner) {
    SetBounds(0, 0, 1000, 1000);
}

const ClassInfo& TestDataPage::staticClassInfo() {
    // Declared as a creatable class flagged both as a page and as a data page, with its bounds
    // published as floating-point properties.
    static const ClassInfo info =
        ClassBuilder<TestDataPage>("TbwkTestDataPage", &TbwkComponent::staticClassInfo())
            .creatable<bw::Component>()
            .flags(kClassPage | kClassDataPage)
            .floating("Height", &TestDataPage::Height, &TestDataPage::SetHeight)
            .floating("Left", &TestDataPage::Left, &TestDataPage::SetLeft)
            .floating("Top", &TestDataPage::Top, &TestDataPage::SetTop)
            .floating("Width", &TestDataPage::Width, &TestDataPage::SetWidth)
            .build();
    return info;
}

const ClassInfo& TestStyledMemo::staticClassInfo() {
    static const ClassInfo info =
        ClassBuilder<TestStyledMemo>("TbwkTestStyledMemo", &TbwkReportComponent::staticClassInfo())
            .creatable<bw::Component>()
            .flags(kClassView | kClassTextObject)
            .integer("Color", &TestStyledMemo::Color, &TestStyledMemo::Color, "TColor")
            .defaultValue(0x1FFFFFFF)
            .string("Style", &TestStyledMemo::Style, &TestStyledMemo::Style)
            .subObject(
                "Frame", [](const TestStyledMemo& m) -> const TbwkFrame& { return m.Frame; },
                &TbwkFrame::staticClassInfo())
            .build();
    return info;
}

const ClassInfo& TestDialogComponent::staticClassInfo() {
    static const ClassInfo info =
        ClassBuilder<TestDialogComponent>("TbwkTestDialogComponent",
                                          &TbwkDialogComponent::staticClassInfo())
            .creatable<bw::Component>()
            .build();
    return info;
}

const ClassInfo& TestSource::staticClassInfo() {
    static const ClassInfo info =
        ClassBuilder<TestSource>("TbwkTestSource", &TbwkComponent::staticClassInfo())
            .creatable<bw::Component>()
            .string("UserName", &TestSource::UserName, &TestSource::UserName)
            .build();
    return info;
}

namespace {

// Writes each window call into the fixture's log, so tests can check the order of window calls
// against the runner's work.
struct FakePreviewWindow : TbwkPreviewWindow {
    FakeWindows* owner;
    explicit FakePreviewWindow(FakeWindows* w) : owner(w) {}
    TbwkCustomPreview* Control() override { return nullptr; }
    // Whatever duringModalPreview does happens between the shown and closed entries, just as it
    // would inside a modal loop.
    void ShowModal() override {
        *owner->log << "preview shown";
        if (owner->duringModalPreview)
            owner->duringModalPreview();
        *owner->log << "preview closed";
    }
    void ShowNonModal(bool, std::function<void()> closed) override {
        *owner->log << "preview shown non-modal";
        // Stored in the fixture. Calling it tells the report that the window closed and then frees
        // the window, so it may run only once per showing.
        owner->closePreview = [closed, this] {
            closed();
            delete this;
        };
    }
    void Close() override { *owner->log << "preview close"; }
};

struct FakeDesigner : TbwkDesignerWindow {
    FakeWindows* owner;
    bool editPrepared;
    FakeDesigner(FakeWindows* w, bool prepared) : owner(w), editPrepared(prepared) {}
    void PostInitialisation() override { *owner->log << "designer initialised"; }
    // The prepared flag passed to CreateDesignerWindow picks the logged text, so tests can
    // recognise a designer of prepared pages.
    void ShowModal() override {
        *owner->log << (editPrepared ? "designer modal (prepared pages)" : "designer modal");
    }
    void ShowNonModal(std::function<void()> closed) override {
        *owner->log << "designer non-modal";
        // Like the preview: tells the report the designer closed, then frees it, so it may run
        // only once per showing.
        owner->closeDesigner = [closed, this] {
            closed();
            delete this;
        };
    }
};

} // namespace

std::unique_ptr<TbwkPreviewWindow> FakeWindows::CreatePreviewWindow(TbwkReport&) {
    // With previewWindow off the report gets no window, which tests use to stand for a program
    // without a preview.
    if (!previewWindow)
        return nullptr;
    return std::make_unique<FakePreviewWindow>(this);
}

std::unique_ptr<TbwkDesignerWindow> FakeWindows::CreateDesignerWindow(TbwkReport&, bool,
                                                                      bool prepared) {
    // With designer off the report gets no designer window.
    if (!designer)
        return nullptr;
    return std::make_unique<FakeDesigner>(this, prepared);
}

void ReportDocumentTest::SetUp() {
    registerTestClasses();
    for (const ClassInfo* info :
         {&TestDataPage::staticClassInfo(), &TestStyledMemo::staticClassInfo(),
          &TestDialogComponent::staticClassInfo()})
        RegisterReportClass(*info);
    // Set before any report is built, so that loads create TestDataPage as their data page.
    bw::report::testseam::SetDataPageClass(&TestDataPage::staticClassInfo());
    auto r = std::make_unique<FakeRunner>();
    // The raw pointer stays usable while the runner slot owns the fake, that is, until TearDown
    // swaps the old runner back.
    runner = r.get();
    savedRunner_ = SetReportRunner(std::move(r));
    auto w = std::make_unique<FakeWindows>();
    windows = w.get();
    windows->log = &log;
    savedWindows_ = SetReportWindows(std::move(w));
    auto u = std::make_unique<bw::platform::RecordingUiServices>();
    ui = u.get();
    savedUi_ = bw::platform::setUi(std::move(u));
}

void ReportDocumentTest::TearDown() {
    bw::report::testseam::ResetDataPageClass();
    SetReportRunner(std::move(savedRunner_));
    SetReportWindows(std::move(savedWindows_));
    bw::platform::setUi(std::move(savedUi_));
}

} // namespace bw::report::test
