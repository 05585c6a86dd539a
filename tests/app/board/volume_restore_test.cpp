// The volume the start-up restores from the settings file: the slider, its caption and
// the player take one value, kept within the slider's range 20 to 99.
#include <gtest/gtest.h>

#include <string>

#include "app/support/MainWindowScene.h"

namespace sonivex {
namespace {

struct SavedVolume {
    const char* name;
    const char* saved;  // nullptr: the key is absent
    int shown;
};

class VolumeRestore : public testing::MainWindowScene, public ::testing::WithParamInterface<SavedVolume> {
protected:
    void prepare() override {
        if (GetParam().saved) writeSetting("yinliang", "daxiao", GetParam().saved);
    }
};

TEST_P(VolumeRestore, SliderAndCaptionAgreeWithinTheRange) {
    const SavedVolume& v = GetParam();
    EXPECT_EQ(g().volumeSlider.position(), v.shown);
    EXPECT_EQ(g().mainLabels[3].getCaptionText(), "音量%" + std::to_string(v.shown));
}

const SavedVolume kSavedVolumes[] = {
    {"Absent", nullptr, 80}, {"Empty", "", 80},      {"InRange", "55", 55}, {"Silent", "0", 20},
    {"Full", "100", 99},     {"Lowest", "20", 20},   {"NotANumber", "loud", 20},
};

INSTANTIATE_TEST_SUITE_P(Saved, VolumeRestore, ::testing::ValuesIn(kSavedVolumes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sonivex
