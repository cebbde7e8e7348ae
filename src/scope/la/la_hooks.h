// What the base instrument calls of the logic analyzer.
#pragma once

#include <optional>
#include <vector>

struct DisplayRecord;
struct ReadoutBuffer;
struct SegmentRecord;

bool La_AnyDigitalChannelOn();
float La_ThresholdVolts(int digitalChannel);
void La_SelectTriggerSource(int digitalChannel);
void La_PrepareTriggerData();
void La_AllDigitalOff();
void La_ApplyDisplayMode();
void La_LoadDisplayTable();

// Start-up, the once-a-second poll of the module, and the UI thread's turn.
void La_Start();
void La_InitModule();
void La_ApplyModuleAtStart();
void La_PollModule();
void La_ServiceTurn();
void La_ApplyAllSettings();

// The digital record: read with each analog readout, and handed to the display controller.
void La_PlaceReadout(const SegmentRecord& record, const ReadoutBuffer& window);
void La_ReadDigitalData(const ReadoutBuffer& window, int length);
bool La_FetchRecord();
void La_AcqStep();
void La_RedrawStoredRecord();

// The logic search's marks on the digital record, in display points from the window's centre; none without a record.
std::optional<std::vector<float>> La_FindLogicMarks();
