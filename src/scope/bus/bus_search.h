// The bus search: the decoded packets of a bus matched against the search's conditions and patterns, one way for
// every protocol. Each match is a mark at its sample position.
#pragma once

#include <mutex>
#include <span>
#include <vector>

#include "scope/bus/decode_result.h"
#include "scope/seams/bus_hooks.h"
#include "scope/storage/setup/bus_conditions.h"

struct BusSearchConditions {
    const BusConditionRecord& serial;
    const CanConditionRecord& can;
    const LinConditionRecord& lin;
};

// The sample positions of the matches in the packets of `bus`'s result, in order.
std::vector<int> Bus_MatchEvents(const BusDecodeResult& result, int bus, const BusSearchConditions& conditions);

// Whether `items` items of `bits` bits each, first item most significant, meet a pattern of the bus. A set mask bit
// leaves its value bit free.
template <std::size_t Words>
bool Bus_PatternMatches(const BusPattern<Words>& pattern, int bus, std::span<const std::uint32_t> items, int bits);

// The number of marks.
int Bus_SearchMarkCount();
