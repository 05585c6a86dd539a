/*
 * Applies property changes to the control on the main thread and runs each address through a
 * worker thread of its own. A setter ends in apply, directly on the main thread or through the
 * pending list and a posted message. An address change then starts load, which fetches the page,
 * lets firstPictureAddress scan it and resolveWebAddress complete the source, fetches the picture
 * and measures it. The outcome waits in Shared under its mutex until takeResult copies it into the
 * control. A load counter decides which result counts: raising it both cancels older workers and
 * makes their results stale.
 */
#include "platform/win/BrowserControl.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/gdiplus/image.h"
#include "platform/net/Address.h"
#include "platform/net/HttpRequest.h"
#include "platform/win/win.h"

namespace platform {

namespace {

constexpr const char* kClassName = "SonivexBrowserControl";
constexpr const char* kControlProp = "Sonivex.BrowserControl";
// Neither message carries data. They only say that something waits in Shared, so a message that
// comes after its data was already taken does no harm.
constexpr UINT kApplyPosted = WM_USER + 0x4243;
constexpr UINT kLoadEnded = WM_USER + 0x4244;

// A page is text: a carousel page of a few kilobytes, with room to spare. A picture may be
// larger; the decoders refuse what is too large to show in any case.
constexpr std::size_t kMostPageBytes = 2u << 20;
constexpr std::size_t kMostPictureBytes = 8u << 20;
// Both limits are given to each request, so the page and the picture of one load are timed
// separately.
constexpr long kWaitMs = 15000;
constexpr long kWholeRequestMs = 30000;

char lowered(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Only the text is lowered, so the prefix has to be given in lower case or it never matches a
// letter.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (lowered(text[i]) != prefix[i]) return false;
    return true;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

// The scheme of an address ("http", "https", "javascript"...), lower case; "" when the
// text has none (a colon after the first "/", "?" or "#" belongs to the path).
std::string schemeOf(std::string_view address) {
    const std::size_t colon = address.find(':');
    if (colon == std::string_view::npos || colon == 0) return {};
    std::string scheme;
    for (char c : address.substr(0, colon)) {
        // A character no scheme can hold, met before the colon, means the colon belongs to
        // something else. In "img/a:b.png" the "/" ends the search and the text counts as having
        // no scheme.
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
                        c == '-' || c == '.';
        if (!ok) return {};
        scheme += lowered(c);
    }
    return scheme;
}

bool isWebScheme(std::string_view scheme) { return scheme == "http" || scheme == "https"; }

// The path without "." and ".." segments (a ".." above the root stays at the root).
std::string withoutDotSegments(std::string_view path) {
    // For a path that starts with "/", the first segment kept is the empty text before that slash.
    // It stands for the root, and joining the segments puts the slash back.
    std::vector<std::string_view> kept;
    std::size_t start = 0;
    // The comparison includes the size itself so that the empty segment after a final "/" is seen
    // too: "/a/" gives "", "a" and "", and keeps its closing slash.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view segment = path.substr(start, end - start);
        const bool last = end == path.size();
        if (segment == "..") {
            // The first entry is the root and is not popped. "/a/../../b" drops "a", ignores the
            // second ".." and becomes "/b".
            if (kept.size() > 1) kept.pop_back();
            // A final ".." or "." names a directory, so an empty segment is added to end the
            // result in "/": "/a/b/.." becomes "/a/".
            if (last) kept.emplace_back();
        } else if (segment == ".") {
            if (last) kept.emplace_back();
        } else {
            kept.push_back(segment);
        }
        start = end + 1;
    }
    std::string out;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (i > 0) out += '/';
        out += kept[i];
    }
    // An empty path, as in an address with only a host and a query, comes out as "/".
    return out.empty() || out.front() != '/' ? "/" + out : out;
}

// "&amp;", "&quot;", "&#39;", "&lt;" and "&gt;" as the characters they stand for.
std::string decodeEntities(std::string_view text) {
    static constexpr std::pair<std::string_view, char> kEntities[] = {
        {"&amp;", '&'}, {"&quot;", '"'}, {"&#39;", '\''}, {"&apos;", '\''}, {"&lt;", '<'}, {"&gt;", '>'}};
    std::string out;
    // The text is decoded in one pass and what was written is not looked at again, so "&amp;lt;"
    // becomes "&lt;" and not "<". An "&" that starts no listed entity is copied as it is.
    for (std::size_t i = 0; i < text.size();) {
        bool replaced = false;
        for (const auto& [entity, c] : kEntities) {
            if (startsWithNoCase(text.substr(i), entity)) {
                out += c;
                i += entity.size();
                replaced = true;
                break;
            }
        }
        if (!replaced) out += text[i++];
    }
    return out;
}

// The src of an <img> tag whose attributes start at `at`; `at` moves past the tag.
std::optional<std::string> imgSource(std::string_view page, std::size_t& at) {
    // Stays empty when the tag has no src, which differs from a src with an empty value.
    std::optional<std::string> source;
    while (at < page.size()) {
        while (at < page.size() && (isBlank(page[at]) || page[at] == '/')) ++at;
        if (at >= page.size() || page[at] == '>') break;
        const std::size_t nameStart = at;
        while (at < page.size() && !isBlank(page[at]) && page[at] != '=' && page[at] != '>' && page[at] != '/') ++at;
        const std::string_view name = page.substr(nameStart, at - nameStart);
        while (at < page.size() && isBlank(page[at])) ++at;
        // An attribute without a value, such as "hidden", ends here. The blanks after it are
        // already skipped, so the next round starts at the following name or at the ">".
        if (at >= page.size() || page[at] != '=') continue;
        ++at;
        while (at < page.size() && isBlank(page[at])) ++at;
        std::string_view value;
        if (at < page.size() && (page[at] == '"' || page[at] == '\'')) {
            const char quote = page[at++];
            const std::size_t end = page.find(quote, at);
            // Drops a src already found in this tag as well, since the tag was never completed.
            if (end == std::string_view::npos) return std::nullopt;  // the page ends inside the tag
            value = page.substr(at, end - at);
            at = end + 1;
        } else {
            // An unquoted value runs to the next blank or ">". A "/" is part of it, as addresses
            // need: src=/a/b.png gives "/a/b.png".
            const std::size_t valueStart = at;
            while (at < page.size() && !isBlank(page[at]) && page[at] != '>') ++at;
            value = page.substr(valueStart, at - valueStart);
        }
        // The length check keeps out longer names such as "srcset", which also begin with "src".
        // When src is repeated, the first one counts.
        if (!source && name.size() == 3 && startsWithNoCase(name, "src")) source = decodeEntities(value);
    }
    return source;
}

// Where the text after a tag's "<" ends: past a comment's "-->" or a script's
// "</script>", or at once for any other tag.
std::size_t skipOpaque(std::string_view page, std::size_t at) {
    const std::string_view rest = page.substr(at);
    if (rest.starts_with("!--")) {
        const std::size_t end = page.find("-->", at + 3);
        return end == std::string_view::npos ? page.size() : end + 3;
    }
    // The character after the name is checked so that a longer tag name beginning with "script" is
    // not taken for a script.
    if (startsWithNoCase(rest, "script") && rest.size() > 6 && (isBlank(rest[6]) || rest[6] == '>')) {
        // Other closing tags inside the script text are stepped over. The position returned is
        // just after the "</" of the closing tag, and the caller's search for the next "<" goes on
        // from there.
        for (std::size_t end = page.find("</", at); end != std::string_view::npos; end = page.find("</", end + 2))
            if (startsWithNoCase(page.substr(end + 2), "script")) return end + 2;
        // A script that is never closed swallows the rest of the page, so no picture is found
        // after it.
        return page.size();
    }
    return at;
}

// Reads the code from the first three characters, so "200 OK" gives 200. A shorter text or one
// that does not start with three digits gives 0, which arrivedWell does not accept.
int statusCode(const std::string& status) {
    if (status.size() < 3) return 0;
    int code = 0;
    for (char c : status.substr(0, 3)) {
        if (c < '0' || c > '9') return 0;
        code = code * 10 + (c - '0');
    }
    return code;
}

struct LoadResult {
    BrowserShows shows = BrowserShows::Placeholder;
    BrowserFailure failure = BrowserFailure::None;
    BrowserPicture picture;
    std::string pictureAddress;
};

// Leaves shows at its default, Placeholder. The picture's address is passed along once one was
// found, so the control can report it even though the picture failed.
LoadResult failed(BrowserFailure why, std::string pictureAddress = {}) {
    LoadResult r;
    r.failure = why;
    r.pictureAddress = std::move(pictureAddress);
    return r;
}

// One GET with the control's limits; nothing when the load was cancelled meanwhile.
std::optional<net::HttpResponse> fetch(const std::string& address, std::size_t mostBytes,
                                       const std::function<bool()>& cancelled) {
    net::HttpRequest request;
    request.address = address;
    request.headers = {"Accept: */*"};
    request.maxBodyBytes = mostBytes;
    request.timeoutMs = kWaitMs;
    request.totalTimeoutMs = kWholeRequestMs;
    request.cancelled = cancelled;
    net::HttpResponse response = net::performRequest(request);
    // The check is made again after the request because the load can become unwanted just as the
    // response completes. An empty return therefore means cancelled, while a network failure still
    // comes back as a response.
    if (response.outcome == net::HttpOutcome::Cancelled || cancelled()) return std::nullopt;
    return response;
}

// A finished transfer is not enough: an error page also arrives completely, so the status has to
// be in the 200 to 299 range too.
bool arrivedWell(const net::HttpResponse& response) {
    const int code = statusCode(response.status);
    return response.outcome == net::HttpOutcome::Done && code >= 200 && code < 300;
}

// The worker's whole load: the page, its first picture and the picture's size.
std::optional<LoadResult> load(const std::string& address, const std::function<bool()>& cancelled) {
    if (!isWebScheme(schemeOf(address))) return failed(BrowserFailure::NotWebAddress);
    const std::optional<net::HttpResponse> page = fetch(address, kMostPageBytes, cancelled);
    if (!page) return std::nullopt;
    // Tested before the status so that a page that never arrived is told apart from one that
    // answered with an error. For the picture both cases end in PictureStatus.
    if (page->outcome != net::HttpOutcome::Done) return failed(BrowserFailure::Unreachable);
    if (!arrivedWell(*page)) return failed(BrowserFailure::PageStatus);
    const std::optional<std::string> source = firstPictureAddress(page->body, address);
    if (!source) return failed(BrowserFailure::NoPicture);
    const std::optional<net::HttpResponse> picture = fetch(*source, kMostPictureBytes, cancelled);
    if (!picture) return std::nullopt;
    if (!arrivedWell(*picture)) return failed(BrowserFailure::PictureStatus, *source);

    GpBitmap* bitmap = nullptr;
    // The picture is decoded only to prove that it can be read and to learn its size. The bitmap
    // is disposed again and the control keeps the fetched bytes.
    if (GdipCreateBitmapFromBytes(picture->body.data(), picture->body.size(), &bitmap) != GpStatus::Ok || !bitmap)
        return failed(BrowserFailure::BadPicture, *source);
    UINT width = 0, height = 0;
    GdipGetImageWidth(bitmap, &width);
    GdipGetImageHeight(bitmap, &height);
    GdipDisposeImage(bitmap);
    if (width == 0 || height == 0) return failed(BrowserFailure::BadPicture, *source);
    LoadResult shown;
    shown.shows = BrowserShows::Picture;
    shown.picture = {picture->body, static_cast<int>(width), static_cast<int>(height)};
    shown.pictureAddress = *source;
    return shown;
}

}  // namespace

