// The library's text entry element. It never asks the system to lay text out: it keeps
// the text as paragraphs of UTF-16 code units, one measured advance width per unit,
// breaks each paragraph into display lines itself (by width alone, never at word
// boundaries), stacks lines and paragraphs vertically, and derives every rectangle,
// caret position, hit test and selection shape from those stored numbers. Painting and
// hit tests therefore never measure text; only insertion and a font-size change do.
//
// Text crosses the element's interface as GBK and goes in and out through the same code
// page (a round trip never changes a character). Places in the text are (paragraph,
// line, column): 1-based paragraph and display line, 0-based column in characters of
// that line; editing counts a 0-based character index within a paragraph.
//
// The operations are split by concern over the textbox_*.cpp files: model (life, copy,
// caption, filters), layout (measuring, wrapping, positions, geometry), insert, caret
// (places, steps, selection, scrolling into view), edit (deleting, whole-text
// operations), retrieve (text in cuts, caret by index, selection words, finding),
// clipboard, input (keys and characters), messages (mouse, focus, wheel, input method,
// the library's codes, the two timers), properties (modes, colours, margins, companion,
// scroll pass-through) and paint.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/types.h"
#include "ui/controls/GapBuffer.h"
#include "ui/controls/ScrollBar.h"
#include "ui/controls/SpinButton.h"
#include "ui/controls/TextBoxEdges.h"
#include "ui/core/ElementBase.h"
#include "ui/core/Events.h"
#include "ui/draw/PictureBuffer.h"

namespace sonivex {

class Canvas;


// Input modes.
inline constexpr int TEXT_MODE_NORMAL = 0;
inline constexpr int TEXT_MODE_READ_ONLY = 1;
inline constexpr int TEXT_MODE_PASSWORD = 2;
inline constexpr int TEXT_MODE_NUMERIC = 3;
inline constexpr int TEXT_MODE_LETTERS = 4;

// Modifier word of the key routines.
inline constexpr int KEY_MOD_CTRL = 1;
inline constexpr int KEY_MOD_SHIFT = 2;
inline constexpr int KEY_MOD_ALT = 4;

// Library codes the box answers besides the Windows messages. The text codes share
// their numbers with the caption codes every element knows.
inline constexpr platform::UINT EVT_SET_TEXT = EVT_SET_CAPTION;
inline constexpr platform::UINT EVT_GET_TEXT = EVT_GET_CAPTION;
inline constexpr platform::UINT EVT_COPY = 97565;
inline constexpr platform::UINT EVT_CUT = 97566;
inline constexpr platform::UINT EVT_PASTE = 97567;
inline constexpr platform::UINT EVT_SELECT_ALL = 97568;
inline constexpr platform::UINT EVT_DELETE_SELECTION = 97569;

// The characters of a GBK text, a single-byte and a double-byte character counting 1
// each; with a limit given, a count below it gives the limit.
int countChars(const std::string& text, std::optional<int> limit = {});
// The number of CR LF line breaks in a text, and the piece after the last one.
int lineBreakCount(const std::string& text);
std::string lastLine(const std::string& text);
// The last n characters of a GBK text (whole characters, never half of one).
std::string rightChars(const std::string& text, int n);
// The first n characters of a GBK text.
std::string leftChars(const std::string& text, int n);

inline constexpr int TEXT_CARET_BLINK_MS = 500;
inline constexpr int TEXT_TYPING_FLUSH_MS = 20;

// The face measured character by character; every other face follows the fixed rule of
// the full font size for a code unit of 0x100 or above and half of it below.
inline constexpr const char* kMeasuredFace = "微软雅黑";

struct TextLine {
    int top = 0;
    int height = 0;
    int firstChar = 0;  // 1-based; 0 on the single line of an empty paragraph
    int lastChar = 0;
    int charCount = 0;
    int width = 0;  // the running sum of its characters' widths, truncated as it goes
};

struct TextParagraph {
    int top = 0;
    int height = 0;
    // The three run along the text together; each keeps a gap at its last edit, so that
    // typing in a long paragraph does not move the paragraph's tail.
    GapBuffer<char16_t, std::u16string> text;  // without line break
    GapBuffer<float> charWidths;                // one per code unit
    // One per code unit: the running width of its display line through it, truncated as
    // it goes, as the wrap summed it. Every x within a line is read from here.
    TextEdges edges;
    int lineCount = 0;
    std::vector<TextLine> lines;    // lineCount records
    int charCount() const { return static_cast<int>(charWidths.size()); }
};

// A place in the text.
struct TextPlace {
    int para = 0;
    int line = 0;
    int column = 0;
    friend constexpr bool operator==(TextPlace, TextPlace) = default;
};

// Selection words: start column is the 1-based first selected character of its line
// (0 = from the line start), end column the 1-based last selected character.
struct TextSelection {
    int startPara = 0, startLine = 0, startColumn = 0;
    int endPara = 0, endLine = 0, endColumn = 0;
    bool exists() const { return startPara >= 1 && endPara >= 1; }
    friend constexpr bool operator==(const TextSelection&, const TextSelection&) = default;
};

// The arguments of create; every one is optional. Colours are COLORREF.
struct TextBoxCreateArgs {
    int parentIndex = 0;
    int left = 0, top = 0;
    std::optional<int> width{}, height{};  // 100 x 80
    std::string text{};
    std::optional<std::int32_t> backColour{}, backAlpha{};  // 0xFFFFFF, 200
    std::optional<int> borderShown{};                     // 1
    std::int32_t borderColour = 0;
    const StateSkin* skin = nullptr;
    std::optional<int> inputMode{};
    std::optional<std::int32_t> selectionColour{}, selectionAlpha{};  // 0xB26600, 255
    int multiLine = 0;
    std::optional<int> spacing{};
    std::optional<int> alignment{};
    std::optional<int> scrollBarEnabled{};
    std::int32_t scrollBarColour = 0;
    std::optional<int> scrollBarStyle{};  // 1
    std::optional<int> scrollBarWidth{};  // 12
    std::optional<int> scrollBarArrows{};
    std::int32_t caretColour = 0, caretAlpha = 0;
    std::string passwordChar{};
    int maxLength = 0;
    int paddingLeft = 0, paddingTop = 0;
    std::optional<std::int32_t> disabledTextColour{}, disabledTextAlpha{};  // 0x808080, 254
};

// One rectangle of the selection region, in element coordinates.
using SelectionRects = std::vector<platform::RectF>;

class TextBoxElement final : public ElementBase {
public:
    TextBoxElement();
    ~TextBoxElement() override;
    // A deep copy (textbox_model.cpp): the common element members, paragraphs, texts, the
    // scroll state and the two children are the copy's own (each child a full copy of the
    // original's); handlers are copied as values; the painting DCs and timers are left to
    // the copy's own element, which it becomes once created.
    std::unique_ptr<TextBoxElement> copy() const;
    // The same copy into an object that exists and was never created.
    void copyFrom(const TextBoxElement& other);

