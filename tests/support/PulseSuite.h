// The fixture of a test suite that plays through the one private sound server of its
// process (PulseServer.h): the server starts before the suite's first test and ends after
// its last.
#pragma once

#include <gtest/gtest.h>

#include "PulseServer.h"

namespace sxtest {

class SuiteServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        SuiteServer::start();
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

}  // namespace sxtest
