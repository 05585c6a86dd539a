/*
 * Tests the map from slot numbers to option ids, and the reading and setting of options on a live
 * engine by id or by slot. A text is set only when the last argument says that a value is given.
 * The engine plays into a file in a temporary folder, so the sound can be counted afterwards.
 */
#include "app/core/PlayerConfig.h"

#include <gtest/gtest.h>

#include "app/core/PlayerEngine.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/audio_fixtures.h"

namespace sonivex {
namespace {

TEST(PlayerConfigSlots, EachRunOfSlotsReachesItsOptionIds) {
    struct Row {
        int slot;
        int id;
    };
    // Rows often pair the first and last slot of a run with a constant offset: 33 to 51 reach 101
    // to 119, 68 apart. Id 0 means a slot without an option, as for 0, 1 and 225.
    const Row rows[] = {{2, 1},       {9, 8},       {10, 10},     {32, 32},     {33, 101},    {51, 119},
                        {52, 201},    {68, 217},    {69, 301},    {74, 306},    {75, 308},    {82, 315},
                        {83, 401},    {89, 501},    {95, 507},    {96, 509},    {98, 511},    {99, 601},
                        {119, 621},   {120, 701},   {131, 712},   {132, 801},   {136, 901},   {142, 907},
                        {143, 1001},  {145, 1003},  {146, 1104},  {147, 1102},  {149, 1104},  {152, 1107},
                        {153, 1301},  {168, 1316},  {169, 1318},  {172, 1321},  {173, 1401},  {187, 1415},
                        {188, 1501},  {190, 1503},  {191, 1801},  {194, 1804},  {195, 2101},  {205, 2111},
                        {206, 2201},  {212, 2207},  {213, 2301},  {224, 2312},  {0, 0},       {1, 0},
                        {225, 0}};
    for (const Row& row : rows) EXPECT_EQ(optionIdOfSlot(row.slot), row.id) << "slot " << row.slot;
    // Ids in the gaps between runs or just outside them, such as 307, which lies between slot 74's
    // 306 and slot 75's 308.
    for (int id : {9, 307, 508, 1101, 1317, 0, 33, 2313}) EXPECT_FALSE(hasOptionAccessor(id)) << id;
    for (int id : {1, 8, 10, 1104, 1318, 2312}) EXPECT_TRUE(hasOptionAccessor(id)) << id;
}

class PlayerConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the engine is created, so that its sound goes to out.raw, where the tests
        // read it.
        sxtest::useDiskDriver(folder_.file("out.raw"));
        engine_.create(platform::Hwnd{}, 0, 0, 0, 0);
        handle_ = engine_.handle();
        ASSERT_GE(handle_, 1);
    }
    // Runs before the members are destroyed, so the engine is gone before the folder that holds
    // its files.
    void TearDown() override { platform::AudioDestroy(handle_); }

    sxtest::TempFolder folder_;
    PlayerEngine engine_;
    PlayerConfig config_;
    std::int32_t handle_ = 0;
};

TEST_F(PlayerConfigTest, WithoutAValueNothingIsSet) {
    EXPECT_EQ(config_.option<5>(handle_, "a", true), "a");
    EXPECT_EQ(config_.option<5>(handle_, "b", false), "a");
    // Slot 6 is option 5, so this reads what was set above.
    EXPECT_EQ(config_.accessSlot(6, handle_, "c"), "a");
    EXPECT_EQ(engine_.getConfig(5), "a");
}

TEST_F(PlayerConfigTest, Slots146And149ShareOption1104) {
    EXPECT_EQ(config_.accessSlot(146, handle_, "x", true), "x");
    EXPECT_EQ(config_.accessSlot(149, handle_), "x");
    EXPECT_EQ(config_.accessSlot(149, handle_, "y", true), "y");
    EXPECT_EQ(config_.option<1104>(handle_), "y");
    EXPECT_EQ(config_.accessSlot(147, handle_), "") << "slot 147 is option 1102";
}

TEST_F(PlayerConfigTest, EmptyOutputDeviceIsPassedOnAndPlaysOnTheDefault) {
    EXPECT_EQ(config_.outputDevice(handle_, "gone", true), "gone");
    // An empty text that is given counts as a value and replaces the device name set before.
    EXPECT_EQ(config_.outputDevice(handle_, "", true), "");
    ASSERT_EQ(engine_.open(folder_.write("a.wav", sxtest::wavBytes(8000, 1, sxtest::squareWave(400, 16384)))), 0);
    ASSERT_TRUE(sxtest::waitFor([&] { return engine_.state() == PLAYER_STATE_READY; }));
    EXPECT_EQ(sxtest::soundSpan(sxtest::diskOutput(folder_.file("out.raw"))).count, 400u);
}

TEST_F(PlayerConfigTest, DeviceListAndSoundSwitch) {
    std::string list;
    // The list may not be there at once; the lambda leaves the text it found in list for the
    // comparison below.
    EXPECT_TRUE(sxtest::waitFor([&] { return !(list = config_.outputDeviceList(handle_)).empty(); }));
    EXPECT_EQ(config_.outputDeviceList(handle_, "mine", true), list) << "the list cannot be set";
    EXPECT_EQ(config_.option12(handle_, "0", true), "0");
    EXPECT_EQ(config_.option12(handle_, "1", true), "1");
}

TEST_F(PlayerConfigTest, NoEngineGivesEmptyTexts) {
    EXPECT_EQ(config_.option12(0, "1", true), "");
    EXPECT_EQ(config_.accessSlot(100, 0), "");
    // A live engine and a given value do not help: slot 500 has no option.
    EXPECT_EQ(config_.accessSlot(500, handle_, "z", true), "");
}

}  // namespace
}  // namespace sonivex