    // ---- Life (textbox_model.cpp) -------------------------------------------------------
    void resetState();
    // Installs one empty paragraph and the caret at (1, 1, 0), then lays out.
    void installEmptyText();
    std::string caption(std::optional<std::string> text = {}, std::optional<int> redraw = {}) override;
    // The whole text, GBK, paragraphs joined by CR LF; a password box gives its real text.
    std::string text() const;
    // The GBK text as UTF-16 code units; the same code page the way out uses.
    static std::u16string toWide(const std::string& text);
    static std::string fromWide(const std::u16string& text);

    // ---- Creation (textbox_create.cpp) --------------------------------------------------
    int create(platform::Hwnd host, const TextBoxCreateArgs& args);

    // Sets the element's font (a face that is not installed falls back as the element's
    // own setter does); a new size measures every character again; then relayout.
    void setFont(const FontArgs& args);

    // ---- Measuring and layout (textbox_layout.cpp) --------------------------------------
    float measureString(const std::u16string& text);
    int measureChars(int p, std::optional<int> from = {}, std::optional<int> to = {});
    void wrapParagraphs(std::optional<int> p = {});
    // Wraps paragraph p again after `at` characters were kept and `delta` characters
    // inserted (above 0) or removed (below 0) after them: the lines before the edit keep
    // their breaks, and once a new line starts where an old one did, the old lines after
    // it are kept, moved by delta. One keystroke in a long paragraph wraps a line or two.
    void rewrapAfterEdit(int p, int at, int delta);
    // With `through` given, the paragraphs after it were not wrapped again since they were
    // placed: placing stops at the first of them that stays where it was.
    int positionParagraphs(std::optional<int> from = {}, std::optional<int> through = {});
    platform::Rect lineRect(int p, int l) const;
    int lineCharPositions(int p, int l, std::vector<platform::PointF>& points) const;
    // The positions of the characters of a display line that reach into [left, right];
    // the result is the column of the first of them.
    int charPositionsWithin(int p, int l, float left, float right, std::vector<platform::PointF>& points) const;
    void updateVisibleRange(int backward);
    int columnX(int p, int l, int k, int trailing, int* charWidth = nullptr) const;
    float selectionStartFraction(int p, int l) const;
    float selectionEndFraction(int p, int l) const;
    int hitTest(int x, int y, TextPlace& out) const;
    int placeCaret(int p, int l, int k);
    int buildSelectionRegion(SelectionRects& rects) const;
    void updateLayout();
    int relayout();

