// Feeds a channel's readout from a reference waveform.
#include "scope/display/ref_substitution.h"

#include <algorithm>

#include "scope/storage/save_settings.h"
#include "scope/storage/waveform_record.h"

// Every refusal comes before the first write, so on false the destination is untouched and can be
// filled from the hardware.
bool Disp_ReadRefSubstitute(std::span<std::uint8_t> destination, int channel) {
    // REF3 is set as 3 and gives index 2; the 0 for none gives -1, which is refused below.
    const int reference = RefSubstitution.reference[channel] - 1;
    if (RefSubstitution.enable != 1 || reference < 0 || reference >= MaxReferences || !RefSaved(reference))
        return false;

    const WaveformRecord& record = RefRecords[reference];
    if (record.memoryLength != std::ssize(destination) || record.memoryLength > MaxWaveformPoints) return false;
    // Only the low byte of each sample is kept: 300 becomes 44.
    std::ranges::transform(std::span(record.samples).first(destination.size()), destination.begin(),
                           [](std::uint16_t sample) { return static_cast<std::uint8_t>(sample); });
    return true;
}

void Disp_ResetRefSubstitution() { RefSubstitution.enable = 0; }
