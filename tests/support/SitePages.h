// Pages in the sound site's exact format (GBK, CR LF, the site's indentation), for the
// local sound site and for the tests and benchmarks that parse pages directly.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace sxtest::site {

inline const std::string kCrLf = "\r\n";

inline std::string blanks(int count) { return std::string(static_cast<std::size_t>(count), ' '); }

struct SoundEntry {
    std::string title;
    std::string soundAddress;
    std::string playerLink = "/play/1.html";
    std::string detailLink = "/sound/1.html";
};

// One result as the site writes it. indent is the blanks before the link lines (the site
// writes 40; the paragraph lines have 4 fewer).
inline std::string resultBlock(const SoundEntry& entry, int indent = 40) {
    return "                                <div class=\"item\">" + kCrLf +       //
           blanks(indent - 4) + "<p class=\"bq\" thumb=\"" + entry.soundAddress + "\">" + kCrLf +
           blanks(indent) + "<a target=\"_blank\" href=\"" + entry.playerLink +
           "\" title=\"正在加载播放，请稍等片刻…\" class=\"audio-player\">" + kCrLf +  //
           blanks(indent) + "</a>" + kCrLf +                                         //
           blanks(indent - 4) + "</p>" + kCrLf +                                     //
           blanks(indent - 4) + "<p class=\"z\">" + kCrLf +                          //
           blanks(indent) + "<a target=\"_blank\" href=\"" + entry.detailLink + "\" title=\"" + entry.title +
           "\">" + kCrLf +                                                    //
           blanks(indent + 4) + entry.title + kCrLf +                         //
           blanks(indent) + "</a>" + kCrLf +                                  //
           blanks(indent - 4) + "</p>" + kCrLf +                              //
           "                                </div>" + kCrLf;
}

// count numbered entries ("音效1".. with addresses on fileHost), starting at first.
inline std::vector<SoundEntry> numberedEntries(int count, int first = 1,
                                               const std::string& fileHost = "file.sound-site.test") {
    std::vector<SoundEntry> entries;
    for (int n = first; n < first + count; ++n) {
        const std::string number = std::to_string(n);
        entries.push_back({"音效" + number, "http://" + fileHost + "/mp3/" + number + ".mp3",
                           "/play/" + number + ".html", "/sound/" + number + ".html"});
    }
    return entries;
}

// The pager: a link per page from 1 to pageCount, then the next-page link unless page is
// the last; no pager at all for pageCount 0.
inline std::string pager(const std::string& word, int page, int pageCount) {
    if (pageCount <= 0) return {};
    const std::string base = "/query.aspx?keyword=" + word + "&issale=&classID=14&page=";
    std::string out = "<div class=\"pages\">" + kCrLf;
    for (int p = 1; p <= pageCount; ++p) {
        const std::string number = std::to_string(p);
        out += p == page ? "<span>" + number + "</span>" + kCrLf
                         : "<a href=\"" + base + number + "\">" + number + "</a>" + kCrLf;
    }
    if (page < pageCount) {
        out += "<a href=\"" + base + std::to_string(page + 1) + "\" class=\"nextpage\">下一页</a>" + kCrLf;
    }
    return out + "</div>" + kCrLf;
}

inline std::string pageHead(const std::string& charset = "gb2312") {
    return "<!DOCTYPE html>" + kCrLf + "<html>" + kCrLf + "<head>" + kCrLf +
           "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=" + charset + "\" />" + kCrLf +
           "<title>音效搜索</title>" + kCrLf + "</head>" + kCrLf + "<body>" + kCrLf;
}

inline std::string resultPage(const std::vector<SoundEntry>& entries, const std::string& word, int page,
                              int pageCount, int indent = 40) {
    std::string out = pageHead() + "<div class=\"list\">" + kCrLf;
    for (const SoundEntry& entry : entries) out += resultBlock(entry, indent);
    return out + "</div>" + kCrLf + pager(word, page, pageCount) + "</body>" + kCrLf + "</html>" + kCrLf;
}

// The sound-effects index with its hot tags: (address, text) pairs, texts may hold <b>.
inline std::string hotTagIndex(const std::vector<std::pair<std::string, std::string>>& tags) {
    std::string out = pageHead() + "<div class=\"hot\">" + kCrLf + "<h3>热门推荐</h3>" + kCrLf + "<ul>" + kCrLf;
    for (const auto& [address, text] : tags) out += "<li><a href=\"" + address + "\">" + text + "</a>" + kCrLf;
    return out + "</ul>" + kCrLf + "<div class=\"yxsousuo\">" + kCrLf + "</div>" + kCrLf + "</body>" + kCrLf +
           "</html>" + kCrLf;
}

}  // namespace sxtest::site
