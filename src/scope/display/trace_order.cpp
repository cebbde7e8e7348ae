// Reorders the traces and tells the display controller.
#include "scope/display/trace_order.h"

#include "base/casts.h"
#include "scope/acq/requests.h"
#include "scope/acq/status.h"
#include "scope/display/display_hardware.h"
#include "scope/hw/display_images.h"
#include "scope/storage/save_settings.h"
#include "scope/vertical/draw_order.h"

namespace {

// False when the entry was at the front already.
bool Raise(PackedOrder TraceOrderRecord::*order, int entry) {
    // An entry already in front leaves both orders unwritten, and the false result lets
    // Disp_SetTopRef skip its redraw request.
    if ((LiveTraceOrder.*order).at(0) == entry) return false;
    // The new order is worked out from the live one and stored in both, so the settings' copy
    // always follows the live order.
    TraceOrderSettings.*order = LiveTraceOrder.*order = MoveToFront(LiveTraceOrder.*order, entry);
    return true;
}

void RaiseReference(int reference) {
    Disp_SetTopTraceGroup(TraceGroup::References);
    Disp_SetTopRef(reference);
}

}  // namespace

// Two bits hold each entry, the front one lowest: raising 2 in 0, 1, 2, 3 gives 2, 0, 1, 3, packed
// as 210.
PackedOrder MoveToFront(PackedOrder order, int entry) {
    constexpr int Entries = 4;
    constexpr int FieldBits = 2;
    int bits = entry;
    // The bound on `to` keeps the result to four fields even if `entry` was not in the order; the
    // last one then drops out.
    for (int from = 0, to = 1; from < Entries && to < Entries; ++from)
        if (order.at(from) != entry) bits |= order.at(from) << (FieldBits * to++);
    return {static_cast<std::uint16_t>(bits)};
}

void Disp_SetTopTraceGroup(TraceGroup group) { Raise(&TraceOrderRecord::traceGroupOrder, Index(group)); }
void Disp_SetTopChannel(int channel) { Raise(&TraceOrderRecord::channelOrder, channel); }

// The references share one layer, in which the one drawn last is on top: the acquisition draws them again, with the
// raised one named.
void Disp_SetTopRef(int reference) {
    if (!Raise(&TraceOrderRecord::refOrder, reference)) return;
    // The index is set before the flag goes up, so that the request never names the previous
    // reference.
    AcqRefRedisplayIndex = reference;
    AcqRefRedisplay.raise(RefRedisplay::Shown);
}

void Disp_RaiseSelectedSource() {
    const TraceSource source = DisplaySettings.selectedTrace;
    if (IsChannel(source)) {
        Disp_SetTopTraceGroup(TraceGroup::Channels);
        Disp_SetTopChannel(ChannelOf(source));
    }
    if (IsReference(source)) RaiseReference(ReferenceOf(source));
    if (source == TraceSource::Math) Disp_SetTopTraceGroup(TraceGroup::Math);
    if (source == TraceSource::Digital) Disp_SetTopTraceGroup(TraceGroup::Digital);
}

void Disp_RaiseSelectedRef() {
    const int reference = SaveRecallSettings.targetReference;
    // The range test comes first, so RefShown is asked only about existing references; a hidden
    // one changes nothing.
    if (reference < MaxReferences && RefShown(reference)) RaiseReference(reference);
}

void Disp_WriteLayerPriority() {
    int position = 0;
    for (const TraceSource source : TraceOrder)
        if (const int next = Hw_SetLayerOrderCode(source, position); next >= 0) position = next;
    Disp_RequestLayerPriorityUpdate();
    if (!DisplayStartingUp) Acq_PlainPassAndWait();
}
