// The fixture of a test suite that plays through the one private sound server of its
// process (PulseServer.h): the server starts before the suite's first test and ends after
// its last. SuiteServerTest plays through PulseAudio; a suite typed over BothServers runs
// its tests on PulseAudio and again on PipeWire's PulseAudio service.
#pragma once

#include <gtest/gtest.h>

#include "PulseServer.h"

namespace sxtest {

// On: OnPulseAudio or OnPipeWire. A suite typed over both kinds takes
// ::testing::Types<OnPulseAudio, OnPipeWire> and ServerKindNames.
template <class On>
class ServerSuiteTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        SuiteServer::start(On::kKind);
        server_ = SuiteServer::server();
        started_ = SuiteServer::started();
    }
    static void TearDownTestSuite() {
        SuiteServer::stop();
        server_ = nullptr;
    }

    static inline PulseServer* server_ = nullptr;
    static inline bool started_ = false;
};

using SuiteServerTest = ServerSuiteTest<OnPulseAudio>;
using BothServers = ::testing::Types<OnPulseAudio, OnPipeWire>;

}  // namespace sxtest
