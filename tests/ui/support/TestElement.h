// The test element kind: the smallest complete element. Its procedure records every code
// that reaches it, its paint records each mode, and its present counts. A test may answer
// codes itself (`answer`), as a class's own message procedure would.
#pragma once

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include "platform/types.h"
#include "platform/win/Callables.h"
#include "ui/core/ElementBase.h"

namespace sonivex::testing {

struct Received {
    platform::Hwnd window;
    platform::UINT code = 0;
    platform::WPARAM wParam = 0;
    platform::LPARAM lParam = 0;
};

class TestElement final : public ElementBase {
public:
    TestElement() {
        initComponentBase();
        initElementBase();
    }

    // A child of `parent` (0: on the host) at a parent-relative rectangle.
    int create(platform::Hwnd host, int parent, platform::Rect r, int classCode = CLASS_LABEL, int visible = 1) {
        ElementCreateArgs args;
        args.host = host;
        args.parentIndex = parent;
        args.left = r.left;
        args.top = r.top;
        args.width = r.width();
        args.height = r.height();
        args.visible = visible;
        return ElementBase::create(args, classCode, 1);
    }

    std::intptr_t paint(int mode) override {
        paints.push_back(mode);
        if (mode == 9) present();
        return 0;
    }
    void present() override { ++presents; }

    int countOf(platform::UINT code) const {
        return static_cast<int>(std::count_if(received.begin(), received.end(),
                                              [code](const Received& r) { return r.code == code; }));
    }
    void clearLog() {
        received.clear();
        paints.clear();
        presents = 0;
    }
    void addAnimation(std::intptr_t key) { animations_.push_back({key, 0, 0, {}}); }
    const std::vector<AnimationEntry>& animations() const { return animations_; }

    std::vector<Received> received;
    std::vector<int> paints;
    int presents = 0;
    std::function<std::optional<platform::LRESULT>(const Received&)> answer;

protected:
    std::optional<platform::LRESULT> onMessage(platform::Hwnd hwnd, platform::UINT code, platform::WPARAM wParam,
                                               platform::LPARAM lParam) override {
        received.push_back({hwnd, code, wParam, lParam});
        return answer ? answer(received.back()) : std::nullopt;
    }
};

// A handler routine that records each call's arguments and answers `result`.
class RecordingRoutine {
public:
    explicit RecordingRoutine(std::intptr_t result = 0, int argCount = 5)
        : handle(platform::RegisterCallable(
              [this](const std::intptr_t* args, int count) {
                  calls.emplace_back(args, args + count);
                  return this->result;
              },
              argCount)),
          result(result) {}
    ~RecordingRoutine() { platform::ReleaseCallable(handle); }
    RecordingRoutine(const RecordingRoutine&) = delete;
    RecordingRoutine& operator=(const RecordingRoutine&) = delete;

    std::intptr_t handle;
    std::intptr_t result;
    std::vector<std::vector<std::intptr_t>> calls;
};

}  // namespace sonivex::testing
