// The X11 desktop: every top-level window is an X window with a 32-bit ARGB visual where the
// server has one; pictures are put as they are (premultiplied ARGB, what compositors expect).
// Input comes back as raw input in root coordinates, so the window system routes it by Win32
// rules rather than by X's implicit grabs.
//
// The window manager has the last word on where a window is, whether it is minimised and
// which window is active: its configure, map, state and focus notifications flow back into
// the window system (desktopMoved and friends), and the requests we send are remembered so
// that their own echoes are not mistaken for the window manager's changes; a map that a
// manager drops as it starts is asked again (lookAfterMaps). Without a
// compositor, alpha cannot show through: the bounding shape then cuts away the fully
// transparent pixels, as the input shape always does. A drop shadow shows once its owner is
// in view and stays directly below it: an override-redirect window restacked by us, or under
// a compositing manager that restacks by sibling a managed one the window manager is asked
// to restack (X11Followers.cpp), remade as the other kind when another manager or compositor
// takes over while it runs. A window without a sizing frame tells its one size as its
// smallest and largest, so tiling managers float it.
// Here and in X11Backend.cpp: the windows and the present path; the stack and activation are
// in X11Stacking.cpp, the owned windows (boxes) in X11OwnedWindows.cpp, the events in
// X11Events.cpp.
#pragma once

#include <deque>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/internal.h"

#include "platform/backend/x11/X11Clipboard.h"
#include "platform/backend/x11/X11Drop.h"
#include "platform/backend/x11/X11Hotkeys.h"
#include "platform/backend/x11/X11InputMethod.h"
#include "platform/backend/x11/X11Picture.h"
#include "platform/backend/x11/X11Tray.h"

#include <X11/Xlib.h>

namespace platform::detail {

// The server held for this client alone while it lives: what the client looks at and then
// asks for reaches the server with no request of another client's between the two.
class ServerHeld {
public:
    explicit ServerHeld(Display* dpy) : dpy_(dpy) { XGrabServer(dpy_); }
    ~ServerHeld() {
        XUngrabServer(dpy_);
        XFlush(dpy_);
    }
    ServerHeld(const ServerHeld&) = delete;
    ServerHeld& operator=(const ServerHeld&) = delete;

private:
    Display* dpy_;
};

// For the tests: runs as the program begins an activation of one of its windows, before it
// looks at the focus. Empty unless a test sets it.
std::function<void()>& activationHookForTesting();

class X11Backend final : public Backend {
public:
    explicit X11Backend(Display* dpy);
    ~X11Backend() override;

    void windowCreated(Hwnd hwnd, Rect rect, DWORD style, DWORD exStyle) override;
    void windowDestroyed(Hwnd hwnd) override;
    void windowGeometry(Hwnd hwnd, Rect rect) override;
    void windowShown(Hwnd hwnd, bool visible, bool minimized) override;
    void windowStyle(Hwnd hwnd, DWORD style, DWORD exStyle) override;
    void windowTitle(Hwnd hwnd, const std::string& gbkTitle) override;
    void zOrderChanged(const std::vector<Hwnd>& topFirst) override;
    void present(Hwnd hwnd, const Surface& surface, const std::vector<Rect>& areas) override;
    void surfaceRedrawnWhole(Hwnd hwnd) override;
    ClearPixels* clearPixelsOf(Hwnd hwnd) override;
    bool showsOnScreen(Hwnd hwnd) override;
    std::uint64_t desktopWindowId(Hwnd hwnd) override { return xwindow(hwnd); }
    void dialogOpened(Hwnd owner, int pid) override;
    void dialogClosed(int pid) override;
    void inputShapeChanged(Hwnd hwnd) override;
    // Pictures of the window sent to the server so far, for tests.
    int picturesPutForTesting(Hwnd hwnd);
    void activate(Hwnd hwnd) override;
    std::uint32_t timeNow() override;
    void userActedAt(std::uint32_t time) override;
    void launchDone(const std::string& startupId) override;
    void setCursorShape(int idc) override;
    void setCursorImage(const Surface& picture, Point hotSpot) override;
    void windowIcons(Hwnd hwnd, const std::vector<const Surface*>& pictures) override;
    void imeSpot(Hwnd hwnd, Point spot) override;
    bool hasClipboard() const override { return true; }
    void setClipboardText(const std::string& utf8) override { clipboard_->set(utf8); }
    std::string clipboardText() override { return clipboard_->get(); }
    bool grabHotkey(int modifiers, int vk) override;
    void ungrabHotkey(int modifiers, int vk) override;
    void trayChanged() override;
    bool trayIconShown(Hwnd owner) override;
    Rect screenRect() override { return screen_; }
    Rect workArea() override;
    int eventFd() override { return ConnectionNumber(dpy_); }
    void readNativeEvents() override;
    void flush() override { XFlush(dpy_); }
    bool hasBufferedEvents() override { return XEventsQueued(dpy_, QueuedAlready) > 0; }
    void releasePaintMemory() override {
        for (auto& [handle, n] : windows_)
            if (n->picture) n->picture->releaseCopyBuffers();
        if (sharedPixels_) sharedPixels_->releaseKept();
    }

private:
    // Geometry and activation requests remembered; more in flight than this means the server
    // has stopped answering for them, and the oldest are forgotten.
    static constexpr std::size_t kAskedLimit = 32;