    // ---- Inserting (textbox_insert.cpp) -------------------------------------------------
    int insertText(const std::string& text, std::optional<int> p = {}, std::optional<int> index = {});
    void insertParagraph(const std::u16string& text, std::optional<int> k = {});
    void insertIntoParagraph(int p, int i, const std::u16string& text);
    int appendText(const std::string& text, std::optional<int> q = {});
    void insertPasswordChars(int i, const std::u16string& text);
    void deletePasswordChars(int a, int b);

    // ---- Caret places, selection, scrolling (textbox_caret.cpp) -------------------------
    int charIndexAt(int p, int l, int c) const;
    int lineColumnOf(int p, int i, int& line, int& column) const;
    int lineCount(int p) const;
    int caretLeft(int wrap = 0);
    int caretRight(std::optional<int> count = {});
    int caretUp();
    int caretDown();
    void selectFromCaret(int p, int l, int c);
    void selectFromAnchor(int p, int l, int c);
    void deleteSelection(int repaint);
    int clearSelection();
    int scrollIntoView(int p, int l, int c);
    int setScrollLeft(int position);
    void onScroll(int position);
    // Moves the text to a scroll bar position: the text's top, the visible lines, the
    // caret; 1 when it moved down.
    int followBar(int position);
    // The spin button's step: a numeric box steps its value within its range (the first
    // half, -1, counts up) and shows it; the spin handler hears every step.
    void onSpin(int step);
    // Turns the numeric mode on (1) or off with its range and value: on, the spin button
    // takes its place at the right of the text and shows; off, it hides.
    void setSpinRange(int enabled, int minimum, int maximum, int value);
    int spinValue() const { return spinValue_; }
    void setSpinHandler(Routine r) { spinHandler_ = r; }

    // ---- Editing (textbox_edit.cpp) -----------------------------------------------------
    void deleteChars(int p, int from, int to, int relayout = 1, std::optional<int> inclusive = {});
    void deleteParagraphs(int first, std::optional<int> last = {}, int relayout = 1, int join = 0);
    void deleteRange(int a, int b, int c, int d, int e, int f);
    void clearText();
    int selectAll();
    int charCount(std::optional<int> p = {}) const;
    int paragraphCount() const { return static_cast<int>(paragraphs_.size()); }
    // Replaces a paragraph's text and measures and wraps it again.
    int setParagraphText(int p, const std::string& text);
    std::string selectedText() const;
    // The whole text again through the caption (redraw unless given as 0); a copy of it.
    std::string text(const std::string& value, std::optional<int> redraw = {}) { return caption(value, redraw); }
    void noOperation(std::intptr_t) {}

    // ---- Retrieval, caret by index, selection words, finding (textbox_retrieve.cpp) -------
    // Paragraphs 1..n (upTo set) or n..last (clear), joined by CR LF; "" when none.
    std::string paragraphsText(int n, int upTo) const;
    // 1 with the caret's paragraph and character index; 0 when there is no caret.
    int caretIndex(int& p, int& i) const;
    // The caret at a character index of a paragraph (the index held to its count); 0 when
    // the paragraph is out of range. With the focus the caret shows and blinks.
    int setCaretIndex(int p, int i);
    // As setCaretIndex, but the caret keeps the given display line.
    int setCaret(int p, int l, int i);
    int isInSelection(int p, int i) const;
    void pressKey(int key) { onKeyDown(key); }
    // A paragraph's text; "-1" when out of range.
    std::string paragraphText(int p) const;
    // One display line's text; line 0 gives the whole paragraph; "" out of range.
    std::string lineText(int p, int l) const;
    int paragraphLineCount(int p) const;        // -1 out of range
    int lineCharCount(int p, int l) const;      // 0xFFFF out of range
    int paragraphCount2() const { return paragraphCount(); }
    // Stores the six selection words as given; refused on a disabled or empty box.
    void setSelection(int a, int b, int c, int d, int e, int f);
    int hasText() const;
    // The text between two places, cut as the selection is; "" for a bad range.
    std::string textBetween(int a, int b, int c, int d, int e, int f) const;
    // Finds the needle in the text (the box's own when none is given), on whole
    // characters, ASCII letters folded when ignoreCase is set, at the known 1-based byte
    // position when one above 0 is given; selects it and stores its six place words.
    // 1 found and selected; 0 otherwise (the selection then stays as it was).
    int find(std::optional<std::string> text, const std::string& needle, int ignoreCase = 0,
             std::optional<int> found = {}, TextSelection* range = nullptr);
    int find(const std::string& needle) { return find({}, needle); }
    // Places the caret and starts its blink when there is one; 0 otherwise.
    int showCaret();

