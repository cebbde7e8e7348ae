// Where the band, the view rectangle and the trigger mark of the record overview bar lie. All in pixels of the bar.
#pragma once

#include <optional>

inline constexpr int RecordBarWidth = 151;

// The band stands for the record, the view for the waveform window: the longer of the two is 75 pixels wide and
// centred, the other drawn to the same scale. Each end is its start and width limited to the bar.
struct RecordBarGeometry {
    int bandStart = 37;
    int bandWidth = 75;
    int bandEnd = 112;
    int viewStart = 37;
    int viewWidth = 75;
    int viewEnd = 112;
    int markX = 75;  // the column of the trigger mark
    bool operator==(const RecordBarGeometry&) const = default;
};

// How a record was taken and how it is shown now. Ratios are samples per display point after the pre-decimation,
// factors are pre-decimations, positions count display points from the trigger to the centre of the window.
struct RecordBarTerms {
    double spanValue = 1;       // the record's ratio (K)
    double fullRatio = 1;       // the ratio at which the whole memory is one window (q)
    double recordFactor = 1;    // the record's factor (fRec)
    double currentFactor = 1;   // the factor of the timebase now in force (fNow)
    double fullFactor = 1;      // the factor that goes with fullRatio (f33)
    double timeRatio = 1;       // time per division now over that of the record (a)
    double recordPosition = 0;  // the position the record was taken at (P0)
    double position = 0;        // the position now (P)
    double memoryLength = 1;    // samples in memory (M)
};

// For a record that is yet to be taken at `ratio` with the current factor and position.
RecordBarGeometry PlannedBarGeometry(const RecordBarTerms& terms, double ratio);

// For a record that was taken, or a reference, shown now.
RecordBarGeometry RecordedBarGeometry(const RecordBarTerms& terms);

// How many times the FFT zoom at `zoomIndex` magnifies a transform of `length` points. The lengths below 100,000,
// other than those of the zoom transform (1000) and 10,000, have no zoom: none.
std::optional<int> FftBarZoom(int length, int zoomIndex);

// For an FFT magnified `zoom` times and moved by `position` display points.
RecordBarGeometry FftBarGeometry(int zoom, double position);
