// Saving and restoring the pixels under a pop-up or an overlay object. UI thread only.
#pragma once

#include <span>
#include <vector>

#include "platform/kit/types.h"

// Copy a block of the overlay page straight from and to screen memory, whatever windows lie there. The buffer holds
// width x height pixels, row after row. What lies outside the page is skipped.
void Disp_ReadScreenBlock(GrBox block, std::span<GrPixel> buffer);
void Disp_WriteScreenBlock(GrBox block, std::span<const GrPixel> buffer);

// An area of a window together with the pixels that were saved from it.
struct AreaRecord {
    DrawableId window = DrawableId::None;
    GcId gc = GcId::None;  // used to write the area back
    GrBox box;
    std::vector<GrPixel> pixels = {};  // sized by saving
};

enum class AreaTransfer { Restore = 1, Save = 3 };

void Disp_TransferArea(AreaTransfer operation, AreaRecord& area);
