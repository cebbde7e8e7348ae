// The bus search's matches as the search engine places them: sample indexes of the shown record.
#pragma once

#include <vector>

struct SampleRecord;

// The record whose view places the bus marks: the first shown channel's. Null when none is shown.
const SampleRecord* Search_BusRecord();

// The marks of the bus search, as indexes into a record of `recordLength` samples. The decoded record may be the held
// copy of a longer one, whose samples stand for equal parts of it.
std::vector<int> Search_BusMarkSamples(int recordLength);
