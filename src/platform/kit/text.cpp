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

struct TextRecord {
    std::list<std::string> texts;  // in the order of drawing; the last one may still grow by the characters of its run
    // How often each text stands in the record. When the record is full, the oldest text that stands again later goes
    // first, so that readouts that a fast clock repaints many times over cannot push out a message drawn only once.
    std::unordered_map<std::string, int> counts;
    // Where the last text went, when that was a single character that the next one may continue.
    DrawableId runDrawable = DrawableId::None;
    GrBox runEnd;
};

TextRecord& DrawnTexts() {
    static TextRecord& record = *new TextRecord;
    return record;
}

bool Adjoins(GrBox previous, GrBox next) {
    constexpr int Slack = 2;  // some painters set their characters a little closer or wider than the font does
    return next.y == previous.y && std::abs(next.x - (previous.x + previous.width)) <= Slack;
}

// The last text can no longer grow: it is counted.
void CountLast(TextRecord& record) {
    if (!record.texts.empty()) ++record.counts[record.texts.back()];
}

void DropOne(TextRecord& record) {
    const auto last = std::prev(record.texts.end());  // not counted yet
    auto drop =
        std::find_if(record.texts.begin(), last, [&](const std::string& text) { return record.counts[text] > 1; });
    if (drop == last) drop = record.texts.begin();
    if (const auto count = record.counts.find(*drop); count != record.counts.end() && --count->second == 0)
        record.counts.erase(count);
    record.texts.erase(drop);
}

}  // namespace

void platform::kit::RecordText(DrawableId drawable, GrBox place, std::string_view text) {
    if (text.empty()) return;
    TextRecord& record = DrawnTexts();
    const bool isCharacter = drawable != DrawableId::None && GrFirstCharacter(text) == text;
    const bool continues = isCharacter && drawable == record.runDrawable && Adjoins(record.runEnd, place);
    record.runDrawable = isCharacter ? drawable : DrawableId::None;
    record.runEnd = place;
    if (continues) {
        record.texts.back() += text;
        return;
    }
    CountLast(record);
    record.texts.emplace_back(text);
    if (record.texts.size() > MaxRecordedTexts) DropOne(record);
}

std::vector<std::string> GrTakeDrawnTexts() {
    const auto lock = Lock();
    const TextRecord record = std::exchange(DrawnTexts(), {});
    return {record.texts.begin(), record.texts.end()};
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
