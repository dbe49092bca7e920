// Qt entry points run their work through one guard: whatever fails is shown with one text per
// kind of failure, and nothing is thrown at Qt.
#include "platform/EntryPoint.h"

#include "platform/UiServices.h"

#include "support/FailureCases.h"
#include "support/RecordingUiServices.h"

#include <gtest/gtest.h>

using namespace bw::platform;

namespace {

using bw::test::failureCases;
using Failure = bw::test::FailureCase;

class EntryPoint : public ::testing::Test {
protected:
    void SetUp() override { previous_ = setUi(std::make_unique<RecordingUiServices>()); }
    void TearDown() override { setUi(std::move(previous_)); }
    RecordingUiServices& recording() { return static_cast<RecordingUiServices&>(ui()); }

private:
    std::unique_ptr<UiServices> previous_;
};

} // namespace

TEST_F(EntryPoint, EachKindOfFailureIsShownWithItsText) {
    for (const Failure& f : failureCases()) {
        SCOPED_TRACE(f.kind);
        recording().clear();
        EXPECT_FALSE(Guarded(f.raise));
        EXPECT_EQ(recording().texts(), QStringList{f.text});
        EXPECT_EQ(recording().shown().front().icon, MessageIcon::Error);
    }
}

TEST_F(EntryPoint, AFailureHandlerTakesTheFailureInsteadOfTheMessage) {
    for (const Failure& f : failureCases()) {
        SCOPED_TRACE(f.kind);
        recording().clear();
        QString handled;
        EXPECT_FALSE(Guarded(
            f.raise, [&](const std::exception_ptr& failure) { handled = FailureText(failure); }));
        EXPECT_EQ(handled, f.text);
        EXPECT_TRUE(recording().texts().isEmpty());
    }
}

TEST_F(EntryPoint, WorkThatSucceedsShowsNothing) {
    bool ran = false;
    EXPECT_TRUE(Guarded([&] { ran = true; }));
    EXPECT_TRUE(ran);
    EXPECT_TRUE(Guarded({}));
    // A handler that fails in turn stops at the guard as well.
    EXPECT_FALSE(Guarded([] { throw std::runtime_error("first"); },
                         [](const std::exception_ptr&) { throw std::runtime_error("second"); }));
    EXPECT_TRUE(recording().texts().isEmpty());
}
