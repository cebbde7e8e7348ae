// The request word of the generator's info panel: any generator code raises bits, only the panel's service takes them.
#pragma once

#include <cstdint>

#include "base/flags.h"

enum class AwgPanel : std::uint32_t {
    Create = 0x1,
    Close = 0x2,
    TitleOutput1 = 0x4,
    TitleOutput2 = 0x8,
    ParamsOutput1 = 0x10,
    ParamsOutput2 = 0x20,
    WavePictureOutput1 = 0x200,
    WavePictureOutput2 = 0x400,
    ClearLowerArea = 0x20000,
    CouplingLines = 0x40000,
};

inline FlagWord<AwgPanel> AwgPanelRequest;
