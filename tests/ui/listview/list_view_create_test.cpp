// The list view's life: construction, both creators with their defaults, a create that
// fails or comes twice, teardown, the deep copy, the scroll notification and the road a
// worker's change takes to the window thread.
#include <gtest/gtest.h>

#include <thread>

#include "platform/gdi/gdi.h"
#include "platform/win/win.h"
#include "ui/draw/ConstructionTrace.h"
#include "ui/core/HostTable.h"
#include "ui/core/ItemLock.h"
#include "ui/core/UiLibrary.h"
#include "ui/listview/list_view_scene.h"

namespace sonivex::testing {
namespace {

using namespace platform;

// Adds nothing to the scene, which supplies window, list and the make and add helpers. GoogleTest
// builds a new fixture object for each test, so no rows or handlers carry over.
class ListViewCreateTest : public ListViewScene {};

TEST_F(ListViewCreateTest, ABuiltListViewIsEmptyAndDetached) {
    ListViewElement fresh;
    EXPECT_EQ(fresh.getItemCount(), 0);
    EXPECT_EQ(fresh.getColumnCount(), 0);
    EXPECT_TRUE(fresh.selectedItems().empty());
    // Rows are numbered from 1, so 0 stands for no selection.
    EXPECT_EQ(fresh.state().selectedItem, 0);
    EXPECT_EQ(fresh.state().displayMode, kIconListMode);
    EXPECT_EQ(fresh.state().hotButton, CellButtonRef{});
    EXPECT_EQ(fresh.state().pressedButton, CellButtonRef{});
    EXPECT_EQ(fresh.state().headerFont, FontSpec{});
    EXPECT_FALSE(fresh.tooltip().getWindow());
    EXPECT_FALSE(fresh.editBox().isCreated());
    // A list view that was never created destroys cleanly, twice.
    fresh.destroy();
    fresh.destroy();
}

TEST_F(ListViewCreateTest, ConstructionBuildsTheMemberObjectsBeforeItsOwnInitialisers) {
    std::vector<std::pair<std::string, const void*>> steps;
    // The sink notes each reported step with the address of its object. The checks go by address,
    // so the members can be found without knowing the names they report.
    setConstructionSink([&](std::string_view name, const void* object) { steps.emplace_back(name, object); });
    auto fresh = std::make_unique<ListViewElement>();
    // The sink refers to the local steps, so it comes off as soon as the object is built. Left in
    // place, later constructions would add entries and, after the test, write to a dead vector.
    setConstructionSink({});
    auto firstOf = [&](const void* object) {
        for (std::size_t i = 0; i < steps.size(); ++i) {
            if (steps[i].second == object) return i;
        }
        // An object that never reported gets an index past every real one, so a missing member
        // fails one of the order checks instead of passing unnoticed.
        return steps.size();
    };
    const std::size_t vbar = firstOf(&fresh->vScrollBar()), hbar = firstOf(&fresh->hScrollBar());
    const std::size_t editor = firstOf(&fresh->editBox());
    EXPECT_LT(vbar, hbar);
    EXPECT_LT(hbar, editor);
    // The slice below steps back three entries from the end, which is only valid when there are
    // that many.
    ASSERT_GE(steps.size(), 3u);
    const std::vector<std::pair<std::string, const void*>> own(steps.end() - 3, steps.end());
    EXPECT_EQ(own, (std::vector<std::pair<std::string, const void*>>{{"initComponentBase", fresh.get()},
                                                                     {"initElementBase", fresh.get()},
                                                                     {"initListViewElement", fresh.get()}}));
    // The element's own three steps begin at size() - 3. With the bars already shown to precede
    // the editor, this one check puts all three members before them.
    EXPECT_LT(editor, steps.size() - 3);
}

TEST_F(ListViewCreateTest, ListModeTakesItsDefaults) {
    struct Row {
        const char* name;
        std::optional<int> tileWidth;
        int iconSide;
    };
    // Only the tile width differs between the rows. The icon size is never given, yet both its
    // sides go from 44 to 60 with the wider tile, while the tile height stays 74.
    for (const Row row : {Row{"all defaults", {}, 44}, Row{"wide tiles", 100, 60}}) {
        SCOPED_TRACE(row.name);
        // Each row needs its own element, because one that is already created refuses another
        // create.
        ListViewElement view;
        ListModeArgs args;
        args.tileWidth = row.tileWidth;
        const int index = view.createListMode(window, args);
        ASSERT_GT(index, 0);
        const ListViewState& s = view.state();
        EXPECT_EQ(getElementClassCode(window, index), CLASS_LIST_VIEW_LIST);
        EXPECT_EQ(view.getHostRect().width(), 200);
        EXPECT_EQ(view.getHostRect().height(), 100);
        EXPECT_EQ(s.displayMode, kIconListMode);
        EXPECT_EQ(s.multiSelect, 1);
        EXPECT_EQ(s.bordered, 1);
        EXPECT_EQ(s.backColour, static_cast<std::int32_t>(GetSysColor(COLOR_BTNFACE).value));
        EXPECT_EQ(s.tileWidth, row.tileWidth.value_or(74));
        EXPECT_EQ(s.tileHeight, 74);
        EXPECT_EQ(s.iconWidth, row.iconSide);
        EXPECT_EQ(s.iconHeight, row.iconSide);
        EXPECT_EQ(s.marginX, 10);
        EXPECT_EQ(s.marginY, 5);
        EXPECT_FLOAT_EQ(s.tileGapY, 1.0f);
        EXPECT_EQ(s.textColourOverride, kNoColour);
        EXPECT_EQ(s.hotColour, 0xDDCA22);
        EXPECT_EQ(s.selectColour, 0xDDCA22);
        EXPECT_EQ(s.hotAlpha, 30);
        EXPECT_EQ(s.selectAlpha, 60);
        EXPECT_EQ(s.accentColour, view.getFont().colour);
        EXPECT_FALSE(s.buttonCursor);
        // One hidden vertical bar, 12 wide at width - 16; no horizontal bar in this mode.
        EXPECT_EQ(view.vScrollBar().getLocalRect().left, 184);
        EXPECT_EQ(view.vScrollBar().width(), 12);
        EXPECT_EQ(view.vScrollBar().visible(), 0);
        EXPECT_FALSE(view.hScrollBar().isCreated());
        // The element's tool covers it in host coordinates.
        EXPECT_TRUE(IsWindow(view.tooltip().getWindow()));
        EXPECT_EQ(view.tooltip().getToolCount(), 1);
    }
}

TEST_F(ListViewCreateTest, ReportModeTakesItsDefaults) {
    ReportModeArgs args;
    args.firstColumnWidth = 120;
    ASSERT_GT(makeReport(args), 0);
    const ListViewState& s = list.state();
    EXPECT_EQ(getElementClassCode(window, list.getIndex()), CLASS_LIST_VIEW_REPORT);
    EXPECT_EQ(s.displayMode, kReportMode);
    EXPECT_EQ(s.rowHeight, 26);
    EXPECT_EQ(s.selectedRowHeight, 26);
    EXPECT_EQ(s.headerVisible, 1);
    EXPECT_EQ(s.headerHeight, 20);
    EXPECT_EQ(s.gridLines, 0);
    EXPECT_EQ(s.hotTracking, 1);
    EXPECT_EQ(s.cellBackAlpha, 240);
    EXPECT_EQ(s.headerColour, 0xDDCA22);
    EXPECT_EQ(s.headerAlpha, 100);
    EXPECT_EQ(s.marginX, 1);
    EXPECT_EQ(s.marginY, 1);
    EXPECT_EQ(s.hotWholeRow, 1);
    EXPECT_EQ(s.gloss, 1);
    EXPECT_EQ(s.buttonCursor, uiLibrary().handCursor);
    EXPECT_EQ(s.buttonSkinSet, 0);
    // The creator makes the first column itself from firstColumnWidth, so columns added later
    // start at number 2. The assertion also guards the dereference of column(1) below.
    ASSERT_EQ(list.getColumnCount(), 1);
    const ListViewColumn& first = *list.column(1);
    EXPECT_EQ(first.width, 120);
    EXPECT_EQ(first.backColour, kNoColour);
    EXPECT_EQ(first.textColour, kNoColour);
    EXPECT_EQ(first.buttonColour, 0xDDCA22);
    EXPECT_EQ(first.headerSeparator, 1);
    // Both bars are made; vScrollMode 0 hides the vertical one.
    EXPECT_EQ(list.hScrollBar().getLocalRect(), (Rect{0, 88, 100, 100}));
    // This puts the bar's left edge at 186, two pixels further right than the 184 of list mode.
    EXPECT_EQ(list.vScrollBar().getLocalRect().left, 200 - 12 - 2);
    EXPECT_EQ(list.vScrollBar().visible(), 0);
    EXPECT_EQ(list.hScrollBar().visible(), 0);
}

TEST_F(ListViewCreateTest, AHiddenHeaderKeepsNoHeightAndASetSkinIsCopied) {
    StateSkin skin;
    skin.setColorMode(Argb(0xFF112233));
    ASSERT_EQ(skin.isSet(), 1);
    ReportModeArgs args;
    args.headerVisible = 0;
    args.headerHeight = 30;
    // The skin goes in by pointer and is a local of this test, while the list belongs to the
    // fixture and outlives it. The element therefore has to answer from a skin of its own.
    args.buttonSkin = &skin;
    args.vScrollMode = 1;
    ASSERT_GT(makeReport(args), 0);
    // The 30 asked for above is dropped along with the header, so no empty band is left over the
    // rows.
    EXPECT_EQ(list.state().headerHeight, 0);
    EXPECT_EQ(list.state().buttonSkinSet, 1);
    EXPECT_EQ(list.buttonSkin().isSet(), 1);
    EXPECT_EQ(list.vScrollBar().visible(), 1);
}

TEST_F(ListViewCreateTest, ASecondCreateIsRefusedButAFailedOneLeavesTheElementUsable) {
    // Not a host: refused, and nothing is kept that would refuse the next create.
    EXPECT_EQ(list.createReportMode(Hwnd()), 0);
    EXPECT_EQ(list.createListMode(Hwnd()), 0);
    EXPECT_FALSE(list.state().hostWindow);
    const int index = makeReport();
    ASSERT_GT(index, 0);
    // A created element refuses both creators, not only the one that made it. The refusal returns
    // 0 and must leave the index and the mode of the first create as they were.
    EXPECT_EQ(makeReport(), 0);
    EXPECT_EQ(makeIcons(), 0);
    EXPECT_EQ(list.getIndex(), index);
    EXPECT_EQ(list.state().displayMode, kReportMode);
}

TEST_F(ListViewCreateTest, TeardownEmptiesTheListAndAllowsANewCreate) {
    ASSERT_GT(makeReport(), 0);
    addColumns({40});
    addRows(3);
    // The handle is read while the tooltip still exists, so that its end can be checked after the
    // teardown.
    const Hwnd tip = list.tooltip().getWindow();
    list.destroyElement();
    EXPECT_FALSE(IsWindow(tip));
    EXPECT_EQ(list.getItemCount(), 0);
    EXPECT_EQ(list.getColumnCount(), 0);
    EXPECT_EQ(list.state().textColourOverride, kNoColour);
    // The same object is created again in the other mode, which works only if the teardown cleared
    // whatever makes a second create refuse.
    EXPECT_GT(makeIcons(), 0);
    EXPECT_EQ(list.state().displayMode, kIconListMode);
}

TEST_F(ListViewCreateTest, ACopyOwnsItsRowsAndSharesOnlyTheHost) {
    ASSERT_GT(makeReport(), 0);
    addColumns({40});
    addRows(2);
    ItemChange change;
    change.text = "source";
    list.setItem(1, change);
    std::unique_ptr<ListViewElement> copied = list.copy();
    EXPECT_EQ(copied->state().hostWindow, window);
    EXPECT_EQ(copied->getItemCount(), 2);
    // One column comes from the creator and one from addColumns.
    EXPECT_EQ(copied->getColumnCount(), 2);
    change.text = "copy";
    // Writing and inserting through the copy must not reach the source: its row 1 keeps "source"
    // and its count stays 2 while the copy grows to three rows.
    copied->setItem(1, change);
    copied->insertItem();
    EXPECT_EQ(list.item(1)->text, "source");
    EXPECT_EQ(list.getItemCount(), 2);
    // The copy has no tooltip window of its own to destroy, and going away leaves the
    // source's alone.
    EXPECT_FALSE(copied->tooltip().getWindow());
    const Hwnd tip = list.tooltip().getWindow();
    // The copy is torn down twice, first by destroy and then by its destructor, so the check on
    // the source's tooltip below covers both ways.
    copied->destroy();
    copied.reset();
    EXPECT_TRUE(IsWindow(tip));
    EXPECT_EQ(list.getItemCount(), 2);
}

TEST_F(ListViewCreateTest, AReportScrollReportsItsDirection) {
    ASSERT_GT(makeReport(), 0);
    addColumns({300});
    list.hScrollBar().position(10);
    // The state holds the positions read by the last layout, so moving the bar shows in hScrollPos
    // only after a redraw.
    list.redraw();
    ASSERT_EQ(list.state().hScrollPos, 10);
    ASSERT_EQ(list.state().vScrollPos, 1);
    RecordingRoutine routine;
    list.setAuxiliaryRoutine(routine.handle);
    // Makes one scroll call and returns the arguments the routine received. With no call it
    // returns an empty vector, so the comparison fails instead of indexing past the end.
    auto scrollTo = [&](int position) {
        routine.calls.clear();
        list.auxiliaryCallback(window.raw(), list.getIndex(), position);
        EXPECT_EQ(routine.calls.size(), 1u);
        return routine.calls.empty() ? std::vector<std::intptr_t>{} : routine.calls[0];
    };
    // The routine receives the window, the new position, the laid-out horizontal and vertical
    // positions, and the direction flag. Here 10 equals the horizontal position and gives 0; the 5
    // below equals neither 10 nor 1 and gives 1.
    EXPECT_EQ(scrollTo(10), (std::vector<std::intptr_t>{window.raw(), 10, 10, 1, 0}));
    EXPECT_EQ(scrollTo(5), (std::vector<std::intptr_t>{window.raw(), 5, 10, 1, 1}));
    // The positions the last layout read, and the new one, all at 1: the last answer stands.
    list.hScrollBar().position(1);
    list.redraw();
    EXPECT_EQ(scrollTo(1), (std::vector<std::intptr_t>{window.raw(), 1, 1, 1, 1}));
}

TEST_F(ListViewCreateTest, AScrollWhileAnotherThreadHoldsTheLockDoesNothing) {
    ASSERT_GT(makeReport(), 0);
    RecordingRoutine routine;
    list.setAuxiliaryRoutine(routine.handle);
    ItemLock lock;
    list.setLock(&lock);
    // The lock has to be held by another thread, since the thread that already owns it may enter
    // again and would not be turned away.
    ForeignLockHolder holder(lock);
    list.auxiliaryCallback(window.raw(), list.getIndex(), 5);
    EXPECT_TRUE(routine.calls.empty());
    holder.release();
    // The same call with the same arguments now gets through, which shows that the lock alone
    // stopped the first one.
    list.auxiliaryCallback(window.raw(), list.getIndex(), 5);
    EXPECT_EQ(routine.calls.size(), 1u);
    // The lock is a local and the list outlives it, so the list must let go of the pointer before
    // the test returns.
    list.clearLock();
}

TEST_F(ListViewCreateTest, AWorkersChangeRunsOnTheWindowThread) {
    ASSERT_GT(makeReport(), 0);
    std::thread::id ranOn;
    std::thread worker([&] {
        // postChange returns 1 once the change is accepted and does not wait for it to run. If it
        // waited, the join below would block the very thread that has to run the change.
        EXPECT_EQ(list.postChange([&](ListViewElement& l) {
                      ranOn = std::this_thread::get_id();
                      ItemArgs row;
                      row.text = "found";
                      l.insertItem(row);
                  }),
                  1);
    });
    worker.join();
    // The worker has finished but its change is still queued; only pumping the window's messages
    // runs it. Until then the locals it captured by reference must stay alive.
    EXPECT_EQ(list.getItemCount(), 0);
    pump();
    EXPECT_EQ(list.getItemCount(), 1);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    // On the window thread a change runs at once; a list view never created takes none
    // from a worker.
    EXPECT_EQ(list.postChange([](ListViewElement& l) { l.clearItems(); }), 1);
    EXPECT_EQ(list.getItemCount(), 0);
    ListViewElement detached;
    // Starting from -1 keeps a refusal, which is 0, apart from a thread that never stored its
    // result. The value is read only after the join.
    int refused = -1;
    std::thread other([&] { refused = detached.postChange([](ListViewElement&) {}); });
    other.join();
    EXPECT_EQ(refused, 0);
}

}  // namespace
}  // namespace sonivex::testing
