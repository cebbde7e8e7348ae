// What a setting change asks of the search and the bus decoding.
#include "scope/core/search_request.h"

#include <gtest/gtest.h>

#include "scope/horizontal/run_state.h"
#include "scope/search/search_settings.h"
#include "scope/storage/setup/bus_settings.h"

namespace {

// Either bus decoding alone is enough for a change to ask for a new decode; with neither, and no search, nothing
// is asked.
TEST(SearchRequest, EitherBusAloneAsksForANewDecode) {
    RunState = RunMode::Running;
    SearchSettings.on = 0;
    for (const int bus : {0, 1}) {
        BusDecodeSettings.on = {};
        BusDecodeSettings.on[static_cast<std::size_t>(bus)] = 1;
        SearchDecodeRequest.clear();
        Sys_RequestSearchUpdate(SearchUpdate::Decode);
        EXPECT_TRUE(SearchDecodeRequest.test(SearchRequest::Decode)) << "bus " << bus + 1;
    }
    BusDecodeSettings.on = {};
    SearchDecodeRequest.clear();
    EXPECT_FALSE(Sys_RequestSearchUpdate(SearchUpdate::Both));
    EXPECT_FALSE(SearchDecodeRequest.test(SearchRequest::Decode));
    DecodePending = true;
}

}  // namespace
