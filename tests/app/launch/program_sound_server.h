// The built program on its private X server with its sound going to a private sound server
// (support/PulseServer.h: PulseAudio, or PipeWire's PulseAudio service), one for the whole
// suite; a test skips when none starts.
#pragma once

#include <cstdlib>

#include "program_desktop.h"
#include "support/PulseServer.h"

namespace sonivex::launchtest {

// The board's tiles inside the main window while the category list is folded: the first
// one's centre and the pitch of columns and rows, four tiles to a row.
constexpr int kFirstTileX = 140, kFirstTileY = 88, kTileColumnPitch = 139, kTileRowPitch = 58, kTilesPerRow = 4;
// A point of the page area beside the board where the pointer rests while pictures are
// compared.
constexpr int kRestX = 36, kRestY = 470;

// The n-th tile's centre (from 0) on the folded board, and its face.
inline Box tileAt(int n) {
    const int x = kFirstTileX + (n % kTilesPerRow) * kTileColumnPitch, y = kFirstTileY + (n / kTilesPerRow) * kTileRowPitch;
    return {x, y, x + 1, y + 1};
}
inline Box tileBox(int n) {
    const Box centre = tileAt(n);
    return {centre.left - 45, centre.top - 12, centre.left + 55, centre.top + 12};
}

// On: sxtest::OnPulseAudio or sxtest::OnPipeWire, the kind of server.
template <class On>
class ProgramOnServer : public ProgramDesktop {
protected:
    static void SetUpTestSuite() {
        server_ = new sxtest::PulseServer(On::kKind);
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

using ProgramOnSoundServer = ProgramOnServer<sxtest::OnPulseAudio>;

}  // namespace sonivex::launchtest
