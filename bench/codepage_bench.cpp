// Code-page conversion of the texts the screens draw and store (sound names, captions,
// paths), through the platform's functions ("Ours") against bare iconv with a handle
// opened once ("Bare"), doing the same work in the same run. Each iteration converts the
// whole set of twenty texts.
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/kernel/codepage.h"

namespace {

// Texts of the kind a main-window scene draws: Chinese names, mixed captions, paths.
const std::vector<std::string>& gbkTexts() {
    static const std::vector<std::string> texts = {
        "默认音效", "鼓掌欢呼", "观众笑声", "惊讶", "胜利号角", "失败音效", "启用全局快捷键操作",
        "退出时保存左侧导航位置", "启动时默认载入迷你窗口", "窗口总在最前面", "音量%80", "添加音效",
        "定位路径", "【快捷键F5】掌声.mp3", "D:\\音效\\mp3cf\\笑声 (laugh).mp3", "在线音效 第1页",
        "本地音效", "关于我们", "有新版本通知我", "随windows自启动"};
    return texts;
}

// The same texts in another charset, converted once.
template <typename Text, Text (*convert)(std::string_view)>
const std::vector<Text>& convertedTexts() {
    static const std::vector<Text> texts = [] {
        std::vector<Text> out;
        for (const std::string& text : gbkTexts()) out.push_back(convert(text));
        return out;
    }();
    return texts;
}

const std::vector<std::u16string>& utf16Texts() { return convertedTexts<std::u16string, platform::gbkToUtf16>(); }
const std::vector<std::string>& utf8Texts() { return convertedTexts<std::string, platform::gbkToUtf8>(); }

std::string_view bytesOf(std::string_view text) { return text; }
std::string_view bytesOf(std::u16string_view text) {
    return {reinterpret_cast<const char*>(text.data()), text.size() * 2};
}

// The bare library: one descriptor, reset before each text, the output made into a text
// of the type the platform's function gives.
class BareIconv {
public:
    BareIconv(const char* from, const char* to) : cd_(iconv_open(to, from)), wide_(std::strcmp(to, "UTF-16LE") == 0) {}
    ~BareIconv() { iconv_close(cd_); }
    BareIconv(const BareIconv&) = delete;
    BareIconv& operator=(const BareIconv&) = delete;

    void convert(std::string_view bytes) {
        char buffer[1024];
        char* in = const_cast<char*>(bytes.data());
        char* out = buffer;
        std::size_t inLeft = bytes.size();
        std::size_t outLeft = sizeof buffer;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        iconv(cd_, &in, &inLeft, &out, &outLeft);
        const std::size_t size = sizeof buffer - outLeft;
        if (wide_) {
            benchmark::DoNotOptimize(std::u16string(reinterpret_cast<const char16_t*>(buffer), size / 2));
        } else {
            benchmark::DoNotOptimize(std::string(buffer, size));
        }
    }

private:
    iconv_t cd_;
    bool wide_;
};

template <typename Text, typename Result, typename Argument>
void Ours(benchmark::State& state, const std::vector<Text>& (*texts)(), Result (*convert)(Argument)) {
    for (auto _ : state) {
        for (const Text& text : texts()) benchmark::DoNotOptimize(convert(text));
    }
}

template <typename Text>
void Bare(benchmark::State& state, const std::vector<Text>& (*texts)(), const char* from, const char* to) {
    BareIconv conv(from, to);
    for (auto _ : state) {
        for (const Text& text : texts()) conv.convert(bytesOf(text));
    }
}

BENCHMARK_CAPTURE(Ours, GbkToUtf16, gbkTexts, platform::gbkToUtf16);
BENCHMARK_CAPTURE(Bare, GbkToUtf16, gbkTexts, "GBK", "UTF-16LE");
BENCHMARK_CAPTURE(Ours, Utf16ToGbk, utf16Texts, platform::utf16ToGbk);
BENCHMARK_CAPTURE(Bare, Utf16ToGbk, utf16Texts, "UTF-16LE", "GBK");
BENCHMARK_CAPTURE(Ours, GbkToUtf8, gbkTexts, platform::gbkToUtf8);
BENCHMARK_CAPTURE(Bare, GbkToUtf8, gbkTexts, "GBK", "UTF-8");
BENCHMARK_CAPTURE(Ours, Utf8ToGbk, utf8Texts, platform::utf8ToGbk);
BENCHMARK_CAPTURE(Bare, Utf8ToGbk, utf8Texts, "UTF-8", "GBK");
BENCHMARK_CAPTURE(Ours, Utf16ToUtf8, utf16Texts, platform::utf16ToUtf8);
BENCHMARK_CAPTURE(Bare, Utf16ToUtf8, utf16Texts, "UTF-16LE", "UTF-8");

// What text layout did with a drawn string: UTF-16 to UTF-8 one unit at a time.
std::string utf16ToUtf8PerUnit(std::u16string_view text) {
    std::string utf8;
    for (std::size_t i = 0; i < text.size(); ++i) utf8 += platform::utf16ToUtf8(text.substr(i, 1));
    return utf8;
}
BENCHMARK_CAPTURE(Ours, Utf16ToUtf8PerUnit, utf16Texts, utf16ToUtf8PerUnit);

}  // namespace
