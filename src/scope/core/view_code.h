// Which view fills the waveform area: the oscilloscope's own, or one of an analysis application.
#pragma once

#include <cstdint>

// Stored in setups as a character. Each application view exists as a strip beside the traces and on the full screen.
enum class View : std::uint8_t {
    Scope = '2',
    TrendStrip = '3',
    TrendFull = '4',
    DataLogXyStrip = '5',
    DataLogXyFull = '6',
    HistogramStrip = '7',
    HistogramFull = '8',
    BodeStrip = '9',
    BodeFull = ':',
    NyquistStrip = ';',
    NyquistFull = '<',
    NicholsStrip = '=',
    NicholsFull = '>',
    ImpedanceStrip = '?',
    ImpedanceFull = '@',
};

// Stored with the settings of the data log.
extern View& ViewCode;

inline bool AppView_IsDataLogView() { return ViewCode >= View::TrendStrip && ViewCode <= View::HistogramFull; }
inline bool AppView_IsFraView() { return ViewCode >= View::BodeStrip && ViewCode <= View::NicholsFull; }
inline bool AppView_IsImpedanceView() { return ViewCode == View::ImpedanceStrip || ViewCode == View::ImpedanceFull; }

// The full-screen views have the even codes.
inline bool AppView_IsFullScreen() { return ViewCode != View::Scope && static_cast<int>(ViewCode) % 2 == 0; }
