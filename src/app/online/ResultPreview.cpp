/*
 * Keeps the look of a previewed row in step with the engine. playingResultRow is the shared state:
 * showPreviewPlaying sets it, each timer tick moves that row's progress, and endResultPreview
 * clears it and restores the row. The tick handler ends the preview by itself once the sound is
 * over.
 */
#include "app/online/ResultPreview.h"

#include <cstdint>

#include "app/board/PlayTimer.h"
#include "app/frame/AppAssets.h"
#include "app/globals/AppGlobals.h"
#include "app/online/ResultRows.h"
#include "app/online/SoundDownload.h"
#include "platform/net/Address.h"
#include "platform/win/win.h"

namespace sonivex {

using namespace platform;

namespace {

constexpr int kPlayButton = 1;
constexpr int kImageButtonKind = 2;
constexpr std::intptr_t kResultPlayTimerId = 3;

ListViewElement& results() { return globals().resultList(); }

void setPlayButtonImages(int row, const std::string& normal, const std::string& hover) {
    results().setCellButtonImages(kResultButtonColumn, row, kPlayButton, kImageButtonKind, normal, hover, normal);
}

// Only the cell's second text is given, so the title itself stays; an empty note removes the
// earlier one.
void setPreviewNote(int row, const std::string& note) {
    CellChange change;
    change.column = kResultTitleColumn;
    change.secondText = note;
    results().setCell(row, change);
}

// Made on first use; starting, stopping and reading the period all go to this one object.
PlayTimer& resultTimer() {
    static PlayTimer timer{kResultPlayTimerId, MakeTimerProc([](Hwnd, UINT, std::intptr_t, DWORD) { onResultPlayTimer(); })};
    return timer;
}

}  // namespace

bool previewableAddress(const std::string& address) { return net::isWebAddress(address); }

void showPreviewPlaying(int row) {
    // Read once for the process; if the picture is missing, the button keeps its face but the note
    // and the playing row are still set.
    static const std::string stop = appAssetBytes("stop_button.png");
    if (!stop.empty()) setPlayButtonImages(row, stop, stop);
    setPreviewNote(row, kPreviewNote);
    globals().values.playingResultRow = row;
}

void showPreviewProgress(int row, int durationSeconds, int positionSeconds) {
    movePreviewProgress(row, durationSeconds, positionSeconds);
}

void endResultPreview() {
    ProgramValues& v = globals().values;
    // The row is copied and the mark cleared before the row check, so the preview counts as ended
    // even when its row has gone from the list.
    const int row = v.playingResultRow;
    v.playingResultRow = -1;
    endPreviewProgress(row);
    if (!isResultRow(row)) return;
    setPreviewNote(row, "");
    static const std::string play = appAssetBytes("play_button.png");
    static const std::string playHot = appAssetBytes("play_button_hot.png");
    if (!play.empty()) setPlayButtonImages(row, play, playHot);
}

void setResultPlayTimer(int periodMs) { setPlayTimer(resultTimer(), periodMs); }
int resultPlayTimerPeriod() { return resultTimer().period; }

void onResultPlayTimer() {
    PlayerEngine& engine = globals().playerEngine;
    // The engine's values are divided down to whole seconds: 3999 gives 3.
    showPreviewProgress(globals().values.playingResultRow, engine.duration() / 1000, engine.position() / 1000);
    if (!soundEnded(engine)) return;
    setResultPlayTimer(0);
    endResultPreview();
}

}  // namespace sonivex