// What the control and its workers share: the posted property changes, the latest load's
// result and the load that is still wanted. Workers hold it, so it outlives the control.
struct BrowserControl::Change {
    // The kind decides which member is used: text for Address, value for the others, with 1 or 0
    // for Visible.
    enum class Kind { Address, Left, Top, Width, Height, Visible } kind;
    int value = 0;
    std::string text;
};

struct BrowserControl::Shared {
    std::mutex mutex;
    // Cleared under the mutex when the control is destroyed. Anyone about to post checks it while
    // holding the same mutex, so nothing is posted to a window that is going away.
    Hwnd window;  // where posts go
    std::vector<Change> pending;
    std::optional<LoadResult> result;
    // The number of the load that stored the result, compared with wantedLoad before the result is
    // used.
    unsigned resultLoad = 0;
    // The load that is wanted; a worker whose load is no longer this one stops.
    std::atomic<unsigned> wantedLoad{0};
    // The loads' threads, touched on the main thread only; each says when it has ended.
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> ended;
    };
    std::vector<Worker> workers;
};

BrowserControl::BrowserControl(Rect bounds, bool visible)
    : shared_(std::make_shared<Shared>()), bounds_(bounds), visible_(visible) {
    // The window class is shared by all controls, so only a control that does not find it
    // registered registers it.
    if (WNDCLASSEX existing; !GetClassInfoEx(Hmodule(), kClassName, &existing)) {
        WNDCLASSEX wc;
        wc.lpszClassName = kClassName;
        wc.lpfnWndProc = WndProcFromFunction(&BrowserControl::messageProc);
        RegisterClassEx(wc);
    }
    window_ = CreateWindowEx(0, kClassName, "", WS_POPUP, 0, 0, 0, 0, Hwnd(), 0, Hmodule(), 0);
    // messageProc is static and finds its object through this property. Messages sent while the
    // window is being created come before it is set and go to DefWindowProc.
    if (window_) SetProp(window_, kControlProp, reinterpret_cast<std::intptr_t>(this));
    shared_->window = window_;
}

