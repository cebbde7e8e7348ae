#include "scope/vertical/reference_properties.h"

#include <optional>

#include "base/casts.h"

namespace {

// The key that names one of the fields this record keeps, or nothing.
std::optional<ReferenceProperty> KeyOf(TraceSource source, int kind) {
    if (!IsReference(source) || kind < 0 || kind > LastReferenceProperty) return std::nullopt;
    switch (static_cast<ReferenceProperty>(kind)) {
    case ReferenceProperty::ScaleIndex:
    case ReferenceProperty::FinePercent:
    case ReferenceProperty::Position: return static_cast<ReferenceProperty>(kind);
    }
    return std::nullopt;
}

}  // namespace

bool Chan_SetSourceProperty(TraceSource source, int kind, std::int32_t value) {
    const auto key = KeyOf(source, kind);
    if (!key) return false;
    ReferencePropertyRecord& record = Chan_SourceProperties(source);
    switch (*key) {
    case ReferenceProperty::ScaleIndex: record.scaleIndex = static_cast<std::int8_t>(value); break;
    case ReferenceProperty::FinePercent: record.finePercent = static_cast<std::int16_t>(value); break;
    case ReferenceProperty::Position: record.position = static_cast<std::int16_t>(value); break;
    }
    return true;
}

bool Chan_GetSourceProperty(TraceSource source, int kind, std::int32_t& value) {
    const auto key = KeyOf(source, kind);
    if (!key) return false;
    const ReferencePropertyRecord& record = Chan_SourceProperties(source);
    switch (*key) {
    case ReferenceProperty::ScaleIndex: value = record.scaleIndex; break;
    case ReferenceProperty::FinePercent: value = record.finePercent; break;
    case ReferenceProperty::Position: value = record.position; break;
    }
    return true;
}
