/*
 * Reads and writes the fields of a reference's record by numeric key, with one switch serving both
 * directions. Each call checks source and key, then passes the switch a lambda that converts
 * between the field's own type and the 32-bit value. The records are the global
 * `ReferenceProperties`, shared with code that reads them directly.
 */
#include "scope/vertical/reference_properties.h"

#include <type_traits>

#include "base/casts.h"

namespace {

// Calls `use` with the field of the record that a key names; false for a key that names none.
template <class Record, class Use>
bool WithField(Record& record, int kind, Use use) {
    // A new key needs a case here as well as a higher LastReferenceProperty; without either, both
    // calls answer false for it.
    switch (static_cast<ReferenceProperty>(kind)) {
    case ReferenceProperty::Kind: use(record.kind); return true;
    case ReferenceProperty::ScaleIndex: use(record.scaleIndex); return true;
    case ReferenceProperty::FinePercent: use(record.finePercent); return true;
    case ReferenceProperty::ProbeIndex: use(record.probeIndex); return true;
    case ReferenceProperty::MathOperation: use(record.mathOperation); return true;
    case ReferenceProperty::Unit: use(record.unit); return true;
    case ReferenceProperty::Spectrum: use(record.spectrum); return true;
    case ReferenceProperty::TimebaseIndex: use(record.timebaseIndex); return true;
    case ReferenceProperty::SpareByte: use(record.spareByte); return true;
    case ReferenceProperty::Position: use(record.position); return true;
    case ReferenceProperty::HorizontalPosition: use(record.horizontalPosition); return true;
    case ReferenceProperty::ZoomPosition: use(record.zoomPosition); return true;
    case ReferenceProperty::RecordLength: use(record.recordLength); return true;
    case ReferenceProperty::SpareWord: use(record.spareWord); return true;
    case ReferenceProperty::HertzPerDiv: use(record.hertzPerDiv); return true;
    }
    return false;
}

// Must hold before Chan_SourceProperties is called, which indexes the array unchecked.
bool IsKey(TraceSource source, int kind) { return IsReference(source) && kind >= 0 && kind <= LastReferenceProperty; }

}  // namespace

bool Chan_SetSourceProperty(TraceSource source, int kind, std::int32_t value) {
    if (!IsKey(source, kind)) return false;
    // The cast narrows without a range check: 300 written to the one-byte `probeIndex` is stored
    // as 44.
    return WithField(Chan_SourceProperties(source), kind,
                     [value](auto& field) { field = static_cast<std::remove_reference_t<decltype(field)>>(value); });
}

bool Chan_GetSourceProperty(TraceSource source, int kind, std::int32_t& value) {
    if (!IsKey(source, kind)) return false;
    const ReferencePropertyRecord& record = Chan_SourceProperties(source);
    return WithField(record, kind, [&value](const auto& field) { value = static_cast<std::int32_t>(field); });
}

// Also sets the `displaySamples` pointers to null, without freeing what they addressed.
void Chan_AllocReferenceProperties() { ReferenceProperties = {}; }
