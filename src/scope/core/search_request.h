// Searching and bus decoding are costly, so a burst of changes causes one update, half a second after the last change.
// The UI thread serves the request and hands the work to BusThread.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/flags.h"

enum class SearchUpdate { Decode = 1, Search = 2, Both = 4 };

enum class SearchRequest : std::uint8_t {
    Decode = 0x1,
    Search = 0x2,
    MathChanged = 0x4,  // the math stage turns it into a search update
};
inline FlagWord<SearchRequest> SearchDecodeRequest;

// Raised here; read and cleared by the decoders and the search.
enum class DecodeState : std::uint16_t { Redraw = 0x1, Restart = 0x8, BusSearchEvents = 0x10 };
inline FlagWord<DecodeState> SearchDecodeState{DecodeState::Redraw | DecodeState::Restart};

// With the 1M and 10M record lengths, search and decoding work on a record that the acquisition holds apart.
inline std::atomic<bool> DriveModeLongRecord{false};

// Asks the acquisition to fill that record.
inline std::atomic<bool> LongRecordHoldFlag{false};

enum class DataState : std::uint8_t {
    NewWhileHeld = 0x1,  // either kind of new data makes a running search or decode give up
    HeldAnalog = 0x2,
    HeldDigital = 0x4,
    NewWhileLive = 0x8,
};
inline FlagWord<DataState> Acq_DataState;

// What the acquisition has fetched for the held record since the last hand-over: HeldAnalog, HeldDigital.
inline FlagWord<DataState> Acq_FetchedDataState;

// True from the hand-over until BusThread has done its run.
inline std::atomic<bool> DecodePending{true};

// Set once the acquisition has redrawn its stored record and asked for the search and decoding on it; cleared by the
// next record it takes. While set, a change of the time base finds that update asked for already.
inline std::atomic<bool> SearchHoldFlag{false};

// While roll mode runs, the record on the screen is handed over to the search and to the bus decoding: the TIME/DIV
// knob marks the hand-over in roll mode while the acquisition runs, keeps it once made, and ends it once roll mode is
// off. The default setup ends the search's.
struct RollHandOverFlags {
    bool search = false;
    bool decode = false;
};
inline RollHandOverFlags RollHandOver;

// Any thread. True when the search cannot run as it is set up; the next UI turn then says so and clears its results.
bool Sys_RequestSearchUpdate(SearchUpdate kind);

// Tells `isLongRecord` whether the record is one of the long ones, and recomputes the flags that go with it.
void Key_UpdateLongRecordFlags(std::atomic<bool>& isLongRecord);

// Publishes the fetched data and wakes BusThread. The acquisition thread calls it after each processed record.
void Sys_HandOverDecode();

// The UI turn's step. True when it followed a moving position at once; the next turn should then start without a pause.
bool Sys_ServiceSearchRequest();

[[noreturn]] void BusThread();