    // ---- Clipboard (textbox_clipboard.cpp) ----------------------------------------------
    void copyToClipboard();
    // Cut and paste change nothing in a read-only box; a paste is held to maxLength.
    void cut();
    void paste();

    // ---- Keys and characters (textbox_input.cpp) ----------------------------------------
    void onKeyDown(int key);
    int onChar(int code, std::intptr_t lParam);
    // The same with the modifier word given (Ctrl 1 | Shift 2 | Alt 4).
    void onKeyDownWith(int key, int modifiers);
    int onCharWith(int code, std::intptr_t lParam, int modifiers);
    // Inserts the queued characters in one insertion (the typing timer's flush).
    void flushPendingText();
    static std::string filterDoubleByte(const std::string& text, int keep);
    static std::string filterLowercase(const std::string& text, int keep);
    static std::string filterDigits(const std::string& text, int keep);

    // ---- Painting and caret (textbox_paint.cpp) -----------------------------------------
    std::intptr_t paint(int mode) override;
    void paintBox(int mode);
    void paintParagraph(Canvas& canvas, int p, const FontSpec& font);
    // Sets the icon at the left of the text (image bytes; empty removes it); 1 loaded.
    int setPicture(const std::string& imageBytes);
    const PictureBuffer& picture() const { return picture_; }
    // The next paint renders into a bitmap and keeps its PNG bytes instead of presenting.
    void requestSnapshot() { cachedBitmap_ = std::string(1, '\x01'); }
    const std::string& cachedBitmapBytes() const { return cachedBitmap_; }
    // One display line's characters, those within the text area.
    void paintLine(Canvas& canvas, int p, int l, const FontSpec& font);
    // The characters of a line a paint draws and where they go: those inside the text area.
    struct LineRun {
        int para = 0, line = 0;
        std::u16string text;
        std::vector<platform::PointF> points;
        friend bool operator==(const LineRun&, const LineRun&) = default;
    };
    // False where a paint draws nothing of the line.
    bool lineRun(int p, int l, LineRun& run) const;
    void drawLineRun(Canvas& canvas, LineRun& run, const FontSpec& font);
    void drawCaret();
    void startCaretBlink();
    void stopCaretBlink();

    // ---- Messages and timers (textbox_messages.cpp) ---------------------------------------
    // The caret blink and the typing queue's flush; a tick without the focus stops the
    // blink.
    std::intptr_t onTimer(platform::Hwnd hwnd, platform::UINT msg, std::intptr_t id, platform::DWORD time) override;
    int mouseSelecting() const { return mouseSelecting_; }
    int hovered() const { return hovered_; }
    int typingBusy() const { return typingBusy_; }

    // ---- Properties the other operations read ------------------------------------------
    const std::vector<TextParagraph>& paragraphs() const { return paragraphs_; }
    const TextParagraph* paragraph(int p) const;
    const TextLine* line(int p, int l) const;
    TextPlace caret() const { return {caretPara_, caretLine_, caretColumn_}; }
    void setCaretPlace(TextPlace place);
    const TextSelection& selection() const { return selection_; }
    void setSelectionWords(const TextSelection& s) { selection_ = s; }
    TextPlace anchor() const { return {anchorPara_, anchorLine_, anchorColumn_}; }
    platform::Rect textRect() const { return textRect_; }
    platform::PointF caretPoint() const { return caretPoint_; }
    int caretHeight() const { return caretHeight_; }
    int caretShown() const { return caretShown_; }
    int scrollTop() const { return scrollTop_; }
    int scrollLeft() const { return scrollLeft_; }
    int contentWidth() const { return contentWidth_; }
    TextPlace firstVisible() const { return {firstVisiblePara_, firstVisibleLine_, 0}; }
    TextPlace lastVisible() const { return {lastVisiblePara_, lastVisibleLine_, 0}; }
    // The embedded children: the vertical scroll bar and the spin button of the numeric
    // mode. Every box holds both; they are elements once the box is created.
    VScrollBarElement& scrollBar() { return *scrollBar_; }
    SpinButtonElement& spinButton() { return *spinButton_; }
    int isMultiLine() const { return multiLine_; }
    const std::u16string& passwordText() const { return passwordText_; }
    const std::string& pendingText() const { return pendingText_; }
    const std::string& lastInsertedText() const { return lastInsertedText_; }
    float lineHeight() const { return lineHeight_; }
    int lineSpacing() const { return lineSpacing_; }
    int paragraphSpacing() const { return paragraphSpacing_; }
    int borderWidth() const { return borderWidth_; }
    std::int32_t borderColor() const { return borderColor_; }
    int alignment() const { return alignment_; }
    std::intptr_t caretTimerId() const { return caretTimerId_; }
    std::intptr_t typingTimerId() const { return typingTimerId_; }
    platform::Hdc cleanDc() const { return cleanDc_; }
    const std::u16string& passwordChar() const { return passwordChar_; }