    // What decides a window's shapes; they are rebuilt only when it (or the alpha) changes.
    struct ShapeKey {
        DWORD exStyle = 0;
        std::int32_t region = 0;
        bool presented = false;
        int width = 0, height = 0;
        bool composited = false;
        std::vector<Rect> inputAreas;
        std::vector<Rect> cut;
        bool operator==(const ShapeKey&) const = default;
    };

    struct Native {
        Hwnd hwnd;
        ::Window xw = 0;
        bool overrideRedirect = false;
        // A follower's parts (its coordinates) under windows stacked over its owner, left out
        // of its bounding shape under a compositor (cutFollowers).
        std::vector<Rect> cut;
        // Where the window stands between hidden and shown, as far as the server and the
        // manager have told; the five flags are read together, as this table has them:
        //
        //   the window                                     mapOnPut mapAsked mapped iconic restoreAsked
        //   hidden: never shown, or withdrawn                 -        -       -      -       -
        //   asked to show, mapped with its next picture       x        -       -      -       -
        //   its map asked, the server's word to come          -        x       -      -       -
        //   in view                                           -        x       x      -       -
        //   withdrawn, its unmap still to be read             -        -       x      -       -
        //   an icon (mutter keeps one mapped)                 -        x      -/x     x       -
        //   an icon shown again, the manager still to act     -        x      -/x     x       x
        //
        // mapOnPut: asked to show; mapped with its first picture (mapWithPicture).
        // mapAsked: a map went to the server since the window was last withdrawn.
        // mapped: as the server last told (MapNotify, UnmapNotify).
        // iconic: WM_STATE as last read; a withdrawn window is no icon.
        // restoreAsked: shown again as an icon, its WM_STATE not changed since (minimiseOnItsWay).
        bool mapOnPut = false;
        bool mapAsked = false;
        bool mapped = false;
        bool iconic = false;
        bool restoreAsked = false;
        // Along the way: the first picture as the background of the map, and a picture held
        // back until the map (awaitsMap); a minimise asked of the manager, not yet done.
        bool backgroundSet = false;
        bool putWaiting = false;
        bool minimiseAsked = false;
        // Activated before it was mapped: asked for once it is, if the focus stayed where it
        // was when the activation was asked (focusAtAsk).
        bool activateOnMap = false;
        ::Window focusAtAsk = 0;
        // Shown again after it was withdrawn (from the tray), its map or the activation that
        // came with the show still to come: that activation goes to its box (cameBackTo).
        bool comingBack = false;
        ::Window parent = 0;       // the root, or a window manager's frame
        ::Window frame = 0;        // the root's child that holds it, where that is not itself
        Rect known;                // where the server has the window, as far as we know
        std::deque<Rect> asked;    // geometry we asked for and have not seen confirmed
        std::unique_ptr<X11Picture> picture;
        bool sharingRefused = false;  // no shared memory could be had for its surface
        bool alphaChanged = true;
        bool shaped = false;
        ShapeKey shape;
    };

