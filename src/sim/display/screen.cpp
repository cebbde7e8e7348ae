/*
 * Hands out the composed picture, as raw pixels to a capture request or as a PNG file to a bench
 * command, and answers two more commands with the drawn texts and the trace counts. The
 * constructor registers handlers that hold `this`, so a Screen must stay alive and in place for as
 * long as the board may call them.
 */
#include "sim/display/screen.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "base/casts.h"
#include "base/text.h"
#include "platform/kit/picture_file.h"

namespace sim {
namespace {

using namespace platform::display;

Reply TextsCommand(Arguments arguments) {
    if (!arguments.empty()) return Error("usage: texts");
    std::string answer;
    for (std::string& text : GrTakeDrawnTexts()) {
        // Tabs separate the texts in the answer, so one inside a text must become a blank. The
        // byte is taken as unsigned, or those from 0x80 on could count as negative and be blanked
        // too.
        std::ranges::replace_if(
            text, [](unsigned char byte) { return byte < ' '; }, ' ');
        if (Trim(text).empty()) continue;
        answer += (answer.empty() ? "" : "\t") + text;
    }
    return Ok(std::move(answer));
}

}  // namespace

Screen::Screen(Board& board, DisplayController& controller) : controller_(controller) {
    board.attach(FramebufferDevice, *this);
    board.addCommand("screenshot", [this](Arguments arguments) { return screenshotCommand(arguments); });
    board.addCommand("texts", TextsCommand);
    board.addCommand("traces", [this](Arguments arguments) { return tracesCommand(arguments); });
}

int Screen::request(std::uint32_t code, std::span<std::uint8_t> argument) {
    FbCaptureRequest capture{};
    if (code != CaptureFrameRequest || argument.size() != sizeof capture) return -1;
    std::memcpy(&capture, argument.data(), sizeof capture);
    // A longer buffer is accepted, but only PageBytes are written to it.
    if (!capture.buffer || capture.length < PageBytes) return -1;
    std::memcpy(capture.buffer, controller_.compose().data(), PageBytes);
    return 0;
}

// The file is the bench's, so its path is one of the PC. It may hold blanks.
Reply Screen::screenshotCommand(Arguments arguments) {
    if (arguments.empty()) return Error("usage: screenshot FILE.png");
    // Runs from the start of the first argument to the end of the last, which keeps the blanks
    // between them; the arguments must therefore be views into one command line.
    const std::string path(arguments.front().begin(), arguments.back().end());
    platform::kit::Bitmap bitmap{ScreenWidth, ScreenHeight, std::vector<GrColour>(FramePixels)};
    std::ranges::transform(controller_.compose(), bitmap.pixels.begin(), ToColour);
    const std::vector<std::uint8_t> png = platform::kit::EncodePng(bitmap);

    std::ofstream file(path, std::ios::binary);
    file << AsText(png);
    // Closing writes out what is still buffered, so a failure there shows in the check below.
    file.close();
    return file && !png.empty() ? Ok() : Error("cannot write " + path + ": " + std::strerror(errno));
}

// The number of traces drawn so far of each source, from CH1 on.
Reply Screen::tracesCommand(Arguments arguments) const {
    if (!arguments.empty()) return Error("usage: traces");
    std::string counts;
    for (int source = 0; source < WaveSourceCount; ++source)
        counts += (source ? " " : "") + std::to_string(controller_.traceCount(source));
    return Ok(std::move(counts));
}

}  // namespace sim
