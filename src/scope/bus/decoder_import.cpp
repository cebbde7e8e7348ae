#include "scope/bus/decoder_import.h"

#include <cjson/cJSON.h>

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/files.h"
#include "scope/bus/bus_decode.h"

namespace {

constexpr std::uint64_t LargestResultsFile = 64 << 20;

// The order matters: the parser gives a value text to kinds from Identifier on, so Start and End
// must stay before it.
enum class Action { Start, End, Identifier, Dlc, Data, Crc, Join, Drop };

struct Keyword {
    std::string_view text;
    Action action;
};
// Searched in this order; every one found applies, a later kind over an earlier one.
constexpr std::array<Keyword, 24> Keywords{{
    {"SOF", Action::Start},     {"EOF", Action::End},       {"ID:", Action::Identifier},
    {"standard", Action::Drop}, {"extended", Action::Drop}, {"Extended ID", Action::Join},
    {"Full ID", Action::Drop},  {"SRR", Action::Drop},      {"DLC", Action::Dlc},
    {"DB ", Action::Data},      {"FDF", Action::Drop},      {"RB0", Action::Drop},
    {"RB1", Action::Drop},      {"CRC d", Action::Drop},    {"CRC-15", Action::Crc},
    {"CRC-17", Action::Crc},    {"CRC-21", Action::Crc},    {"CRC is invalid", Action::Drop},
    {"ACK s", Action::Drop},    {"ACK d", Action::Drop},    {"R0", Action::Drop},
    {"BRS", Action::Drop},      {"ESI", Action::Drop},      {"RTR", Action::Drop},
}};

// Join and Drop have no kind of their own; the parser handles them as flags.
std::optional<BusSegmentKind> KindOf(Action action) {
    switch (action) {
    case Action::Start: return BusSegmentKind::Start;
    case Action::End: return BusSegmentKind::End;
    case Action::Identifier: return BusSegmentKind::AnnotationIdentifier;
    case Action::Dlc: return BusSegmentKind::AnnotationDlc;
    case Action::Data: return BusSegmentKind::AnnotationData;
    case Action::Crc: return BusSegmentKind::AnnotationCrc;
    default: return std::nullopt;
    }
}

// The text after the first colon and the blank after it, cut to the room of an annotation text.
std::string ValueText(std::string_view text) {
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) return {};
    // "ID: 1A3" has its colon at 2, so four characters go and "1A3" is left. The min covers a text
    // that ends at the colon, which gives an empty value.
    text.remove_prefix(std::min(text.size(), colon + 2));
    return std::string(text.substr(0, MaxAnnotationText));
}

std::optional<int> Sample(const cJSON* object, const char* name) {
    const cJSON* item = cJSON_GetObjectItem(object, name);
    if (!cJSON_IsNumber(item)) return std::nullopt;
    const double value = item->valuedouble;
    // The negated test also rejects NaN, and the upper limit keeps the cast within int. A fraction
    // is cut off.
    if (!(value >= 0) || value > 2e9) return std::nullopt;
    return static_cast<int>(value);
}

struct JsonDeleter {
    void operator()(cJSON* json) const { cJSON_Delete(json); }
};

}  // namespace

// The result is cleared before the text is parsed, so a false return has already lost its old
// contents.
bool Bus_ParseDecodeJson(std::string_view text, int length, BusDecodeResult& result) {
    result.clear();
    result.type = BusType::CanFd;
    result.lines = 1;
    // The length is passed because a string_view need not end in a zero byte.
    const std::unique_ptr<cJSON, JsonDeleter> json(cJSON_ParseWithLength(text.data(), text.size()));
    if (!json || !cJSON_IsArray(json.get())) return false;
    auto& segments = result.segments[0];
    const cJSON* element = nullptr;
    cJSON_ArrayForEach(element, json.get()) {
        if (static_cast<int>(segments.size()) >= MaxBusSegments - 1) break;
        const std::optional<int> start = Sample(element, "ss");
        const std::optional<int> end = Sample(element, "es");
        const cJSON* content = cJSON_GetObjectItem(element, "content");
        const cJSON* label = cJSON_IsArray(content) ? cJSON_GetArrayItem(content, 1) : nullptr;
        // With length 1000 an end of 999 is accepted and 1000 is skipped; start may equal end.
        if (!start || !end || *start > *end || *end >= length || !cJSON_IsString(label)) continue;
        // The view points into the JSON tree, so ValueText must copy from it before the tree is
        // freed.
        const std::string_view annotation = label->valuestring;
        std::optional<BusSegmentKind> kind;
        bool join = false, drop = false, value = false;
        // The search is case-sensitive. "Extended ID: 5" matches "ID:" and the join but not
        // "extended"; "Full ID: 5" matches "ID:" too, yet its drop wins.
        for (const Keyword& keyword : Keywords) {
            if (annotation.find(keyword.text) == std::string_view::npos) continue;
            if (keyword.action == Action::Drop) drop = true;
            if (keyword.action == Action::Join) join = true;
            if (const auto k = KindOf(keyword.action)) {
                kind = k;
                value = value || keyword.action >= Action::Identifier;
            }
        }
        if (drop) continue;
        // The extended part of an identifier makes one segment with the base part before it.
        // A join with no identifier before it has nothing to extend and is dropped.
        if (join) {
            if (!segments.empty() && segments.back().kind == BusSegmentKind::AnnotationIdentifier) {
                BusSegment& previous = segments.back();
                previous.end = std::max(previous.end, *end);  // an extension placed before it widens nothing
                // An identifier segment got its text index when it was made, so the index is
                // valid. The new value replaces the base part's text.
                result.texts[static_cast<std::size_t>(previous.text)] = ValueText(annotation);
            }
            continue;
        }
        if (!kind) continue;
        BusSegment segment{.start = *start, .end = *end, .kind = *kind};
        if (value) {
            // The index is taken before the push, so it names the text added next.
            segment.text = static_cast<std::int32_t>(result.texts.size());
            result.texts.push_back(ValueText(annotation));
        }
        segments.push_back(segment);
    }
    // An array that gave no segments still counts as success.
    return true;
}

namespace {

// The bus keeps what was imported last.
void KeepImported(std::size_t bus, BusDecodeResult& result) {
    const std::scoped_lock lock(EventTableLock);
    // When the stored result is of another type, the caller's result stays as it is.
    if (BusResults[bus].type == BusType::CanFd) result = BusResults[bus];
}

}  // namespace

void Bus_ImportDecoderResults(int bus, BusDecodeResult& result) {
    const auto b = static_cast<std::size_t>(bus % BusCount);
    if (DecoderApp != DecoderAppState::NewResults) return KeepImported(b, result);
    // A file that is missing, unreadable or not an array of annotations changes neither the results nor the state.
    const auto file = platform::ReadFile(DecoderResultsPath, LargestResultsFile);
    // The parser clears what it fills, so it works on a copy and a failed parse leaves `result`
    // intact.
    BusDecodeResult imported = result;
    if (!file || !Bus_ParseDecodeJson(std::string_view(reinterpret_cast<const char*>(file->data()), file->size()),
                                      result.length, imported))
        return KeepImported(b, result);
    result = std::move(imported);
    // While Bus_IsOn(1) is false the state stays NewResults, so a later call reads the file again.
    if (Bus_IsOn(1)) DecoderApp = DecoderAppState::Imported;
}
