// Which plug-in module and options are fitted.
#pragma once

#include <atomic>
#include <cstdint>

// The module's fields are refreshed once a second while it is there; the others are set at start-up.
struct HardwarePresence {
    std::atomic<bool> laModule{false};
    std::atomic<std::uint16_t> laVersion{0};
    std::atomic<bool> laFirstGroup{false};  // of eight digital channels
    std::atomic<bool> laSecondGroup{false};
    bool network = false;
    bool generator = false;
    bool multimeter = false;
    bool powerSupply = false;
    bool fourthOption = false;  // a strap that this board does not have: detection clears it and nothing sets it
};

inline HardwarePresence HwPresence;
inline std::atomic<int> LaChannelCount{0};  // 0, 8 or 16

// Once, after the straps are read.
void Hw_DetectModules();
void Hw_ReadOptionStraps();
void Hw_ProbeLaModule();
bool Hw_AnyModulePresent();
