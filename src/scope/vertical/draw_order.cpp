#include "scope/vertical/draw_order.h"

#include <algorithm>

#include "scope/core/model.h"
#include "scope/display/trace_order.h"
#include "scope/math/math_settings.h"
#include "scope/seams/la_hooks.h"
#include "scope/storage/save_settings.h"
#include "scope/vertical/channel_settings.h"

namespace {

// Only the two front groups are chosen; the others follow in a fixed order. A damaged setup may name one group twice:
// the list is then filled in that same order too, since keeping the old entries behind the front group would leave
// one source twice in the layer order and another one out of it.
std::array<TraceGroup, 4> GroupOrder(PackedOrder groups) {
    using enum TraceGroup;
    const auto first = static_cast<TraceGroup>(groups.at(0));
    const auto second = static_cast<TraceGroup>(groups.at(1));

    std::array<TraceGroup, 4> order{};
    auto end = order.begin();
    for (const TraceGroup group : {first, second, Channels, Digital, Math, References}) {
        if (std::find(order.begin(), end, group) == end) *end++ = group;
    }
    return order;
}

bool IsShown(TraceSource source) {
    if (IsChannel(source)) return ChannelOf(source) < Sys_AnalogChannelCount && Channels[ChannelOf(source)].display;
    if (IsReference(source)) return RefShown(ReferenceOf(source));
    return source == TraceSource::Math ? MathSettings.shown != 0 : La_AnyDigitalChannelOn();
}

}  // namespace

TraceList Chan_BuildTraceOrder(const TraceOrderRecord& order) {
    TraceList list{};
    auto next = list.begin();
    for (const TraceGroup group : GroupOrder(order.traceGroupOrder)) {
        switch (group) {
        case TraceGroup::Channels:
            for (int depth = 0; depth < MaxChannels; ++depth) *next++ = ChannelSource(order.channelOrder.at(depth));
            break;
        case TraceGroup::References:
            for (int depth = 0; depth < MaxReferences; ++depth) *next++ = ReferenceSource(order.refOrder.at(depth));
            break;
        case TraceGroup::Math: *next++ = TraceSource::Math; break;
        case TraceGroup::Digital: *next++ = TraceSource::Digital; break;
        }
    }
    return list;
}

void Chan_UpdateTraceOrder() {
    TraceOrder = Chan_BuildTraceOrder(LiveTraceOrder);
    if (LayerOrderEnabled) Disp_WriteLayerPriority();
}

TraceSource Chan_GetFirstShownTrace() {
    const auto shown = std::ranges::find_if(TraceOrder, IsShown);
    return shown == TraceOrder.end() ? TraceSource::None : *shown;
}
