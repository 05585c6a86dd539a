// The speaker switch beside the volume slider as a user meets it: the built program on a
// private X server with openbox, its sound going to the null sinks of a private PulseAudio
// server whose monitors are recorded. At the start the switch shows the sound on (its dot,
// green) and a click on a tile is heard; after a first click on the switch it shows the
// crossed badge (red) and a tile plays silent: its stream runs, not muted, and the sinks get
// silence alone; after a second click the dot shows again and a tile is heard. Screenshots
// of every step go to artifacts/ (program_speaker_*.png).
#include "program_sound_server.h"

#include <cmath>
#include <sstream>

namespace sonivex {
namespace {

using namespace launchtest;
using sxtest::PulseServer;

// The switch inside the main window (its picture and a little around it), and its middle.
constexpr Box kSpeaker{437, 486, 461, 512};
constexpr int kSpeakerX = 447, kSpeakerY = 498;

// The program's stream at the sound server as `pactl list sink-inputs` tells it.
struct Stream {
    bool running = false;  // a stream of it plays (is not corked)
    bool muted = false;    // a stream of it is muted at the server
};

class ProgramSpeakerSwitchTest : public ProgramOnSoundServer {
protected:
    void shot(const std::string& step) { sxtest::saveScreenshot(dpy_, "program_speaker_" + step); }

    // The switch's picture as the screen shows it: "green" for the dot, "red" for the
    // crossed badge, as most of its coloured pixels are.
    std::string speakerColour(const Box& main) {
        int green = 0, red = 0;
        for (const unsigned long pixel : pageArea(main, kSpeaker)) {
            const int r = static_cast<int>((pixel >> 16) & 0xFF), g = static_cast<int>((pixel >> 8) & 0xFF);
            green += g > r + 60;
            red += r > g + 60;
        }
        return green > red ? "green" : red > green ? "red" : "neither";
    }
    // The switch's picture once it shows `colour`, however late the program draws a click.
    bool speakerShows(const Box& main, const std::string& colour) {
        return sxtest::waitFor([&] { return speakerColour(main) == colour; }, 30000);
    }

    Stream stream() const {
        Stream state;
        std::istringstream text(server_->run({"pactl", "list", "sink-inputs"}));
        for (std::string line; std::getline(text, line);) {
            if (line.find("Corked: no") != std::string::npos) state.running = true;
            if (line.find("Mute: yes") != std::string::npos) state.muted = true;
        }
        return state;
    }

    // What both sinks got while a click on the first tile played its sound to the end: from
    // the click until the program's stream, once it ran, stopped running. Empty when the
    // stream never ran.
    std::vector<float> recordedTileSound(const Box& main, bool* mutedAtTheServer) {
        PulseServer::Recording first(*server_, PulseServer::kChineseSink);
        PulseServer::Recording second(*server_, PulseServer::kAsciiSink);
        EXPECT_TRUE(first.started() && second.started()) << "no recorder";
        EXPECT_FALSE(stream().running) << "a sound plays before the click";
        clickAt(main.left + tileAt(0).left, main.top + tileAt(0).top);
        Stream seen;
        const bool ran = sxtest::waitFor([&] { return (seen = stream()).running; }, 30000);
        *mutedAtTheServer = seen.muted;
        EXPECT_TRUE(ran) << "the tile's sound never played";
        if (!ran) return {};
        EXPECT_TRUE(sxtest::waitFor([&] { return !stream().running; }, 60000)) << "the tile's sound never ended";
        std::vector<float> heard = first.finish();
        const std::vector<float> other = second.finish();
        heard.insert(heard.end(), other.begin(), other.end());
        return heard;
    }
    static float peak(const std::vector<float>& samples) {
        float most = 0;
        for (const float s : samples) most = std::max(most, std::fabs(s));
        return most;
    }
};

TEST_F(ProgramSpeakerSwitchTest, TheSwitchShowsWhatIsHeardFromTheStartAndAfterEachClick) {
    startProgram("pulseaudio");
    const ::Window main = waitForMainWindow();
    ASSERT_TRUE(main) << "the main window did not show";
    const Box at = placed(main);
    ASSERT_FALSE(settledPage(at).empty()) << "the home page never settled";
    clickNav(at, 2);
    pointerTo(at.left + kRestX, at.top + kRestY);
    ASSERT_TRUE(speakerShows(at, "green")) << "at the start the switch shows " << speakerColour(at);
    shot("1_start");

    const struct {
        const char* name;
        bool click;        // the switch clicked first
        const char* look;  // its picture then
        bool heard;        // a tile's sound at the sinks
    } steps[] = {{"2_at_the_start", false, "green", true},
                 {"3_first_click", true, "red", false},
                 {"4_second_click", true, "green", true}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.click) {
            clickAt(at.left + kSpeakerX, at.top + kSpeakerY);
            pointerTo(at.left + kRestX, at.top + kRestY);
        }
        EXPECT_TRUE(speakerShows(at, step.look)) << "the switch shows " << speakerColour(at);
        bool muted = false;
        const std::vector<float> heard = recordedTileSound(at, &muted);
        shot(step.name);
        EXPECT_FALSE(muted) << "the server muted the program's stream";
        ASSERT_FALSE(heard.empty()) << "nothing was recorded";
        if (step.heard)
            EXPECT_GT(peak(heard), 0.01f) << "the sound was not heard";
        else
            EXPECT_EQ(peak(heard), 0.0f) << "the sound was heard with the switch off";
    }
}

}  // namespace
}  // namespace sonivex