    // Setters the application and the tests use.
    void setTextChangedHandler(Routine r) { textChangedHandler_ = r; }
    void setSelectionChangedHandler(Routine r) { selectionChangedHandler_ = r; }
    void setCharFilterHandler(Routine r) { charFilterHandler_ = r; }
    void setScrollHandler(Routine r) { scrollHandler_ = r; }
    void setWheelHandler(Routine r) { wheelHandler_ = r; }
    void setShortcutsDisabled(int v) { shortcutsDisabled_ = v; }
    void setMaxLength(int n) { maxLength_ = n; }
    void setInputModeField(int mode) { inputMode_ = mode; }
    void setMultiLineField(int v) { multiLine_ = v; }
    void setAlignment(int a) { alignment_ = a; }
    void setSpacing(int line, int paragraph) {
        lineSpacing_ = static_cast<std::uint8_t>(line);
        paragraphSpacing_ = paragraph;
    }
    void setPadding(int left, int top) {
        paddingLeft_ = left;
        paddingTop_ = top;
    }
    void setBorder(int width, std::int32_t colour) {
        borderWidth_ = width;
        borderColor_ = colour;
    }
    void setScrollBarEnabled(int v) { scrollBarEnabled_ = v; }
    void setPasswordChar(const std::string& c) { passwordChar_ = toWide(c); }
    // The font the box measures and paints with: the element's effective font, or the
    // face and size set here before the box is on a host.
    void setLayoutFont(const std::string& face, int size);
    FontSpec effectiveFont();
    // The element size the layout uses before the box is on a host.
    void setLayoutSize(int width, int height);

