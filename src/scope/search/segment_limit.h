// How many segments the acquisition memory holds.
#pragma once

// Lowers the number of segments, and the one that is shown, to what fits at the record length in force.
void Seg_LimitSegmentCount();
