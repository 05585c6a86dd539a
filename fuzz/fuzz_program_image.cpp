// A downloaded update as the program judges it before it may replace itself: the whole
// input is the file. Beyond "no crash" (the header tables name offsets and counts from
// outside): a file judged a whole program stays one with bytes appended, is no program cut
// to its header alone, and is the one verdict the download check lets through.
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzFields.h"
#include "app/core/SelfUpdate.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view image(reinterpret_cast<const char*>(data), size);
    const sonivex::ImageCheck check = sonivex::checkExecutableImage(image);
    platform::net::TransferResult done;
    done.outcome = platform::net::TransferOutcome::Done;
    done.statusCode = 200;
    done.announced = done.received = static_cast<std::int64_t>(size);
    const bool accepted = sonivex::downloadRefusal(done, image).empty();
    fuzz::check(accepted == (check == sonivex::ImageCheck::Executable),
                "the download check and the image check differ");
    if (check != sonivex::ImageCheck::Executable) return 0;
    fuzz::check(sonivex::checkExecutableImage(std::string(image) + std::string(4096, '\0')) ==
                    sonivex::ImageCheck::Executable,
                "a whole program is not whole with bytes after it");
    fuzz::check(sonivex::checkExecutableImage(image.substr(0, 20)) != sonivex::ImageCheck::Executable,
                "the identification alone passes for a program");
    return 0;
}