    // Window management and the present path (X11Backend.cpp).
    void internAtoms();
    Native* native(Hwnd hwnd);
    Native* native(::Window xw);
    ::Window xwindow(Hwnd hwnd);
    bool windowManagerRuns();
    Atom windowType(const Window& w) const;
    void windowStates(Native& n, const Window& w);
    std::vector<std::pair<Atom, bool>> statesOf(const Window& w);
    void writeStates(Native& n, const Window& w);
    void askStates(Native& n, const Window& w);
    void mapAnew(Native& n);
    void setName(::Window xw, std::string utf8);
    void setPlacementHints(::Window xw, Rect rect);
    bool hasFixedSize(const Native& n);
    void setInitialState(::Window xw, bool iconic);
    void setProcessProperties(::Window xw);
    void sendStateRequest(::Window xw, bool on, Atom state);
    void sendToWindowManager(::Window xw, Atom type, std::initializer_list<long> data);
    void applyShapes(Native& n, bool force);
    Rect withoutStruts(Rect area);
    Point frameRoom();
    std::vector<long> cardinalsOf(::Window xw, Atom property, long most);
    std::vector<long> propertyLongs(::Window xw, Atom property, Atom type, long most);
    bool sharesWithNextPicture(const Native& n, const Window& w, const Surface& surface) const;
    void shareSurface(Native& n, Window& w, bool keepPixels);
    bool mapWithPicture(Native& n, const Surface& surface, PutMode mode);
    bool awaitsMap(const Native& n);
    bool mapCameToNothing(const Native& n);
    void askLostMapsAgain();
    void lookAfterMaps();
    void mapsLookedAfter();
    PutMode putMode(const Window& w, const Surface& surface) const;
    static bool isTooltip(const Window& w);
    void showCursor(::Cursor cursor);
    void attachInputMethod(::Window xw);
    // The stack, the frames, the menus' grab and activation (X11Stacking.cpp).
    void restackManaged(const std::vector<Native*>& stack);
    bool isMenu(const Native& n);
    void grabForMenus();
    ::Window topLevelOf(::Window xw);
    std::vector<::Window> rootChildren();
    void noteFrame(Native& n);
    ::Window dialogTakingActivation(Hwnd hwnd);
    void sendActiveRequest(::Window xw, ::Window focus);
    void activateAsking(Hwnd asked, bool askManager);
    void noteEventTime(const XEvent& e);
    bool restacksBySibling();
    bool raisesOnlyWhatItFocuses();
    bool drawsOverridesOnTop();
    void readManagerStacking();
    std::string windowManagerName();
    // The windows a window owns, its boxes: kept over it, handed its keyboard
    // (X11OwnedWindows.cpp).
    bool ownedBy(const Window& w, Hwnd owner);
    bool keptAbove(const Window& w);
    void tellOwnedWindowsOwner(const Native& owner);
    void raiseOwnedWindowsBelow(const Native& owner);
    void keepBoxesOverOwners(::Window restacked);
    Hwnd activationTarget(Hwnd hwnd);
    Hwnd lastActiveBox(Hwnd owner);
    Hwnd cameBackTo(Hwnd hwnd);
    void tellActiveLater(::Window xw);
    // Windows that follow their owner, drop shadows (X11Followers.cpp).
    bool followsOwner(const Native& n);
    bool ownerShows(const Native& n);
    void mapFollowersOf(const Native& owner);
    void keepFollowersBelow(::Window owner);
    ::Window ownerXWindow(const Native& n);
    void cutFollowers();
    void remakeFollowers();
    std::vector<Rect> coveringOwner(const Native& n, const Native& owner, const std::vector<::Window>& stack);
    bool followRootChild(const XEvent& e);
    void redrawInPlace(Native& n);
    void redrawOnceSettled(const Native& n);

    // Other programs' dialogs kept over their owners (X11Dialogs.cpp).
    bool followDialogs(const XEvent& e);
    void attachDialogWindows();
    std::optional<Rect> dialogPlace(::Window client, Rect area);
    ::Window dialogWindowFor(::Window owner);
    bool stackedBelow(::Window lower, ::Window upper);
    void followDialogWindow(const XEvent& e);
    bool dialogAnsweredOnScreen() const;
    void queueInput(RawInput in);
    void releaseInputAfterDialog();

    // Events (X11Events.cpp).
    void handle(XEvent& e);
    bool followDesktop(XEvent& e);
    void compositorChanged();
    void configured(Native& n, const XConfigureEvent& c);
    void stateChanged(Native& n);
    bool noteMinimiseAsked(Native& n, const XClientMessageEvent& m);
    bool minimiseOnItsWay(Native& n);
    long wmStateOf(::Window xw);
    void activateOnceShown(Native& n);
    void focusedIn(Native& n);
    void takeInActivation(Native& n, std::deque<::Window>::iterator mine);
    bool focusIsOurs();
    bool keyboardWentOnSince(::Window focusThen);
    void settleKeyboardGrab(const XEvent& e);
    bool focusInput(const XFocusChangeEvent& f, RawInput& in);
    bool keyInput(XKeyEvent& k, bool down, RawInput& in);
    void openInputMethod();

