// The built program on its private X server with its sound going to a private PulseAudio
// server (support/PulseServer.h), one for the whole suite; a test skips when none starts.
#pragma once

#include <cstdlib>

#include "program_desktop.h"
#include "support/PulseServer.h"

namespace sonivex::launchtest {

class ProgramOnSoundServer : public ProgramDesktop {
protected:
    static void SetUpTestSuite() {
        server_ = new sxtest::PulseServer();
        started_ = server_->start();
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
        ::unsetenv("PULSE_SERVER");
    }
    void SetUp() override {
        if (!started_) GTEST_SKIP() << "no private sound server: " << server_->why();
        ProgramDesktop::SetUp();
    }

    static inline sxtest::PulseServer* server_ = nullptr;
    static inline bool started_ = false;
};

}  // namespace sonivex::launchtest