    // ---- Properties and scrolling (textbox_properties.cpp) ---------------------------------
    // Each value given is stored; the result is the current value.
    // A mode outside 0..4, or the password mode in a multi-line box, is refused. Switching
    // into or out of the password mode sets the text again, masked or plain.
    int inputMode(std::optional<int> mode = {});
    std::int32_t caretColor(std::optional<std::int32_t> value = {});
    int caretAlpha(std::optional<int> value = {});
    int maxLength(std::optional<int> value = {});
    // A margin of 0 is not stored.
    int paddingLeft(std::optional<int> value = {});
    int paddingTop(std::optional<int> value = {});
    // Line spacing (8 bits) and paragraph spacing; the result is the paragraph spacing.
    int spacing(std::optional<int> line = {}, std::optional<int> paragraph = {});
    void visibleRange(int& firstPara, int& firstLine, int& lastPara, int& lastLine) const;
    void setDisabledTextColor(std::int32_t colour, int alpha) {
        disabledTextColor_ = colour;
        disabledTextAlpha_ = alpha;
    }
    // The selected-text colour and alpha follow the selection's when not given.
    void setSelectionColors(std::optional<std::int32_t> colour, std::optional<int> alpha,
                            std::optional<std::int32_t> textColour = {}, std::optional<int> textAlpha = {},
                            int redraw = 0);
    std::int32_t selectionColor() const { return selectionColor_; }
    std::int32_t selectedTextColor() const { return selectedTextColor_; }
    int selectedTextAlpha() const { return selectedTextAlpha_; }
    // The numeric spin mode with its range (0..100 when not given); refused in a
    // multi-line box. The result is whether it is on.
    int setSpinMode(std::optional<int> on, std::optional<int> minimum = {}, std::optional<int> maximum = {});
    // Another element of the host shown at the right end of the box; 1 attached, 0
    // refused (no host, an index outside the host's elements, one attached already).
    // Without a top it is centred vertically on the text area.
    int attachCompanion(int index, std::optional<int> top = {});
    void placeCompanion();
    int companionIndex() const { return companionIndex_; }
    // An empty stored character becomes "*" first; an empty argument changes nothing.
    std::string passwordChar(const std::string& text);
    int wheelDown();
    int wheelUp();
    // Moves the bar and the text with it. A suppress value given skips the application's
    // scroll handler for the next scroll the bar reports; the text still follows it.
    int scrollPosition(std::optional<int> value = {}, int suppress = 0);
    int getScrollInfo(int& maximum, int& position, int& lineStep, int& pageStep, int& wheelStep);
    int setScrollInfo(std::optional<int> maximum, std::optional<int> position = {}, std::optional<int> lineStep = {},
                      std::optional<int> pageStep = {}, std::optional<int> wheelStep = {});

protected:
    std::optional<platform::LRESULT> onMessage(platform::Hwnd, platform::UINT, platform::WPARAM,
                                               platform::LPARAM) override;
    // 1: the scroll bar's value-changed handler (onScroll); 2: the spin button's step
    // handler (onSpin). Both take [host, index, value].
    ThunkMethod ownMethod(int n) override;

private:
    // copyFrom's layout, caret, selection and spin state (textbox_model.cpp).
    void copyLayoutAndCaretFrom(const TextBoxElement& other);
    // The class's initialiser, after the common ones: the text state reset.
    void initTextBoxElement();
    // Creates the scroll bar and the spin button as the box's hidden children.
    void createChildren(const TextBoxCreateArgs& a, int width, int height);
    // The scroll bar along the right edge, inside the border.
    void placeScrollBar();
    // The spin button at the right of the text rectangle, shown.
    void placeSpinButton();
    TextParagraph* para(int p);
    TextLine* lineAt(int p, int l);
    int lineWidth(const TextParagraph& paragraph, const TextLine& line) const;
    // The display line of a paragraph that starts at character `start` (1-based) and
    // takes as many characters as the text area holds, at least one.
    TextLine breakLine(TextParagraph& paragraph, int start) const;
    // The running width of a display line through its column c (0 before the first).
    static int edgeAt(const TextParagraph& paragraph, const TextLine& line, int c);
    // Sets a paragraph's line records from its new lines (the tops of the old ones kept
    // by index until positionParagraphs places them) and its height.
    void installLines(TextParagraph& paragraph, std::vector<TextLine> lines);
    void raiseTextChanged();
    void raiseSelectionChanged();
    void repaint();
    bool isDisabled();
    int elementWidth();
    int elementHeight();
    // Where the text stood before an edit at the caret, to tell what the edit moved.
    struct LineEdit {
        int paragraphs = 0, para = 0, line = 0, lineCount = 0;
        int scrollTop = 0, scrollLeft = 0, firstPara = 0, firstLine = 0;
        bool selection = false;
    };
    // Caret-move and deletion tails of the key routine.
    void caretMoveTail(int modifiers);
    void deletionTail(const LineEdit& before);
    void backspace();
    void forwardDelete();
    // The text as the input mode admits it (the numeric and letter modes keep their
    // characters only).
    std::string filteredForMode(const std::string& text) const;
    // The line breaks of a text as an insertion makes them: CR LF for every break (a lone
    // CR or LF too) in a multi-line box, none in a single-line box.
    std::u16string breaksAsInserted(const std::u16string& wide) const;
    // insertText's splitting of the UTF-16 text into paragraph parts.
    std::vector<std::u16string> splitParts(const std::u16string& wide) const;
    void stepLine(int& p, int& l, bool forward) const;
    // Holds the caret and the keyboard anchor to places that exist, and drops a selection
    // that names a place gone, after the text changed under them.
    void fitPlacesToText();
    // setScrollLeft without its paint.
    void storeScrollLeft(int position);
    void storeSelection(TextPlace place, TextPlace other);
    void normaliseSelectionStart();
    // The first and last place of the selection part that is visible.
    bool visibleSelectionPart(TextPlace& from, TextPlace& to) const;
    bool paintFrame(Canvas& canvas, platform::GpPath* path, int width, int height);
    void clipToText(Canvas& canvas, platform::GpPath* path, bool skinned);
    void paintSelection(Canvas& canvas);
    void paintPicture();
    platform::GpFont* lineFont(const FontSpec& font);
    void releaseLineFont();
    LineEdit beginLineEdit() const;
    // After an edit at the caret that moved nothing but characters of the caret's
    // paragraph (the same lines, no scroll, no selection), paints only those lines on the
    // caret-free image, which the caret's drawing then presents; the whole box otherwise.
    void repaintAfterLineEdit(const LineEdit& before);
    // Paints the lines of paragraph p from line `from` to `last` (or the last visible one) again on
    // the caret-free image, as a full paint leaves them: the band of rows their ink may
    // cover, old and new, with every line whose ink may reach it. False, with nothing done,
    // where only a full paint can (a skin, a frame, a hook, a glow, a selection, a disabled
    // box, a picture, a face whose ink has no known bounds).
    bool repaintLines(int p, int from, int last);
    // The rows and columns of the box that repainting edited lines covers, with how far a
    // glyph inks above and below its baseline.
    struct LineBand {
        platform::Rect rect;
        int para = 0, from = 0, to = 0;  // the edited lines, visible ones only
        int inkAbove = 0, inkBelow = 0;
        // The rows the glyphs of a line (its rectangle) may ink.
        int inkTop(const platform::Rect& line) const { return line.bottom - 1 - inkAbove; }
        int inkBottom(const platform::Rect& line) const { return line.bottom + inkBelow; }
    };
    // The band covers every pixel the ink of lines `from`..`last` of paragraph p may reach,
    // before the edit and after it; an empty one when none of them shows. False where only
    // a whole paint can repaint them (see repaintLines).
    bool lineBand(int p, int from, int last, const FontSpec& font, LineBand& band);
    // Whether a whole paint draws the line: the visible ones only.
    bool paintsLine(int p, int l) const;
    // The lines above the band's edited ones whose ink may reach the band, in the order a
    // whole paint draws them.
    std::vector<LineRun> linesAbove(const LineBand& band) const;
    // A canvas on the scratch picture drawing as a whole paint draws text: its hint,
    // smoothing and text clip.
    bool beginBandCanvas(Canvas& canvas, platform::Hdc scratch);
    // Leaves on the scratch picture, over the band, what a whole paint has there before the
    // edited lines: the frame and the lines above. Kept in under_ from the last keystroke
    // whose band, text clip, font and lines above were the same (typing into a line draws
    // the lines above it once); otherwise every pixel of the band is the frame's again, so
    // that nothing of the last keystroke's lines is left under this one's (on a background
    // that is not opaque a line would blend with them), and the lines above go on it.
    bool paintUnderLines(const LineBand& band, platform::Hdc frame, platform::Hdc scratch, std::vector<LineRun> above,
                         const FontSpec& font);
    // Draws the edited lines whole and the lines below them whose ink may reach the band,
    // over what paintUnderLines left.
    bool paintBandLines(const LineBand& band, platform::Hdc scratch, const FontSpec& font);
    // The picture repaintLines paints on, of the box's size: kept between keystrokes, made
    // again when the size changed.
    platform::Hdc scratchPicture(int width, int height);
    // The box's background and border alone, as a whole paint draws them first: painted at
    // the first keystroke after a whole paint (or a new size) and kept for the ones after it.
    platform::Hdc framePicture(int width, int height);
    // After a paint: the buffer to draw the caret on and its caret-free copy.
    void keepCleanImage(platform::Hdc drawnOn);
    // Message handling (textbox_messages.cpp).
    std::optional<platform::LRESULT> onLibraryCode(platform::UINT code, platform::WPARAM wParam);
    std::optional<platform::LRESULT> onTypedChar(int code, std::intptr_t lParam);
    void onButtonDown(int x, int y);
    void onButtonUp(int x, int y);
    void onMouseMove(int x, int y);
    void onWheel(platform::WPARAM wParam);
    void onImeComposition(platform::Hwnd hwnd, platform::WPARAM wParam, platform::LPARAM lParam);
    // Inserts committed input-method text at the caret, held to maxLength.
    void insertComposed(const std::string& text);
    // Tells the input method where the caret stands, unless its window is placed by force.
    void placeCompositionWindow(platform::Hwnd hwnd);
    void followCaretWithInputMethod();
    // The hit place of a point; a point below the last line hits that line.
    int hitTestClamped(int x, int y, TextPlace& out) const;
    // The characters the box holds and is about to insert (the typing queue).
    int heldChars();
    // Cuts a clipboard or input-method text so that the box stays within maxLength; false
    // when the box is full. Counting is by characters, a line break as the two it becomes,
    // and a cut never keeps half of one.
    bool fitToMaxLength(std::u16string& text);

