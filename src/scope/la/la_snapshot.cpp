#include "scope/la/la_snapshot.h"

#include <algorithm>
#include <array>
#include <ctime>
#include <mutex>

#include "base/text.h"
#include "scope/acq/applied.h"
#include "scope/hw/acq_images.h"
#include "scope/hw/rtc.h"
#include "scope/la/la_record.h"

namespace {

constexpr std::array MonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr int FirstClockYear = 2022, LastClockYear = 2037;
constexpr int TmYearBase = 1900;
constexpr int LastMonth = 11;

}  // namespace

double La_DigitalSampleRate() {
    const float rate = AcqSourceHorizontal[0].sampleRate;
    // The plan's rate is that of memory; the readout takes every factor-th sample of it.
    return rate > 0 ? static_cast<double>(rate) / AcqCtrlImages.appliedDecimation.factor : 0;
}

void La_GetSaveSnapshot(DigitalSaveSnapshot& snapshot) {
    const double rate = La_DigitalSampleRate();
    const std::scoped_lock lock(LaRecordLock);
    const DigitalRecord& record = LaMainRecord;
    snapshot.samples.clear();
    if (record.sequence != 0 && record.length > 0)
        snapshot.samples.assign(record.samples.begin(), record.samples.begin() + record.length);
    snapshot.triggerSample = record.triggerSample;
    snapshot.samplePeriod = rate > 0 ? 1 / rate : 0;
}

std::string La_HeaderClockText() {
    std::tm now{};
    Hw_ReadRtc(now);
    int year = now.tm_year + TmYearBase;
    if (year < FirstClockYear || year > LastClockYear) year = FirstClockYear;
    return Format("%.2d-%s-%.2d %.2d:%.2d:%.2d", now.tm_mday, MonthNames[std::clamp(now.tm_mon, 0, LastMonth)],
                  year % 100, now.tm_hour, now.tm_min, now.tm_sec);
}
