// The colour dialog answered by the test: the next answer of the list (none left: the
// dialog is cancelled), with the dialogs counted. Handed to setDialogProvider.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "platform/shell/dialogs.h"

namespace sonivex::testing {

class ColourAnswers : public platform::DialogProvider {
public:
    std::vector<std::optional<platform::ColorRef>> answers;
    int shown = 0;
    std::optional<platform::ColorRef> chooseColour(const platform::ColourRequest&) override {
        const std::size_t k = static_cast<std::size_t>(shown++);
        return k < answers.size() ? answers[k] : std::nullopt;
    }
};

}  // namespace sonivex::testing