BrowserControl::~BrowserControl() {
    {
        // The lock covers only this block. A worker takes the same mutex to deliver its result, so
        // holding it during the joins below could block both threads for good.
        std::lock_guard lock(shared_->mutex);
        shared_->window = Hwnd();
        shared_->pending.clear();
        shared_->result.reset();
    }
    ++shared_->wantedLoad;  // every running load is now unwanted and stops
    for (Shared::Worker& worker : shared_->workers)
        if (worker.thread.joinable()) worker.thread.join();
    // The window may already have been destroyed by others. The property goes first, so that
    // messages sent during the destruction no longer reach this object.
    if (IsWindow(window_)) {
        RemoveProp(window_, kControlProp);
        DestroyWindow(window_);
    }
}

LRESULT BrowserControl::messageProc(Hwnd hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* control = reinterpret_cast<BrowserControl*>(GetProp(hwnd, kControlProp));
    if (control && msg == kApplyPosted) {
        control->applyPosted();
        return 0;
    }
    if (control && msg == kLoadEnded) {
        control->takeResult();
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

void BrowserControl::post(Change change) {
    // On the main thread the change takes effect before the setter returns, and the handler runs
    // once for each change.
    if (IsMainThread()) {
        apply(change);
        notify();
        return;
    }
    std::lock_guard lock(shared_->mutex);
    if (!shared_->window) return;
    shared_->pending.push_back(std::move(change));
    // Posted while the mutex is still held: the destructor needs it to clear the window, so the
    // window cannot be withdrawn between the check and the post.
    PostMessage(shared_->window, kApplyPosted, 0, 0);
}

void BrowserControl::setAddress(std::string_view gbkAddress) {
    post({Change::Kind::Address, 0, std::string(gbkAddress)});
}
void BrowserControl::setLeft(int left) { post({Change::Kind::Left, left, {}}); }
void BrowserControl::setTop(int top) { post({Change::Kind::Top, top, {}}); }
void BrowserControl::setWidth(int width) { post({Change::Kind::Width, width, {}}); }
void BrowserControl::setHeight(int height) { post({Change::Kind::Height, height, {}}); }
void BrowserControl::setVisible(bool visible) { post({Change::Kind::Visible, visible ? 1 : 0, {}}); }

void BrowserControl::apply(const Change& change) {
    switch (change.kind) {
        case Change::Kind::Address: {
            const std::string_view given = trimmed(change.text);
            // A bare host name is a web address, as a browser's address line takes it.
            startLoad(given.find("://") == std::string_view::npos && schemeOf(given).empty()
                          ? "http://" + std::string(given)
                          : std::string(given));
            break;
        }
        // Moving an edge keeps the size: with left 10 and right 110, a new left of 30 gives a
        // right of 130. The old width is read before the bounds are replaced.
        case Change::Kind::Left: bounds_ = {change.value, bounds_.top, change.value + width(), bounds_.bottom}; break;
        case Change::Kind::Top: bounds_ = {bounds_.left, change.value, bounds_.right, change.value + height()}; break;
        // Resizing keeps the left and top edges, and a negative size counts as 0.
        case Change::Kind::Width: bounds_.right = bounds_.left + std::max(0, change.value); break;
        case Change::Kind::Height: bounds_.bottom = bounds_.top + std::max(0, change.value); break;
        case Change::Kind::Visible: visible_ = change.value != 0; break;
    }
}

void BrowserControl::applyPosted() {
    std::vector<Change> due;
    {
        std::lock_guard lock(shared_->mutex);
        // Taking the whole list at once lets the changes be applied without the lock, so other
        // threads can go on posting and the handler runs unlocked.
        due.swap(shared_->pending);
    }
    // Each change posts its own message, but the first one handled takes everything waiting. Three
    // quick changes can thus give one notification, and the messages left over end here.
    if (due.empty()) return;
    for (const Change& change : due) apply(change);
    notify();
}

void BrowserControl::startLoad(const std::string& address) {
    // The old picture and failure are dropped at once, so nothing of the previous address shows
    // while the new one loads. The callers of apply send the notification.
    address_ = address;
    shows_ = BrowserShows::Loading;
    failure_ = BrowserFailure::None;
    picture_ = {};
    pictureAddress_.clear();
    // A load still running stops by itself, being unwanted; workers that have ended are
    // joined now, the others when the control goes.
    std::erase_if(shared_->workers, [](Shared::Worker& worker) {
        // Joining a worker that is still running would hold up the main thread until its request
        // ends, so only those that have set their flag are joined.
        if (!worker.ended->load()) return false;
        worker.thread.join();
        return true;
    });
    // Raising the counter cancels the load before it and gives the new one its number in the same
    // step.
    const unsigned loadId = ++shared_->wantedLoad;
    auto ended = std::make_shared<std::atomic<bool>>(false);
    // The worker captures the shared state and copies of what it needs, not the control itself, so
    // it never touches members that belong to the main thread.
    std::thread worker([shared = shared_, address, loadId, ended] {
        const std::function<bool()> cancelled = [&shared, loadId] { return shared->wantedLoad.load() != loadId; };
        std::optional<LoadResult> result = load(address, cancelled);
        {
            std::lock_guard lock(shared->mutex);
            // Checked under the lock, so that a cancelled worker does not replace a newer load's
            // result and nothing is posted once the window was cleared.
            if (result && !cancelled() && shared->window) {
                shared->result = std::move(result);
                shared->resultLoad = loadId;
                PostMessage(shared->window, kLoadEnded, 0, 0);
            }
        }
        // Set as the last step, after the lock is released, so a join that follows it has next to
        // nothing to wait for.
        ended->store(true);
    });
    shared_->workers.push_back({std::move(worker), std::move(ended)});
}

void BrowserControl::takeResult() {
    std::optional<LoadResult> result;
    {
        std::lock_guard lock(shared_->mutex);
        // The load may have been replaced after its result was posted. If load 3 delivered and a
        // new address has started load 4, the numbers differ, the result is dropped and the
        // control stays at Loading.
        if (shared_->resultLoad == shared_->wantedLoad.load()) result = std::move(shared_->result);
        shared_->result.reset();
    }
    if (!result) return;
    shows_ = result->shows;
    failure_ = result->failure;
    picture_ = std::move(result->picture);
    pictureAddress_ = std::move(result->pictureAddress);
    notify();
}

void BrowserControl::notify() {
    if (changed_) changed_();
}

// ---- The page's picture ---------------------------------------------------------------------

std::string resolveWebAddress(std::string_view base, std::string_view reference) {
    reference = trimmed(reference);
    if (const std::size_t hash = reference.find('#'); hash != std::string_view::npos)
        reference = reference.substr(0, hash);
    // A reference that is blank or only a fragment points at no picture.
    if (reference.empty()) return {};
    const std::string scheme = schemeOf(reference);
    std::string joined;
    if (!scheme.empty()) {
        joined = std::string(reference);
    } else {
        const std::string baseScheme = schemeOf(base);
        if (!isWebScheme(baseScheme)) return {};
        // The 3 is the length of "://", so the host of an "http" address starts at 7 and that of
        // an "https" address at 8.
        const std::size_t hostStart = baseScheme.size() + 3;
        if (base.size() < hostStart || base.substr(baseScheme.size(), 3) != "://") return {};
        std::size_t hostEnd = base.find_first_of("/?#", hostStart);
        if (hostEnd == std::string_view::npos) hostEnd = base.size();
        const std::string_view origin = base.substr(0, hostEnd);
        std::string_view basePath = base.substr(hostEnd);
        // The base's query and fragment play no part in resolving, and a "/" inside them must not
        // be taken for a directory.
        basePath = basePath.substr(0, basePath.find_first_of("?#"));
        if (basePath.empty()) basePath = "/";
        if (reference.starts_with("//")) {
            joined = baseScheme + ":" + std::string(reference);
        } else if (reference.starts_with("/")) {
            joined = std::string(origin) + std::string(reference);
        } else if (reference.starts_with("?")) {
            joined = std::string(origin) + std::string(basePath) + std::string(reference);
        } else {
            joined = std::string(origin) + std::string(basePath.substr(0, basePath.rfind('/') + 1)) +
                     std::string(reference);
        }
    }
    const std::string finalScheme = schemeOf(joined);
    if (!isWebScheme(finalScheme)) return {};
    const std::size_t hostStart = finalScheme.size() + 3;
    // Refuses a reference that has a web scheme but no "://" or nothing after it, such as
    // "http:pic.png". The size test also keeps the compare within the text.
    if (joined.size() <= hostStart || joined.compare(finalScheme.size(), 3, "://") != 0) return {};
    const std::size_t pathStart = joined.find_first_of("/?", hostStart);
    if (pathStart == hostStart) return {};  // no host
    if (pathStart == std::string::npos) return joined + "/";
    const std::size_t queryStart = joined.find('?', pathStart);
    const std::string path = joined.substr(pathStart, queryStart == std::string::npos ? std::string::npos
                                                                                        : queryStart - pathStart);
    const std::string query = queryStart == std::string::npos ? std::string() : joined.substr(queryStart);
    return joined.substr(0, pathStart) + withoutDotSegments(path) + query;
}

std::optional<std::string> firstPictureAddress(std::string_view page, std::string_view pageAddress) {
    for (std::size_t at = page.find('<'); at != std::string_view::npos; at = page.find('<', at)) {
        // Stepping past the "<" makes each round move forward, also when the tag turns out not to
        // be an image.
        ++at;
        const std::size_t past = skipOpaque(page, at);
        if (past != at) {
            at = past;
            continue;
        }
        if (!startsWithNoCase(page.substr(at), "img") || at + 3 >= page.size()) continue;
        const char after = page[at + 3];
        // Rules out longer tag names such as "image", while "<img/" and "<img>" still count.
        if (!isBlank(after) && after != '/' && after != '>') continue;
        at += 3;
        const std::optional<std::string> source = imgSource(page, at);
        if (!source) continue;
        std::string resolved = resolveWebAddress(pageAddress, *source);
        // An image whose source does not resolve to a web address, such as a "data:" one, is
        // passed over and the search goes on with the next tag.
        if (!resolved.empty()) return resolved;
    }
    return std::nullopt;
}

}  // namespace platform
