// Code-page conversion of the texts the screens draw and store (sound names, captions,
// paths), through the platform's functions against bare iconv with a handle opened once,
// doing the same work in the same run. Each iteration converts the whole set of texts.
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <string>
#include <vector>

#include "platform/kernel/codepage.h"

namespace {

// Twenty texts of the kind a main-window scene draws: Chinese names, mixed captions, paths.
const std::vector<std::string>& gbkTexts() {
    static const std::vector<std::string> texts = {
        "默认音效", "鼓掌欢呼", "观众笑声", "惊讶", "胜利号角", "失败音效", "启用全局快捷键操作",
        "退出时保存左侧导航位置", "启动时默认载入迷你窗口", "窗口总在最前面", "音量%80", "添加音效",
        "定位路径", "【快捷键F5】掌声.mp3", "D:\\音效\\mp3cf\\笑声 (laugh).mp3", "在线音效 第1页",
        "本地音效", "关于我们", "有新版本通知我", "随windows自启动"};
    return texts;
}

std::vector<std::u16string> utf16Texts() {
    std::vector<std::u16string> out;
    for (const std::string& text : gbkTexts()) out.push_back(platform::gbkToUtf16(text));
    return out;
}

std::vector<std::string> utf8Texts() {
    std::vector<std::string> out;
    for (const std::string& text : gbkTexts()) out.push_back(platform::gbkToUtf8(text));
    return out;
}

// The bare library: one handle per direction, reset before each text, output into a
// string of the result type as the platform's functions give it.
class BareIconv {
public:
    BareIconv(const char* from, const char* to) : cd_(iconv_open(to, from)) {}
    ~BareIconv() { iconv_close(cd_); }
    BareIconv(const BareIconv&) = delete;
    BareIconv& operator=(const BareIconv&) = delete;

    std::string convert(const char* bytes, std::size_t size) {
        char buffer[1024];
        char* in = const_cast<char*>(bytes);
        char* out = buffer;
        std::size_t inLeft = size;
        std::size_t outLeft = sizeof buffer;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        iconv(cd_, &in, &inLeft, &out, &outLeft);
        return std::string(buffer, sizeof buffer - outLeft);
    }

private:
    iconv_t cd_;
};

void BM_GbkToUtf16(benchmark::State& state) {
    for (auto _ : state) {
        for (const std::string& text : gbkTexts()) benchmark::DoNotOptimize(platform::gbkToUtf16(text));
    }
}
BENCHMARK(BM_GbkToUtf16);

void BM_GbkToUtf16_BareIconv(benchmark::State& state) {
    BareIconv conv("GBK", "UTF-16LE");
    for (auto _ : state) {
        for (const std::string& text : gbkTexts()) {
            const std::string bytes = conv.convert(text.data(), text.size());
            benchmark::DoNotOptimize(
                std::u16string(reinterpret_cast<const char16_t*>(bytes.data()), bytes.size() / 2));
        }
    }
}
BENCHMARK(BM_GbkToUtf16_BareIconv);

void BM_Utf16ToGbk(benchmark::State& state) {
    const auto texts = utf16Texts();
    for (auto _ : state) {
        for (const std::u16string& text : texts) benchmark::DoNotOptimize(platform::utf16ToGbk(text));
    }
}
BENCHMARK(BM_Utf16ToGbk);

void BM_Utf16ToGbk_BareIconv(benchmark::State& state) {
    const auto texts = utf16Texts();
    BareIconv conv("UTF-16LE", "GBK");
    for (auto _ : state) {
        for (const std::u16string& text : texts) {
            benchmark::DoNotOptimize(conv.convert(reinterpret_cast<const char*>(text.data()), text.size() * 2));
        }
    }
}
BENCHMARK(BM_Utf16ToGbk_BareIconv);

void BM_GbkToUtf8(benchmark::State& state) {
    for (auto _ : state) {
        for (const std::string& text : gbkTexts()) benchmark::DoNotOptimize(platform::gbkToUtf8(text));
    }
}
BENCHMARK(BM_GbkToUtf8);

void BM_GbkToUtf8_BareIconv(benchmark::State& state) {
    BareIconv conv("GBK", "UTF-8");
    for (auto _ : state) {
        for (const std::string& text : gbkTexts()) benchmark::DoNotOptimize(conv.convert(text.data(), text.size()));
    }
}
BENCHMARK(BM_GbkToUtf8_BareIconv);

void BM_Utf8ToGbk(benchmark::State& state) {
    const auto texts = utf8Texts();
    for (auto _ : state) {
        for (const std::string& text : texts) benchmark::DoNotOptimize(platform::utf8ToGbk(text));
    }
}
BENCHMARK(BM_Utf8ToGbk);

void BM_Utf8ToGbk_BareIconv(benchmark::State& state) {
    const auto texts = utf8Texts();
    BareIconv conv("UTF-8", "GBK");
    for (auto _ : state) {
        for (const std::string& text : texts) benchmark::DoNotOptimize(conv.convert(text.data(), text.size()));
    }
}
BENCHMARK(BM_Utf8ToGbk_BareIconv);

// What text layout does with a drawn string: UTF-16 to UTF-8, one unit at a time.
void BM_Utf16ToUtf8PerUnit(benchmark::State& state) {
    const auto texts = utf16Texts();
    for (auto _ : state) {
        for (const std::u16string& text : texts) {
            std::string utf8;
            for (std::size_t i = 0; i < text.size(); ++i) utf8 += platform::utf16ToUtf8(std::u16string_view(text).substr(i, 1));
            benchmark::DoNotOptimize(utf8);
        }
    }
}
BENCHMARK(BM_Utf16ToUtf8PerUnit);

void BM_Utf16ToUtf8(benchmark::State& state) {
    const auto texts = utf16Texts();
    for (auto _ : state) {
        for (const std::u16string& text : texts) benchmark::DoNotOptimize(platform::utf16ToUtf8(text));
    }
}
BENCHMARK(BM_Utf16ToUtf8);

void BM_Utf16ToUtf8_BareIconv(benchmark::State& state) {
    const auto texts = utf16Texts();
    BareIconv conv("UTF-16LE", "UTF-8");
    for (auto _ : state) {
        for (const std::u16string& text : texts) {
            benchmark::DoNotOptimize(conv.convert(reinterpret_cast<const char*>(text.data()), text.size() * 2));
        }
    }
}
BENCHMARK(BM_Utf16ToUtf8_BareIconv);

}  // namespace