    std::vector<TextParagraph> paragraphs_;
    int inputMode_ = 0;
    int alignment_ = 0;
    std::unique_ptr<VScrollBarElement> scrollBar_ = std::make_unique<VScrollBarElement>();
    std::unique_ptr<SpinButtonElement> spinButton_ = std::make_unique<SpinButtonElement>();
    int spinPlaced_ = 0;
    int scrollBarEnabled_ = 0;
    int scrollTop_ = 0;
    platform::Hdc paintDc_;
    platform::Hdc cleanDc_;
    platform::Hdc scratchDc_;  // see scratchPicture
    platform::Hdc frameDc_;    // see framePicture
    bool frameKept_ = false;   // whether frameDc_ is the frame as the last whole paint drew it
    // What the last keystroke's band held under its edited lines (the frame and the lines
    // above them, drawn with that font and text clip), until the next whole paint.
    struct BandUnder {
        bool kept = false;
        platform::Rect band, clip;
        FontSpec font;
        std::vector<LineRun> lines;
        std::vector<std::uint32_t> pixels;  // the band's rows
    } under_;
    int frameOffset_ = 0;  // the state frame's width around the image in the buffer
    // The buffer the clean image was last made equal to, and the part of it that differs
    // from the clean image since (the caret drawn there, lines painted anew into the clean
    // image): drawing the caret copies only that part while the buffer stays the same.
    platform::Hdc cleanSource_;
    platform::Rect bufferStale_;
    platform::Rect textRect_;
    std::uint8_t lineSpacing_ = 0;
    int paragraphSpacing_ = 0;
    int firstVisiblePara_ = 0, firstVisibleLine_ = 0, lastVisiblePara_ = 0, lastVisibleLine_ = 0;
    int caretPara_ = 0, caretLine_ = 0, caretColumn_ = 0;
    float lineHeight_ = 0;
    int borderWidth_ = 0;
    std::int32_t borderColor_ = 0;
    int cornerRadius_ = 0;
    int scrollBarWidth_ = 0;
    int scrollBarPlaced_ = 0;
    platform::PointF caretPoint_;
    int caretHeight_ = 0;
    int caretShown_ = 0;
    std::intptr_t caretTimerId_ = 0;
    std::string pendingText_;
    int typingBusy_ = 0;
    std::intptr_t typingTimerId_ = 0;
    TextSelection selection_;
    std::int32_t selectionColor_ = 0xB26600;
    int selectionAlpha_ = 255;
    int mouseSelecting_ = 0;
    int contentWidth_ = 0;
    int scrollLeft_ = 0;
    int anchorPara_ = 0, anchorLine_ = 0, anchorColumn_ = 0;
    int multiLine_ = 0;
    std::u16string passwordText_;
    int hovered_ = 0;
    int spinWidth_ = 0;
    int spinEnabled_ = 0, spinMin_ = 0, spinMax_ = 0, spinValue_ = 0;
    Routine spinHandler_ = 0;
    PictureBuffer picture_;
    std::string pictureBytes_;  // what the picture was loaded from, for copies
    Routine textChangedHandler_ = 0;
    Routine selectionChangedHandler_ = 0;
    Routine charFilterHandler_ = 0;
    Routine scrollHandler_ = 0;
    Routine wheelHandler_ = 0;
    int suppressScrollHandler_ = 0;
    int companionIndex_ = 0, companionY_ = 0, companionPlaced_ = 0;
    platform::Point imeSpot_{-1, -1};  // where the input method was last told the caret is
    std::u16string passwordChar_ = u"*";
    std::int32_t caretColor_ = 0x808080;
    int caretAlpha_ = 254;
    int maxLength_ = 0;
    int paddingLeft_ = 3, paddingTop_ = 0;
    int shortcutsDisabled_ = 0;
    std::int32_t disabledTextColor_ = 0x808080;
    int disabledTextAlpha_ = 254;
    std::string lastInsertedText_;
    std::int32_t selectedTextColor_ = 0xFFFFFF;
    int selectedTextAlpha_ = 254;
    // The lines the last wrap of one paragraph made anew (the others kept their text);
    // paragraph 0 when a wrap made them all.
    int rewrapPara_ = 0, rewrapFirst_ = 0, rewrapLast_ = 0;
    // The font the lines are drawn with, and the face, size and style it was made for.
    platform::GpFont* lineFont_ = nullptr;
    std::string lineFontFace_;
    int lineFontSize_ = 0, lineFontStyle_ = 0;
    // Before the box is on a host: the font and size its layout uses.
    std::string layoutFace_ = "宋体";
    int layoutFontSize_ = 12;
    int layoutWidth_ = 100, layoutHeight_ = 80;
};

}  // namespace sonivex
