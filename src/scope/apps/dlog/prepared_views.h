// The cursors of the full-screen XY and histogram views read sorted copies of the record. When a change needs them
// sorted again while the cursors are on, the sorting is done behind the "Please wait ..." box; the copies then count
// as prepared until the record or its items change.
#pragma once

struct DlogPreparedViews {
    bool xy = false;         // the XY pair sorted by its X values
    bool histogram = false;  // the histogram item sorted, with its sigma bands
};
extern DlogPreparedViews DlogPrepared;

void Dlog_PrepareXyWithProgress();
void Dlog_PrepareHistogramWithProgress();
// The full-screen XY or histogram view on the screen, unless it is prepared already; nothing in the others.
void Dlog_PrepareFullScreenView();
// The full-screen view of a view kind (XY or histogram), unless it is prepared already, whether the screen shows it
// full or split: a new kind is made ready for the cursors before it is first shown full.
void Dlog_PrepareViewKind(int kind);
