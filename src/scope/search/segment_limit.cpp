/*
 * Caps the shared segment settings in place, total first and then current, and never raises
 * either.
 */
#include "scope/search/segment_limit.h"

#include <algorithm>

#include "base/casts.h"
#include "scope/hw/acq_images.h"
#include "scope/hw/streams.h"
#include "scope/search/segment_settings.h"

void Seg_LimitSegmentCount() {
    const auto most = SaturateCast<std::uint16_t>(Hw_GetMaxSegments(AcqCtrlImages.plannedColumn));
    SegmentStatSettings.total = std::min(SegmentStatSettings.total, most);
    // Needs the total already lowered: if 50 fit, total 100 and current 80 both become 50.
    SegmentStatSettings.current = std::min(SegmentStatSettings.current, SegmentStatSettings.total);
}
