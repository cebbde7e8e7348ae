// Drawing text, and the record of what was drawn.
#include <deque>
#include <utility>

#include "platform/kit/objects.h"
#include "platform/kit/text_mask.h"

using namespace platform::kit;

namespace {

constexpr size_t MaxRecordedTexts = 4096;

struct TextRecord {
    std::deque<std::string> texts;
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

}  // namespace

void platform::kit::RecordText(DrawableId drawable, GrBox place, std::string_view text) {
    if (text.empty()) return;
    TextRecord& record = DrawnTexts();
    const bool isCharacter = drawable != DrawableId::None && GrFirstCharacter(text) == text;
    if (isCharacter && drawable == record.runDrawable && Adjoins(record.runEnd, place))
        record.texts.back() += text;
    else
        record.texts.emplace_back(text);
    record.runDrawable = isCharacter ? drawable : DrawableId::None;
    record.runEnd = place;
    if (record.texts.size() > MaxRecordedTexts) record.texts.pop_front();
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
