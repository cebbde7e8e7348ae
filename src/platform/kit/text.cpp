// Drawing text, and the record of what was drawn.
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
    // In the order of their last drawing; the last one may still grow by the characters of its run.
    std::list<std::string> texts;
    // The finished texts: one drawn again is kept once, at its new place in the order, so that the readouts that a
    // fast clock repaints many times over cannot push out a message that was drawn only once.
    std::unordered_map<std::string, std::list<std::string>::iterator> known;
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

// The last text can no longer grow: an earlier copy of it goes.
void FinishLast(TextRecord& record) {
    if (record.texts.empty()) return;
    const auto last = std::prev(record.texts.end());
    const auto [entry, added] = record.known.try_emplace(*last, last);
    if (added) return;
    record.texts.erase(entry->second);
    entry->second = last;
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
    FinishLast(record);
    record.texts.emplace_back(text);
    if (record.texts.size() > MaxRecordedTexts) {
        record.known.erase(record.texts.front());
        record.texts.pop_front();
    }
}

std::vector<std::string> GrTakeDrawnTexts() {
    const auto lock = Lock();
    TextRecord record = std::exchange(DrawnTexts(), {});
    FinishLast(record);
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
