/*
 * Turns message markup into lines of coloured runs, breaks those lines to a width in cells and
 * sizes a box around them. Parsing consumes the markup from the front and adds to the last line
 * begun, so the colour in force carries over from one line to the next. Wrapping keeps each run's
 * colour and parameter mark. The box is measured from the lines as given, so any wrapping has to
 * come before placing.
 */
#include "scope/ui/message_markup.h"

#include <algorithm>
#include <optional>

#include "base/text.h"
#include "platform/kit/kit.h"

namespace {

constexpr GrColour Plain = Rgb(0, 0, 0);
constexpr GrColour Emphasis = Rgb(0, 0, 128);
constexpr GrColour Warning = Rgb(128, 0, 0);

// The number of a tag such as "S10" or "C1".
std::optional<int> TagNumber(std::string_view tag, char letter, int first, int last) {
    // At least one digit must follow the letter and nothing else may, so "S" and "S1x" stay text.
    if (tag.size() < 2 || tag[0] != letter || tag.find_first_not_of("0123456789", 1) != tag.npos) return {};
    const auto number = ParseInteger(tag.substr(1));
    return number && *number >= first && *number <= last ? std::optional(static_cast<int>(*number)) : std::nullopt;
}

void Append(MessageLine& line, std::string_view text, GrColour colour, bool parameter = false) {
    if (text.empty()) return;
    // Ordinary text of one colour grows the last run, which joins characters added singly. A
    // parameter neither joins a run nor is joined by later text.
    if (parameter || line.empty() || line.back().colour != colour || line.back().parameter)
        line.push_back({"", colour, parameter});
    line.back().text += text;
}

int CellsOf(const MessageLine& line) {
    int cells = 0;
    for (const MessageRun& run : line) cells += GrTextCells(run.text);
    return cells;
}

}  // namespace

std::vector<MessageLine> Msg_ParseMarkup(std::string_view markup, std::span<const std::string> parameters) {
    std::vector<MessageLine> lines;
    GrColour colour = Plain;
    const auto add = [&](std::string_view text, bool parameter = false) {
        // Text ahead of the first <L> has no line to go to and is dropped.
        if (!lines.empty()) Append(lines.back(), text, colour, parameter);
    };
    while (!markup.empty()) {
        const std::size_t close = markup.starts_with('<') ? markup.find('>') : markup.npos;
        const std::string_view tag = close == markup.npos ? "" : markup.substr(1, close - 1);
        // The tag and its two brackets.
        std::size_t used = tag.size() + 2;
        if (tag == "E") break;
        if (tag == "L") {
            lines.emplace_back();
        } else if (const auto digit = TagNumber(tag, 'C', 0, 9)) {
            colour = *digit == 0 ? Plain : *digit == 1 ? Emphasis : *digit == 9 ? Warning : colour;
        } else if (const auto number = TagNumber(tag, 'S', 1, static_cast<int>(parameters.size()))) {
            add(parameters[*number - 1], true);
        } else {
            // Only one character is taken, so a tag right after a stray "<" is still found.
            used = 1;
            add(markup.substr(0, used));
        }
        markup.remove_prefix(used);
    }
    return lines;
}

std::vector<MessageLine> Msg_WrapLines(const std::vector<MessageLine>& lines, int cells) {
    std::vector<MessageLine> wrapped;
    for (const MessageLine& line : lines) {
        wrapped.emplace_back();
        for (const MessageRun& run : line) {
            std::string_view rest = run.text;
            while (GrTextCells(rest) > cells - CellsOf(wrapped.back())) {
                std::string_view head = GrFirstCells(rest, cells - CellsOf(wrapped.back()));
                // The blank stays at the end of the upper line: "hello world" in 8 cells gives
                // "hello " and "world". Without a blank the text is cut at the limit.
                if (const std::size_t blank = head.rfind(' '); blank != head.npos) head = head.substr(0, blank + 1);
                Append(wrapped.back(), head, run.colour, run.parameter);
                rest.remove_prefix(head.size());
                wrapped.emplace_back();
            }
            Append(wrapped.back(), rest, run.colour, run.parameter);
        }
    }
    return wrapped;
}

GrBox Msg_PlaceBox(const std::vector<MessageLine>& lines, bool withProgressBar, bool besideSideMenu) {
    constexpr int BarCells = 34, SideMenuShift = 52, Lift = 96;
    int widest = withProgressBar ? BarCells : 0;
    for (const MessageLine& line : lines) widest = std::max(widest, CellsOf(line));

    // The progress bar counts as one more row: one line with it gives 20 * 2 + 21 = 61.
    GrBox box{.width = CellWidth * widest + 30, .height = 20 * (static_cast<int>(lines.size()) + withProgressBar) + 21};
    box.x = std::max(0, ScreenWidth / 2 - box.width / 2 - (besideSideMenu ? SideMenuShift : 0));
    box.y = 276 - box.height / 2;
    if (withProgressBar) {
        // The top rises by 25 and the height grows by 30, so the bottom edge drops by 5.
        box.y -= 25;
        box.height += 30;
    }
    box.y = std::max(0, box.y >= Lift ? box.y - Lift : box.y);
    return box;
}