    Display* dpy_;
    int screenNumber_ = 0;
    ::Window root_ = 0;
    Rect screen_;
    Visual* visual_ = nullptr;
    int depth_ = 24;
    Colormap colormap_ = 0;
    GC gc_ = nullptr;
    bool hasFixes_ = false;
    bool hasShape_ = false;
    bool hasShm_ = false;
    int fixesEvents_ = 0;
    int shmCompletion_ = -1;
    std::shared_ptr<SharedPixels> sharedPixels_;  // where layered windows keep their pictures
    bool composited_ = false;
    std::map<std::string, Atom> atoms_;
    // The timer that looks after the maps asked of a window manager (lookAfterMaps), its
    // routine, and how long it waits now.
    std::intptr_t mapWatch_ = 0;
    TIMERPROC mapWatchProc_ = 0;
    UINT mapWatchDelayMs_ = 0;
    // The windows put to under a compositor since the puts last settled, and the timer that
    // draws each in place once they have (redrawOnceSettled).
    std::vector<::Window> settling_;
    std::intptr_t settleTimer_ = 0;
    TIMERPROC settleProc_ = 0;
    std::map<std::int32_t, std::unique_ptr<Native>> windows_;
    std::map<::Window, Native*> byXWindow_;
    std::vector<::Window> stacked_;  // the managed order we asked for last, topmost first
    ::Window siblingsCheckedFor_ = 0;  // the window manager the two below were read of
    bool restacksBySibling_ = true;
    bool raisesOnlyWhatItFocuses_ = false;
    bool drawsOverridesOnTop_ = false;  // read with the two above
    ::Window frameRoomOf_ = 0;  // the window manager frameRoom_ was read of
    Point frameRoom_;
    std::deque<::Window> focusAsked_;  // activations we asked for, not yet seen
    ::Window lastActive_ = 0;  // the window of ours the window system made active last
    // A window of ours that kept the keyboard as the window system asked for its owner, and
    // the timer that tells the window system once it is done with that (tellActiveLater).
    ::Window takeInLater_ = 0;
    std::intptr_t takeInLaterTimer_ = 0;
    TIMERPROC takeInLaterProc_ = 0;
    // The window the window manager activated, while the window system takes that in.
    ::Window activatedByManager_ = 0;
    Time inputTime_ = 0;   // the last key or button event's: the user's last action with us
    Time serverTime_ = 0;  // the latest that an event brought
    std::vector<::Window> menusShown_;  // menus on the screen, in the order they showed
    ::Window menuGrab_ = 0;             // the menu that holds the pointer and keyboard
    // The pointer buttons held as the last event that tells had them: a grab of the keyboard
    // that comes with one held is a window manager's move or resize, not a key of its own.
    unsigned buttonsHeld_ = 0;
    // The window another program's grab took the keyboard from, while what the grab was is
    // still to be told (settleKeyboardGrab).
    ::Window grabTookKeyboardFrom_ = 0;
    std::map<unsigned, ::Cursor> cursors_;
    ::Cursor shownCursor_ = 0;
    ::Cursor pictureCursor_ = 0;  // the program's own cursor, if one is shown
    std::unique_ptr<X11InputMethod> ime_;  // opened when first needed (openInputMethod)
    // The hotkeys' own connection and thread; without one, the combinations are grabbed
    // here (grabs_) and read with the other keys.
    std::unique_ptr<X11HotkeyReader> hotkeys_;
    bool hotkeyReaderTried_ = false;
    std::vector<std::pair<int, int>> grabs_;
    DropTarget dnd_{dpy_, atoms_};
    std::unique_ptr<X11Tray> tray_;
    std::unique_ptr<X11Clipboard> clipboard_;
    std::map<int, ::Window> dialogOwners_;  // a dialog's process: the window it is shown for
    // The windows of dialogs' processes met in the client list: the process; whether the
    // window shows (it has not been withdrawn or destroyed since); the client's place the
    // program last asked the manager for, until the window is seen there; and how often a
    // window that fit the work area was asked back into it (dialogPlace).
    struct DialogWindow {
        int pid = 0;
        bool shown = true;
        std::optional<Rect> asked = std::nullopt;
        int askedBack = 0;
    };
    std::map<::Window, DialogWindow> dialogWindows_;
    // The user's input that came once a dialog had gone from the screen, before the program
    // had its answer (queueInput).
    std::vector<RawInput> inputAfterDialog_;
};

}  // namespace platform::detail
