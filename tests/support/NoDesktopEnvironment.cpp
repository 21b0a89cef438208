// No test may start a program on the user's desktop: every test of this
// binary runs on a recording desktop without a session, unless it installs
// a desktop of its own.

#include <gtest/gtest.h>

#include <memory>

#include "support/RecordingDesktop.h"

namespace {

class NoDesktopEnvironment final : public ::testing::Environment {
public:
    void SetUp() override
    {
        desktop_ = std::make_unique<RecordingDesktop>();
        desktop_->session = false;
    }
    void TearDown() override { desktop_.reset(); }

private:
    std::unique_ptr<RecordingDesktop> desktop_;
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new NoDesktopEnvironment);

}  // namespace
