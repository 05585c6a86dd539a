// For tests of handlers that show message boxes or wait while messages flow: every box
// shown is read and answered from inside its own loop by a timer, and a body can be run
// from whatever loop pumps a moment from now. Made after the scene's windows, gone before.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/win/win.h"
#include "ui/containers/MessageDialog.h"
#include "ui/containers/routines.h"

namespace sonivex::testing {

class DialogAnswers {
public:
    DialogAnswers() {
        answerer_ = platform::SetTimer(platform::Hwnd(), 0, 5,
                                       routines_.make([this](const std::intptr_t*) { answerShownBoxes(); }));
    }
    ~DialogAnswers() { platform::KillTimer(platform::Hwnd(), answerer_); }
    DialogAnswers(const DialogAnswers&) = delete;
    DialogAnswers& operator=(const DialogAnswers&) = delete;

    // The text of every box shown, in order.
    std::vector<std::string> messages;
    // The buttons to press, box by box; button 1 once they run out.
    std::deque<int> answers;

    // Runs `body` once, from whatever loop is pumping a moment from now.
    void soon(std::function<void()> body) {
        auto timer = std::make_shared<std::intptr_t>(0);
        *timer = platform::SetTimer(platform::Hwnd(), 0, 1, routines_.make([body, timer](const std::intptr_t*) {
            platform::KillTimer(platform::Hwnd(), *timer);
            body();
        }));
    }

private:
    void answerShownBoxes() {
        for (const auto& dialog : messageDialogs()) {
            if (!dialog->window() || answered_.contains(dialog->window().raw())) continue;
            answered_.insert(dialog->window().raw());
            messages.push_back(dialog->label().caption());
            int button = 1;
            if (!answers.empty()) button = answers.front(), answers.pop_front();
            dialog->pressButton(button);
        }
    }

    Routines routines_;
    std::intptr_t answerer_ = 0;
    std::set<std::intptr_t> answered_;
};

}  // namespace sonivex::testing
