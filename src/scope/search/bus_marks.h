// The bus search's matches as the search engine places them: sample indexes of the shown record.
#pragma once

#include <vector>

struct SampleRecord;

// The record whose view places the bus marks: the first shown channel's. Null when none is shown.
const SampleRecord* Search_BusRecord();

// The marks of the bus search, as indexes into `record`. The decoded record may be the overview of a longer one, at a
// rate of its own: a mark keeps its time from the trigger point.
std::vector<int> Search_BusMarkSamples(const SampleRecord& record);
