// Text boxes for the model tests: a box that is on no host, laid out with a fixed face
// and size and a chosen element size, so that every width follows the fixed rule (the
// full size for a character of U+0100 and above, half of it below).
#pragma once

#include <memory>
#include <string>

#include "ui/controls/TextBoxElement.h"

namespace sonivex::testing {

struct BoxShape {
    int multiLine = 1;
    int fontSize = 12;
    int width = 100;  // the text area is width - 7 wide (padding 3 on each side, 1 inset)
    int height = 80;
    int mode = TEXT_MODE_NORMAL;
};

inline std::unique_ptr<TextBoxElement> makeBox(BoxShape shape, const std::string& text = {}) {
    auto box = std::make_unique<TextBoxElement>();
    box->setMultiLineField(shape.multiLine);
    box->setLayoutFont("宋体", shape.fontSize);
    box->setLayoutSize(shape.width, shape.height);
    box->setPadding(3, 0);
    box->setSpacing(1, 0);
    box->setInputModeField(shape.mode);
    box->installEmptyText();
    if (!text.empty()) box->insertText(text);
    return box;
}

// The text of each display line of paragraph p, as GBK.
inline std::vector<std::string> lineTexts(const TextBoxElement& box, int p) {
    std::vector<std::string> out;
    const TextParagraph* paragraph = box.paragraph(p);
    for (const TextLine& line : paragraph->lines)
        out.push_back(line.firstChar < 1 ? std::string()
                                         : TextBoxElement::fromWide(paragraph->text.slice(
                                               static_cast<std::size_t>(line.firstChar - 1),
                                               static_cast<std::size_t>(line.charCount))));
    return out;
}

}  // namespace sonivex::testing
