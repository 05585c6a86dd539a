#!/usr/bin/env python3
"""Writes the hand-made corpus inputs, one small file each, named by what it holds.

Run from anywhere: python3 fuzz/corpus/make_inputs.py. Inputs that a fuzzer found are added
to the folders as they are and are not made here.
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def put(target, name, data):
    folder = os.path.join(HERE, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def fields(*parts):
    return b"\0".join(parts)


def png(width, height, extra=b""):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    ihdr = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + extra + chunk(b"IEND", b"")


def tiny_png():
    raw = b"\x00" + b"\xff\x00\x00\xff" + b"\x00\x00\xff\x80"
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 2, 1, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def directory(kind, picture, hotspot=(0, 0)):
    """An .ico (kind 1) or .cur (kind 2) directory with one entry holding the picture."""
    entry = struct.pack("<BBBBHHII", 0, 0, 0, 0, hotspot[0], hotspot[1], len(picture), 22)
    return struct.pack("<HHH", 0, kind, 1) + entry + picture


def dib_1x1():
    """A 1x1 32-bit icon DIB: header with doubled height, one pixel, one mask row."""
    header = struct.pack("<IiiHHIIiiII", 40, 1, 2, 1, 32, 0, 8, 0, 0, 0, 0)
    return header + b"\x00\x80\xff\xff" + b"\x00\x00\x00\x00"


def bmp(width, height, pixel_offset, pixels):
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    size = 14 + len(info) + len(pixels)
    return b"BM" + struct.pack("<IHHI", size, 0, 0, pixel_offset) + info + pixels


def gif(width, height, lzw):
    screen = b"GIF89a" + struct.pack("<HHBBB", width, height, 0, 0, 0)
    image = b"\x2c" + struct.pack("<HHHHB", 0, 0, width, height, 0)
    return screen + image + b"\x02" + bytes([len(lzw)]) + lzw + b"\x00" + b"\x3b"


def wav(samples):
    data = b"".join(struct.pack("<h", s) for s in samples)
    fmt = struct.pack("<HHIIHH", 1, 1, 8000, 16000, 2, 16)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data
    return b"RIFF" + struct.pack("<I", len(body)) + body


def riff_ani(frame):
    def chunk(kind, body):
        return kind + struct.pack("<I", len(body)) + body + (b"\0" if len(body) % 2 else b"")
    anih = struct.pack("<9I", 36, 1, 1, 0, 0, 0, 0, 10, 1)
    frames = b"LIST" + struct.pack("<I", 4 + 8 + len(frame) + len(frame) % 2) + b"fram" + chunk(b"icon", frame)
    body = b"ACON" + chunk(b"anih", anih) + frames
    return b"RIFF" + struct.pack("<I", len(body)) + body


def main():
    http_responses()
    clipped_drawings()
    textbox_keystrokes()
    huge = 0x7FFFFFF0

    # Images: the whole input is the encoded picture.
    put("fuzz_image", "ico_header_only_4_bytes", b"\x00\x00\x01\x00")
    big_png = png(huge, huge)
    assert len(big_png) == 45
    put("fuzz_image", "png_45_bytes_declaring_2g_by_2g", big_png)
    put("fuzz_image", "ico_with_png_entry_declaring_2g_by_2g", directory(1, big_png))
    # Above 2^31 the product of the two no longer fits a signed 64-bit number.
    huger_png = png(0xF5F5F5F5, 0xF5F5F5F5)
    put("fuzz_image", "png_45_bytes_declaring_4g_by_4g", huger_png)
    put("fuzz_image", "ico_with_png_entry_declaring_4g_by_4g", directory(1, huger_png))
    put("fuzz_image", "bmp_8192x8192_with_12_pixel_bytes", bmp(8192, 8192, 54, b"\x10\x20\x30" * 4))
    put("fuzz_image", "bmp_pixel_offset_far_past_the_end", bmp(2, 2, 0x7FFFFF00, b"\x10\x20\x30" * 4 + b"\0\0" * 2))
    huge_info_header = b"BM" + struct.pack("<IHHIIiiHH", 58, 0, 0, 54, 0xF0000000, 1, 1, 1, 24)
    put("fuzz_image", "bmp_58_bytes_info_header_of_3_75_gb", huge_info_header + b"\0" * (58 - len(huge_info_header)))
    big_gif = gif(8100, 8100, b"\x8c\x2d\x99\x87\x2a\x1c\xdc\x33\xa0\x02\x75\xec\x95\xfa\xa8\xde\x60\x8c\x04\x91\x4c\x01\x00\x3b\x00")
    assert len(big_gif) == 52
    put("fuzz_image", "gif_52_bytes_declaring_65m_pixels", big_gif)
    put("fuzz_image", "png_2x1_with_alpha", tiny_png())
    put("fuzz_image", "ico_1x1_32bit_dib", directory(1, dib_1x1()))
    put("fuzz_image", "gif_2x2_one_pixel_then_end", gif(2, 2, b"\x44\x01"))
    put("fuzz_image", "gif_8100x8100_one_pixel_then_end", gif(8100, 8100, b"\x44\x01"))

    # Cursors: the whole input is the cursor file.
    put("fuzz_cursor", "cur_1x1_32bit_dib_hot_spot", directory(2, dib_1x1(), (1, 1)))
    put("fuzz_cursor", "cur_with_png_entry_declaring_2g_by_2g", directory(2, big_png))
    put("fuzz_cursor", "ico_with_png_entry_declaring_2g_by_2g", directory(1, big_png))
    put("fuzz_cursor", "cur_with_png_entry_declaring_4g_by_4g", directory(2, png(0xF5F5F5F5, 0xF5F5F5F5)))
    put("fuzz_cursor", "ani_one_cur_frame", riff_ani(directory(2, dib_1x1())))
    put("fuzz_cursor", "cur_entry_offset_past_the_end",
        struct.pack("<HHH", 0, 2, 1) + struct.pack("<BBBBHHII", 1, 1, 0, 0, 0, 0, 48, 0xFFFFFFF0))
    put("fuzz_cursor", "cur_image_overlapping_the_header",
        struct.pack("<HHH", 0, 2, 1) + struct.pack("<BBBBHHII", 1, 1, 0, 0, 0, 0, 48, 6) + dib_1x1())
    put("fuzz_cursor", "cur_image_size_wrapping_past_the_end",
        struct.pack("<HHH", 0, 2, 1) + struct.pack("<BBBBHHII", 1, 1, 0, 0, 0, 0, 0xFFFFFFFF, 22) + dib_1x1())

    # Text helpers: flags, text, then find and replacement pairs.
    put("fuzz_text", "codepage_lead_byte_before_line_break", fields(b"\x80", b"a\x81\nb"))
    put("fuzz_text", "replace_nocase_letter_is_second_byte", fields(b"\x80", b"x\x81\x41y", b"a", b"b"))
    put("fuzz_text", "replace_case_letter_is_second_byte", fields(b"\x01", b"x\x81\x41y", b"A", b"b"))
    put("fuzz_text", "replace_nocase_edit_joins_lead_byte", fields(b"\x80", b"xxa", b"X", b"\x81", b"A", b"-"))
    put("fuzz_text", "path_ending_in_lone_lead_byte", fields(b"\x80", b"C:\\music\\\x81"))
    put("fuzz_text", "path_with_5c_trail_byte", fields(b"\x02", b"D:\\\x95\\\\a.b\\song.MP3", b"mp3", b"wav"))
    put("fuzz_text", "url_escapes_and_markers", fields(b"\x05", b"<a href=\"%E9%9F%B3%2\">x%</a>", b"#\xd2\xfd\xba\xc5", b"#\xd2\xfd\xba\xc5"))

    # Settings files: section, key, value, then the file.
    put("fuzz_ini", "key_with_blanks_written_twice", fields(b"Settings", b" Volume ", b"80", b"[Settings]\r\nVolume=70\r\n"))
    put("fuzz_ini", "section_with_blanks", fields(b" Settings ", b"Volume", b"80", b""))
    put("fuzz_ini", "quoted_value_duplicates_and_comments",
        fields(b"sound", b"Name", b" \"\xd2\xf4\xc0\xd6\" ",
               b"; comment\r\n[Sound]\r\nname = 'old'\r\n[sound]\r\nName=second\r\n[other]\nk=v"))
    put("fuzz_ini", "value_with_line_break_no_final_eol", fields(b"s", b"k", b"one\r\ntwo", b"[s]\r\nk=old"))
    put("fuzz_ini", "section_name_ending_in_lead_byte", fields(b"S\x81", b"k", b"v", b"[S]\r\nk=1\r\n[S\x81\t\r\nj=2\r\n"))
    put("fuzz_ini", "value_with_lead_byte_before_line_break", fields(b"s", b"k", b"a\x81\r\nb\xb0\r\n", b"[s]\r\nk=x\x81{\\r\\n}y"))
    put("fuzz_ini", "number_of_400_digits_with_negative_exponent", fields(b"s", b"n", b"1" + b"0" * 400 + b"e-10", b""))

    # List files: the whole input is the category or result file (GBK).
    sep = "←→".encode("gbk")
    put("fuzz_list_files", "board_two_categories_with_hotkey",
        "{默认音效(2)\r\n鼓掌←→D:\\s\\a.mp3\r\n大笑【快捷键Ctrl + A】←→D:\\s\\b.mp3\r\n}\r\n{流行-[3]\r\n}\r\n".encode("gbk"))
    put("fuzz_list_files", "board_brace_in_old_path_and_open_block",
        b"{c\r\nn" + sep + b"D:\\{x}\\a.mp3\r\n}\r\n{d\r\nq" + sep + b"r")
    put("fuzz_list_files", "board_escapes_known_unknown_and_cut", b"{\xff(t\xff)\r\na\xffZ" + sep + b"p\xff\r\n}")
    put("fuzz_list_files", "results_with_empty_line_and_extra_fields",
        b"1" + sep + b"t" + sep + b"u" + sep + b"\r\n\r\n2" + sep * 20 + b"\r\n")
    put("fuzz_list_files", "brace_trail_bytes_and_separator_across_characters", b"{\x81{\x81}\r\nx\x81\xa1\xfb\xa1\xfa\x41}")

    # ByteBuffer scripts: operation, position and count (0x80 is 0), bytes; NUL between them.
    put("fuzz_byte_buffer", "copy_of_empty_then_find", fields(b"\x01\x80\x80abc", b"\x07\x80\x80", b"\x06\x80\x80"))
    put("fuzz_byte_buffer", "append_with_failing_allocation",
        fields(b"\x01\x80\x80abc", b"\x0c\x80\x90" + b"x" * 64, b"\x0d\x80\x80" + b"y" * 20000))
    put("fuzz_byte_buffer", "edits_at_negative_positions",
        fields(b"\x01\x80\x80hello world", b"\x02\x7e\x80--", b"\x03\x7d\x82", b"\x04\x82\x83XYZ",
               b"\x05\x80\x80ooO", b"\x0d\x80\x80tail", b"\x0b\x83\x80", b"\x09\x80\x84", b"\x0a\x10\x20"))

    # Sounds: the whole input; its first 36 bytes also steer the byte sources' seeks.
    seeks = struct.pack("<qqqq", 1, 0x7FFFFFFFFFFFFFFF, -0x7FFFFFFFFFFFFFFF, 0x7FFFFFFFFFFFFFFF) + b"\x00\x01\x01\x02"
    put("fuzz_audio", "seek_offset_overflow", seeks + b"\x00" * 28)
    put("fuzz_audio", "wav_8khz_mono_16_samples", wav([0, 1000, -1000, 32767, -32768] * 3 + [0]))
    put("fuzz_audio", "wav_truncated_data_chunk", wav([0] * 64)[:60])
    with open(os.path.join(HERE, "..", "..", "tests", "data", "audio", "sine440_400ms.mp3"), "rb") as f:
        put("fuzz_audio", "mp3_sine_400ms", f.read())

    # Playlists: the whole input is the text.
    put("fuzz_playlist", "extm3u_with_comments_and_blanks",
        b"\xef\xbb\xbf#EXTM3U\r\n#EXTINF:1,x\r\nsong.mp3\r\n  /abs/path.wav \n\n\t\r..\\up.mp3\rhttp://example.com/a.mp3")
    put("fuzz_playlist", "only_a_bom", b"\xef\xbb\xbf")

    # Updates: a small whole program of this build's kind (64-bit, little-endian, x86-64),
    # then the same cut short, as a truncated download once passed for a program.
    def elf64(segment_size, machine=62):
        header = b"\x7fELF\x02\x01\x01" + bytes(9) + struct.pack("<HHIQQQIHHHHHH", 3, machine, 1, 0x1000, 64,
                                                                    0, 0, 64, 56, 1, 64, 0, 0)
        segment = struct.pack("<IIQQQQQQ", 1, 5, 0, 0, 0, segment_size, segment_size, 0x1000)
        return header + segment
    whole = elf64(4096)
    whole += bytes(4096 - len(whole))
    put("fuzz_program_image", "whole_program", whole)
    put("fuzz_program_image", "program_cut_short", whole[:1000])
    put("fuzz_program_image", "program_of_another_machine", elf64(4096, 183) + bytes(4096 - 120))

    # Search pages: a pattern, NUL, then the page (GBK, CR LF, the site's indentation).
    b40, b36 = b" " * 40, b" " * 36
    result = (b'<p class="bq" thumb="http://file.sound-site.test/1.mp3">\r\n' + b40 +
              b'<a target="_blank" href="/play/1.html" title="' + "正在加载播放，请稍等片刻…".encode("gbk") +
              b'" class="audio-player">\r\n' + b40 + b"</a>\r\n" + b36 + b"</p>\r\n" + b36 +
              b'<p class="z">\r\n' + b40 + b'<a target="_blank" href="/sound/1.html" title="' +
              "掌声".encode("gbk") + b'">\r\n')
    pager = b"".join(b'<a href="/query.aspx?keyword=x&issale=&classID=14&page=%d">%d</a>\r\n' % (p, p)
                     for p in range(1, 8))
    pager += b'<a href="/query.aspx?keyword=x&issale=&classID=14&page=2" class="nextpage">' + \
        "下一页".encode("gbk") + b"</a>\r\n"
    put("fuzz_search_page", "result_block_and_pager",
        fields(b"(.)(x)?", b'<meta charset="gb2312">\r\n' + result + pager))
    put("fuzz_search_page", "broken_gbk_and_empty_matches",
        fields(b"x*|\\w+", b"\x81 \xff" + "中文".encode("gbk") + b"ab\r\n\x80"))
    put("fuzz_search_page", "refused_pattern", fields(b"(", b"abc"))
    # One code unit of a character: refused, where it once gave positions past the subject.
    put("fuzz_search_page", "backslash_c_inside_a_character", fields(b"\\C\\C(\\C)", b"\x80"))
    # A pager whose first link is the next-page link, where the page count once came out empty.
    next_first = b'<a href="/query.aspx?keyword=x&issale=&classID=14&page=2" class="nextpage">' + \
        "下一页".encode("gbk") + b"</a>\r\n"
    put("fuzz_search_page", "pager_starting_with_the_next_link",
        fields(b"(.)", b'<meta charset="gb2312">\r\n' + result + next_first + pager))


def http_responses():
    ok = b"HTTP/1.1 200 OK\r\n"
    chunked = ok + b"Transfer-Encoding: chunked\r\n\r\n"
    # Flags 0x00: whole answers at once; 0x04: three bytes at a time; 0x01: the answer to a HEAD.
    put("fuzz_http_response", "chunked_with_extensions_and_trailers",
        fields(b"\x04", chunked + b'5;ext=1\r\nhello\r\n6 ; name="v"\r\n world\r\n0\r\nX-Trailer: t\r\n\r\n'))
    put("fuzz_http_response", "chunk_size_that_overflows", fields(b"\x00", chunked + b"10000000000000000\r\nx"))
    put("fuzz_http_response", "length_and_bytes_past_it", fields(b"\x04", ok + b"Content-Length: 2\r\n\r\nokEXTRA"))
    put("fuzz_http_response", "two_different_lengths",
        fields(b"\x00", ok + b"Content-Length: 5\r\nContent-Length: 6\r\n\r\nhello"))
    put("fuzz_http_response", "interim_answer_and_bare_line_ends",
        fields(b"\x02", b"HTTP/1.1 100 Continue\n\nHTTP/1.0 200 OK\nX-Folded: a\n b\n\nended by the close"))
    put("fuzz_http_response", "head_answer_with_a_length", fields(b"\x01", ok + b"Content-Length: 1000\r\n\r\n"))
    put("fuzz_http_response", "no_status_line", fields(b"\x00", b"SSH-2.0-OpenSSH_9.2\r\n\r\n"))


def textbox_keystrokes():
    # Shape bytes: width, height, wrapping and alignment, spacing, face, size, style, caret
    # paragraph, caret index (every byte above 0: the fields are cut at NUL bytes). Keys: 1
    # Backspace, 2 Delete, 3 and 4 a step left and right, 5 a wide character, else a letter.
    def put_box(name, shape, keys, text):
        put("fuzz_textbox_paint", name, fields(bytes(shape), keys, text.encode("gbk")))
    put_box("single_line_yahei_14_typed_well_into", [170, 18, 6, 4, 4, 5, 4, 3, 8], b"fj\x05\x01\x02g",
            "gjpqy 声音 ffjj fjfj")
    put_box("wrapped_italic_yahei_14", [130, 108, 1, 1, 4, 5, 2, 3, 20], b"f\x05j\x01\x03q",
            "gjpqy 声音 fjfj effect 效果 line gjpqy 第二 yyy qqq ppp jjj ggg fff\r\nnext gjpqy")
    put_box("centred_line_16_high_bold_song_15", [170, 4, 2, 4, 1, 6, 1, 3, 3], b"j\x01jy", "jjgy fj")
    put_box("right_aligned_bold_italic_song_16", [170, 12, 4, 4, 1, 7, 3, 3, 4], b"f\x02\x05", "jjgy fj")
    put_box("folder_box_yahei_12", [220, 12, 6, 4, 4, 3, 4, 3, 6], b"\x05j\x01\x01gy", "D:\\声音\\下载 gjpqy")
    put_box("paragraphs_fangsong_large", [150, 100, 1, 2, 3, 15, 2, 2, 2], b"jg\x05\r\x01",
            "gjpqy fj\r\nabc ff\r\ngjpqy jj")
    # Keys that change nothing in a single line 216 x 12 of the default face (song, 12 pixels)
    # on an opaque background, padded 3: Return after a typed letter, two queued spaces, two
    # queued W, two Deletes and a deleted selection; two input-method results with nothing
    # committed. Extra shape bytes: the background (1 0x6687D4, 2 0x668765), the mode (1
    # password, 2 normal). Keys: 6 a result, 7 a queued W, 8 a queued space, 9 two characters
    # selected and deleted, 13 Return.
    alignments = [(6, "left"), (2, "centred"), (4, "right")]
    for n, (back, colour) in enumerate([(1, "6687d4"), (2, "668765")]):
        for m, (mode, masked) in enumerate([(2, ""), (1, "_password")]):
            align, side = alignments[(n + 2 * m) % 3]
            put_box("return_changing_nothing_song_12_%s_%s%s" % (colour, side, masked),
                    [186, 120, align, 4, 1, 3, 4, 3, 3, back, mode], b"T\x08\x08\x07\x07\x02\x02\x09\r",
                    "のЖjabcdpqy")
            align, side = alignments[(n + 2 * m + 1) % 3]
            put_box("input_method_results_changing_nothing_song_12_%s_%s%s" % (colour, side, masked),
                    [186, 120, align, 4, 1, 3, 4, 3, 6, back, mode], b"\x06\x06", "Ｗ¨のqa WWの")
    # Queued characters (an input method's) over a selection of two paragraphs; a step left
    # and Delete after Ctrl+A where the first paragraph holds nothing. Key 14: Ctrl+A.
    put_box("queued_letter_over_two_selected_paragraphs_song_12", [186, 48, 1, 1, 1, 3, 4, 3, 3, 1, 2],
            b"\x0e\x07", "gjpqy fj\r\nabc ff")
    put_box("step_and_delete_after_all_selected_from_an_empty_paragraph_song_12",
            [186, 48, 1, 1, 1, 3, 4, 3, 3, 2, 2], b"\x0e\x03\x02", "\r\nabc ff")
    # A selection the application stores from past the line's end and paints, which the next
    # key drops: a step left, End (key 4 at the end), Delete. Key 15: that selection.
    put_box("application_selection_past_the_line_end_dropped_song_12_6687d4_password",
            [186, 120, 6, 4, 1, 3, 4, 3, 9, 1, 1], b"\x0f\x03\x0f\x04\x0f\x02\x0f\r", "のЖjT  WWpqy")


def clipped_drawings():
    # Bytes: the drawing (0 fill, 1 strokes, 2 text, 3 stretched picture, 4 picture laid
    # 1:1), flags (1 smoothing, 2 copying, 4 shapes on pixel edges), the DC's origin, the
    # drawing's box (x and y 8 more than they are, width and height 1 less), then the DC's
    # clip and the graphics' clip: a count less 1, then for each rectangle how it combines
    # (0 or, 1 and, 2 xor, 3 cut out) and its x, y, width and height as the box's.
    def clip(*rects):
        out = [len(rects) - 1]
        for left, top, right, bottom in rects:
            out += [0, left + 8, top + 8, right - left - 1, bottom - top - 1]
        return out

    # A box notched on its right as the DC's clip and a box missing its lower left corner as
    # the graphics' clip: Cairo 1.16, given the two one after the other, drew outside both.
    notched = clip((8, 14, 38, 24), (8, 24, 26, 40), (8, 40, 38, 42))
    cornered = clip((12, 4, 46, 20), (26, 20, 46, 24))
    for kind, name in enumerate(["fill", "strokes", "text", "stretched_picture", "picture_laid_whole"]):
        put("fuzz_clipped_drawing", "notched_and_cornered_clips_" + name,
            bytes([kind, 1, 3, 2, 4, 4, 59, 59] + notched + cornered))
    # Clips made by cutting out and crossing: a frame with a hole, and a band crossed by a bar.
    frame = [1, 0, 10, 10, 40, 40, 3, 20, 20, 15, 15]
    crossed = [1, 0, 8, 24, 63, 10, 2, 30, 8, 8, 50]
    put("fuzz_clipped_drawing", "frame_and_crossed_band_text_on_pixel_edges", bytes([2, 5, 0, 0, 8, 8, 55, 55] + frame + crossed))
    put("fuzz_clipped_drawing", "frame_and_crossed_band_copied_strokes", bytes([1, 3, 7, 1, 0, 0, 63, 63] + frame + crossed))
    # Unsmoothed shapes and a picture sampled at the nearest pixel through a clip, each of
    # which Cairo drew with other pixels inside the clip than without it. The two bytes after
    # the clips: more flags (1 nearest-neighbour sampling, 2 curves) and a turn in 256ths.
    whole = clip((0, 0, 64, 64))
    rounded = clip((26, 19, 39, 23), (22, 23, 43, 27), (20, 27, 45, 31), (20, 31, 45, 35), (20, 35, 45, 39),
                   (23, 39, 42, 43), (32, 43, 33, 47))
    put("fuzz_clipped_drawing", "unsmoothed_outlines_with_curves_through_one_rectangle",
        bytes([1, 0, 0, 0, 10, 33, 35, 33] + clip((16, 3, 35, 30)) + whole + [2, 0]))
    put("fuzz_clipped_drawing", "unsmoothed_turned_fills_through_a_rounded_clip",
        bytes([0, 0, 0, 0, 24, 29, 44, 11] + rounded + whole + [2, 34]))
    put("fuzz_clipped_drawing", "nearest_stretched_picture_copied_through_two_rectangles",
        bytes([3, 2, 0, 0, 18, 12, 30, 30] + clip((4, 18, 60, 24), (0, 34, 64, 58)) + whole + [1, 0]))
    put("fuzz_clipped_drawing", "unsmoothed_turned_strokes_on_pixel_edges_through_two_bands",
        bytes([1, 4, 0, 0, 1, 0, 17, 34] + clip((0, 8, 64, 14), (0, 38, 64, 60)) + whole + [0, 210]))
    put("fuzz_clipped_drawing", "unsmoothed_turned_fills_through_one_rectangle",
        bytes([0, 0, 0, 0, 24, 2, 48, 10] + clip((11, 8, 56, 64)) + whole + [2, 78]))
    # Smoothed outlines through two clips, which Cairo drew with other pixels inside them than
    # without them. The bytes after the turn: the pen's width in quarter pixels, its style
    # (dashes, joins * 8, 32 the polygon's outline alone, 128 the box's outline alone), the
    # world transform's linear part (the identity's plus 64ths) and move (quarter pixels),
    # the surface's size, the background and the drawing's colour, then which clips' first
    # rectangle is an ellipse (1 the DC's).
    def signed(*values):
        return [v & 0xFF for v in values]

    def argb(value):
        return list(value.to_bytes(4, "big"))

    # The DC's clip and the graphics' clip meet in a column two pixels wide.
    dc_column, graphics_column = clip((-8, 2, -1, 50), (10, 10, 30, 20)), clip((-3, -8, -1, 39), (20, 30, 44, 39))
    put("fuzz_clipped_drawing", "smoothed_dashed_polygon_outline_through_clips_meeting_in_a_column",
        bytes([1, 1, 3, 2, 0, 6, 11, 29] + dc_column + graphics_column + [0, 0, 27, 1 + 8 + 32] + [0] * 6 + [47, 41]
              + argb(0xFF357EC6) + argb(0xFF370281) + [0]))
    put("fuzz_clipped_drawing", "smoothed_wide_box_outline_slanted_and_copied_through_an_elliptic_clip",
        bytes([1, 3] + signed(2, -3) + [6, 24, 13, 36] + clip((4, 0, 40, 22)) + clip((-8, -8, 70, 40))
              + [0, 0, 48, 128] + signed(-128, 32, 24, 0, 4, 0) + [57, 21] + argb(0xFF930DE8)
              + argb(0xCE717881) + [1]))


if __name__ == "__main__":
    main()
