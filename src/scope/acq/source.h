// The traces that the instrument can show, and the small vocabulary of channel numbers and channel masks.
#pragma once

#include <cstdint>

// An analog channel is a plain int 0..3; a channel mask has bit n for channel n.
inline constexpr int MaxChannels = 4;
inline constexpr int MaxReferences = 4;
inline constexpr unsigned AllChannelsMask = (1u << MaxChannels) - 1;

constexpr unsigned ChannelBit(int channel) { return 1u << channel; }
constexpr bool HasChannel(unsigned mask, int channel) { return (mask & ChannelBit(channel)) != 0; }

// A trace. The numbers are stored in setups and index the display and sample records.
// Trigger, search, measurement and menu lists number their further sources differently and have types of their own.
enum class TraceSource : std::int8_t {
    None = -1,
    Ch1 = 0,
    Ch2,
    Ch3,
    Ch4,
    Ref1,
    Ref2,
    Ref3,
    Ref4,
    Math,
    Digital,  // the digital channels as one group, in the drawing order and as the selected source
    Bus1,     // the decoded buses, only as the selected source
    Bus2,
    AnalogView1,  // the analog views of the digital channels, only as the selected source
    AnalogView2,
    Spectrum,  // the reference level of the spectrum view, only for the geometry of its marker
};

constexpr bool IsChannel(TraceSource source) { return source >= TraceSource::Ch1 && source <= TraceSource::Ch4; }
constexpr bool IsReference(TraceSource source) { return source >= TraceSource::Ref1 && source <= TraceSource::Ref4; }
constexpr bool IsBus(TraceSource source) { return source == TraceSource::Bus1 || source == TraceSource::Bus2; }
constexpr bool IsAnalogView(TraceSource source) {
    return source == TraceSource::AnalogView1 || source == TraceSource::AnalogView2;
}

constexpr TraceSource ChannelSource(int channel) { return static_cast<TraceSource>(channel); }
constexpr TraceSource AnalogViewSource(int view) {
    return view == 0 ? TraceSource::AnalogView1 : TraceSource::AnalogView2;
}
constexpr TraceSource ReferenceSource(int reference) { return static_cast<TraceSource>(MaxChannels + reference); }

// 0..3 of a source that is a channel, or a reference.
constexpr int ChannelOf(TraceSource source) { return static_cast<int>(source); }
constexpr int ReferenceOf(TraceSource source) { return static_cast<int>(source) - MaxChannels; }

// The source's bit in the display controller's draw and clear words.
constexpr unsigned SourceBit(TraceSource source) { return 1u << static_cast<int>(source); }
