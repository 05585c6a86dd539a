// An ID3 reader that is not ours: libid3tag parses the tag bytes and each frame comes back
// as its id and its text as UTF-8 (text frames: the strings joined by "|"; COMM and USLT:
// language, description and text; WXXX: description and address).
#pragma once

#include <id3tag.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace sxtest {

struct ReadFrame {
    std::string id;
    std::string text;
    friend bool operator==(const ReadFrame&, const ReadFrame&) = default;
    friend void PrintTo(const ReadFrame& frame, std::ostream* out) { *out << frame.id << " \"" << frame.text << "\""; }
};

inline std::string utf8Of(const id3_ucs4_t* text) {
    if (text == nullptr) return {};
    id3_utf8_t* utf8 = id3_ucs4_utf8duplicate(text);
    std::string out(reinterpret_cast<const char*>(utf8));
    std::free(utf8);
    return out;
}

inline std::string fieldText(const union id3_field* field) {
    switch (id3_field_type(field)) {
        case ID3_FIELD_TYPE_LATIN1:
        case ID3_FIELD_TYPE_LATIN1FULL: {
            const id3_latin1_t* text = id3_field_getlatin1(field);
            if (text == nullptr) text = id3_field_getfulllatin1(field);
            return text == nullptr ? "" : reinterpret_cast<const char*>(text);
        }
        case ID3_FIELD_TYPE_LANGUAGE:
        case ID3_FIELD_TYPE_FRAMEID:
            return field->immediate.value;
        case ID3_FIELD_TYPE_STRING:
            return utf8Of(id3_field_getstring(field));
        case ID3_FIELD_TYPE_STRINGFULL:
            return utf8Of(id3_field_getfullstring(field));
        case ID3_FIELD_TYPE_STRINGLIST: {
            std::string joined;
            for (unsigned n = 0; n < id3_field_getnstrings(field); ++n) {
                if (n > 0) joined += "|";
                joined += utf8Of(id3_field_getstrings(field, n));
            }
            return joined;
        }
        default:
            return {};
    }
}

// The frames of the tag at the start of the bytes, in their order; nothing when libid3tag
// finds no tag there.
inline std::vector<ReadFrame> readId3Frames(const std::string& bytes, bool* found = nullptr) {
    std::vector<ReadFrame> frames;
    const auto* data = reinterpret_cast<const id3_byte_t*>(bytes.data());
    const long size = id3_tag_query(data, static_cast<id3_length_t>(bytes.size()));
    id3_tag* tag = size > 0 ? id3_tag_parse(data, static_cast<id3_length_t>(size)) : nullptr;
    if (found != nullptr) *found = tag != nullptr;
    if (tag == nullptr) return frames;
    for (unsigned n = 0; n < tag->nframes; ++n) {
        const id3_frame* frame = tag->frames[n];
        ReadFrame read{frame->id, {}};
        bool first = true;
        for (unsigned f = 0; f < frame->nfields; ++f) {
            const union id3_field* field = id3_frame_field(frame, f);
            if (id3_field_type(field) == ID3_FIELD_TYPE_TEXTENCODING) continue;
            if (!first) read.text += "/";
            read.text += fieldText(field);
            first = false;
        }
        frames.push_back(read);
    }
    id3_tag_delete(tag);
    return frames;
}

}  // namespace sxtest
