// The designer window's commands and the object inspector show whatever an editor fails with
// through the same guard: each kind of failure with the text every entry point shows for it,
// the property and the report left as they were.
#include "InspectorFixture.h"

#include "designer/DesignerRegistry.h"
#include "designer/inspector/TbwkComponentEditor.h"
#include "designer/inspector/TbwkPropertyEditor.h"
#include "report/views/TbwkMemoView.h"

#include "support/FailureCases.h"

#include <QAction>

using namespace bw;
using namespace bw::designer;
using namespace bw::test;

namespace {

// The designer's registries as they were before the test registered its failing editors.
struct EntryPointFailures : InspectorFixture {
    // The copy is taken when the fixture is constructed, before the test body registers its
    // failing editors.
    TbwkDesignerRegistry saved = DesignerRegistry();
    // This is the failure the editors raise next, null until a loop sets it. Both editors hold a
    // reference to this pointer, so they always raise the current case.
    const FailureCase* failure = nullptr;

    // The base teardown runs first; then the registry is written back so later tests get the
    // normal editors.
    void TearDown() override {
        InspectorFixture::TearDown();
        DesignerRegistry() = saved;
    }
};

// A property editor whose dialog edit and typed entry both raise the current failure. ValueText is
// fixed at "0", which the grid must show again after a failed entry.
class FailingPropertyEditor : public TbwkPropertyEditor {
public:
    FailingPropertyEditor(DesignerContext& designer, const FailureCase*& failure)
        : TbwkPropertyEditor(designer), failure_(failure) {}
    // The Dialog attribute lets RunEdit reach Edit; the return value after raise is never reached
    // when raise throws.
    TbwkPropertyAttributes Attributes() const override { return TbwkPropertyAttribute::Dialog; }
    QString ValueText() const override { return QStringLiteral("0"); }
    void SetValueText(const QString&) override { failure_->raise(); }
    bool Edit() override {
        failure_->raise();
        return true;
    }

private:
    // A reference to the fixture's pointer, so the fixture must outlive every editor created from
    // it.
    const FailureCase*& failure_;
};

// A component editor that claims to have an editor and raises the current failure when it is
// opened.
class FailingComponentEditor : public TbwkComponentEditor {
public:
    FailingComponentEditor(DesignerContext& designer, report::TbwkComponent& component,
                           const FailureCase*& failure)
        : TbwkComponentEditor(designer, component), failure_(failure) {}
    bool HasEditor() const override { return true; }
    bool OpenEditor() override {
        failure_->raise();
        return true;
    }

private:
    const FailureCase*& failure_;
};

// Each failure case is tried through typed entry and through the dialog. ui is cleared before each
// attempt so its texts hold only that attempt's message.
TEST_F(EntryPointFailures, TheInspectorShowsAnEditorsFailureAndKeepsTheValue) {
    DesignerRegistry().RegisterPropertyEditor(
        QString(), &report::TbwkMemoView::staticClassInfo(),
        [this](DesignerContext& d) { return std::make_unique<FailingPropertyEditor>(d, failure); },
        QStringLiteral("Tag"));
    select({object("Memo2")});
    for (const FailureCase& c : failureCases()) {
        SCOPED_TRACE(c.kind);
        failure = &c;
        ui->clear();
        EXPECT_FALSE(type("Tag", "7"));
        EXPECT_EQ(ui->texts(), QStringList{c.text});
        EXPECT_EQ(grid().ValueField().text(), "0") << "the field shows the value again";
        ui->clear();
        EXPECT_FALSE(grid().RunEdit());
        EXPECT_EQ(ui->texts(), QStringList{c.text});
    }
    EXPECT_FALSE(form->Modified());
}

// The EditEdit command reaches the failing component editor; each case must show exactly its own
// text and leave the form unmodified.
TEST_F(EntryPointFailures, ACommandShowsAComponentEditorsFailure) {
    DesignerRegistry().RegisterComponentEditor(
        report::TbwkMemoView::staticClassInfo(),
        [this](DesignerContext& d, report::TbwkComponent& c) {
            return std::make_unique<FailingComponentEditor>(d, c, failure);
        });
    select({object("Memo2")});
    for (const FailureCase& c : failureCases()) {
        SCOPED_TRACE(c.kind);
        failure = &c;
        ui->clear();
        form->Command(QStringLiteral("EditEdit"))->trigger();
        EXPECT_EQ(ui->texts(), QStringList{c.text});
    }
    EXPECT_FALSE(form->Modified());
}

} // namespace
