// Drawing text, and the record of what was drawn.
#include <algorithm>
#include <iterator>
#include <list>
#include <string>
#include <unordered_map>
#include <utility>

#include "platform/kit/objects.h"
#include "platform/kit/text_mask.h"

using namespace platform::kit;

namespace {

constexpr size_t MaxRecordedTexts = 4096;

// A drawn text, and how much of it the last take has given already: a text still being drawn then is given again,
// whole, once it has grown.
struct Entry {
    std::string text;
    std::size_t taken = 0;
};
using TextList = std::list<Entry>;

// A text that single characters drawn next to each other on one drawable still make longer.
struct Run {
    TextList::iterator text;
    GrBox end;  // where its last character went
};

struct TextRecord {
    TextList texts;  // in the order of drawing
    // How often each finished text stands in the record. When the record is full, the oldest text that stands again
    // later goes first, so that readouts that a fast clock repaints many times over cannot push out a message drawn
    // only once.
    std::unordered_map<std::string, int> counts;
    // The open runs, one per drawable: another thread's painter may draw between two characters of a message.
    std::unordered_map<DrawableId, Run> runs;
};

TextRecord& DrawnTexts() {
    static TextRecord& record = *new TextRecord;
    return record;
}

bool Adjoins(GrBox previous, GrBox next) {
    constexpr int Slack = 2;  // some painters set their characters a little closer or wider than the font does
    return next.y == previous.y && std::abs(next.x - (previous.x + previous.width)) <= Slack;
}

bool IsOpen(const TextRecord& record, TextList::const_iterator text) {
    return std::ranges::any_of(record.runs, [&](const auto& run) { return run.second.text == text; });
}

// The run of the drawable can no longer grow: its text is counted.
void CloseRun(TextRecord& record, DrawableId drawable) {
    if (const auto run = record.runs.find(drawable); run != record.runs.end()) {
        ++record.counts[run->second.text->text];
        record.runs.erase(run);
    }
}

void DropOne(TextRecord& record) {
    auto drop = std::ranges::find_if(record.texts, [&](const Entry& entry) {
        const auto count = record.counts.find(entry.text);
        return count != record.counts.end() && count->second > 1;
    });
    // A text still growing is not counted, so it never stands as a repeat; the oldest text goes otherwise.
    if (drop == record.texts.end() || IsOpen(record, drop)) drop = record.texts.begin();
    // An open text was never counted: the count of its string belongs to finished texts that stay.
    const bool counted = !IsOpen(record, drop);
    std::erase_if(record.runs, [&](const auto& run) { return run.second.text == drop; });
    if (const auto count = record.counts.find(drop->text);
        counted && count != record.counts.end() && --count->second == 0)
        record.counts.erase(count);
    record.texts.erase(drop);
}

}  // namespace

void platform::kit::RecordText(DrawableId drawable, GrBox place, std::string_view text) {
    if (text.empty()) return;
    TextRecord& record = DrawnTexts();
    const bool isCharacter = drawable != DrawableId::None && GrFirstCharacter(text) == text;
    if (const auto run = record.runs.find(drawable); isCharacter && run != record.runs.end()) {
        if (Adjoins(run->second.end, place)) {
            run->second.text->text += text;
            run->second.end = place;
            return;
        }
    }
    CloseRun(record, drawable);
    record.texts.push_back(Entry{std::string(text)});
    if (isCharacter) {
        record.runs[drawable] = Run{std::prev(record.texts.end()), place};
    } else {
        ++record.counts[record.texts.back().text];
    }
    if (record.texts.size() > MaxRecordedTexts) DropOne(record);
}

std::vector<std::string> GrTakeDrawnTexts() {
    const auto lock = Lock();
    TextRecord& record = DrawnTexts();
    std::vector<std::string> drawn;
    for (const Entry& entry : record.texts) {
        if (entry.text.size() > entry.taken) drawn.push_back(entry.text);
    }
    // The texts that grew since the last take stay open, so that the characters still to come join them.
    TextRecord next;
    for (const auto& [drawable, run] : record.runs) {
        if (run.text->text.size() == run.text->taken) continue;
        next.texts.push_back(Entry{run.text->text, run.text->text.size()});
        next.runs[drawable] = Run{std::prev(next.texts.end()), run.end};
    }
    record.texts.swap(next.texts);  // a swap keeps the runs' iterators valid
    record.runs.swap(next.runs);
    record.counts.clear();
    return drawn;
}

void GrText(DrawableId drawable, GcId gc, int x, int y, std::string_view text) {
    WithCanvas(drawable, gc, [&](Canvas& canvas, const Context& context) {
        const TextMask mask = RenderText(context.font, text);
        const GrBox line{x, y, mask.advance, GrGetFontInfo(context.font).height};
        if (context.useBackground && !IsRotated(context.font)) canvas.fill(line, context.background);
        mask.forEach(
            [&](int dx, int dy, uint8_t coverage) { canvas.blend(x + dx, y + dy, context.foreground, coverage); });
        RecordText(drawable, line, text);
    });
}
