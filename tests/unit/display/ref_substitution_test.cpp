/*
 * Checks when a channel's read is filled from a stored reference instead, by trying enable values,
 * slots and read lengths against one saved record. A refused read must return false and leave the
 * caller's buffer as it was.
 */
#include "scope/display/ref_substitution.h"

#include <gtest/gtest.h>

#include <vector>

#include "scope/storage/save_settings.h"
#include "scope/storage/waveform_record.h"

namespace {

// CH2 reads REF3, which holds 1000 points; only an exact request with the setting on at 1 is served from it.
TEST(RefSubstitution, OnlyAMatchingReadOfAnAssignedReferenceIsServed) {
    const auto settings = SaveRecallSettings;
    WaveformRecord& ref3 = RefRecords[2];
    ref3.memoryLength = 1000;
    for (int i = 0; i < 1000; ++i) ref3.samples[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(0x100 + i);
    SaveRecallSettings.refSaved[2] = 1;

    struct Case {
        std::int16_t enable;
        std::int16_t slot;
        std::size_t count;
        bool served;
    };
    for (const Case& c :
         {Case{1, 3, 1000, true}, Case{1, 3, 1004, false}, Case{2, 3, 1000, false}, Case{1, 0, 1000, false},
          Case{1, 2, 1000, false}, Case{1, 5, 1000, false}, Case{1, -1, 1000, false}}) {
        // Slots count from 1, with 0 for none: slot 3 is RefRecords[2]. The second entry belongs
        // to channel index 1, the one read below.
        RefSubstitution = {.enable = c.enable, .reference = {0, c.slot, 0, 0}};
        std::vector<std::uint8_t> buffer(c.count, 0xee);
        EXPECT_EQ(Disp_ReadRefSubstitute(buffer, 1), c.served) << c.enable << " " << c.slot << " " << c.count;
        // The last point, 0x4e7, arrives as its low byte 0xe7, which differs from the 0xee filler.
        EXPECT_EQ(buffer[999], c.served ? static_cast<std::uint8_t>(0x100 + 999) : 0xee);
    }

    Disp_ResetRefSubstitution();
    EXPECT_EQ(RefSubstitution.enable, 0);
    RefSubstitution = {};
    ref3 = {};
    SaveRecallSettings = settings;
}

}  // namespace
