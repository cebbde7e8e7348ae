// Where the band, the view rectangle and the trigger mark of the record overview bar lie. All in pixels of the bar.
#pragma once

inline constexpr int RecordBarWidth = 151;

struct BarSpan {
    int start = 37;
    int width = 75;
    bool operator==(const BarSpan&) const = default;
};

// The longer of band and view is 75 pixels wide and centred; the other is drawn to the same scale.
struct RecordBarGeometry {
    BarSpan band;  // the record
    BarSpan view;  // the waveform window
    int triggerX = 75;
    bool operator==(const RecordBarGeometry&) const = default;
};

// How a record was taken. Positions count display points from the trigger to the centre of the window.
struct RecordSpan {
    double samples = 1;
    double samplesPerPoint = 1;
    double position = 0;
};

// For a record that is yet to be taken with these settings.
RecordBarGeometry PlannedBarGeometry(const RecordSpan& plan);

// For a record that is now shown at `position`, with `timeRatio` times the time per division it was taken with.
RecordBarGeometry RecordedBarGeometry(const RecordSpan& record, double timeRatio, double position);

// For an FFT magnified `zoom` times and moved by `position` display points.
RecordBarGeometry FftBarGeometry(int zoom, double position);
