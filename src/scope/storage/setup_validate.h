// A setup is raw bytes from a file. Nothing in it is used before it has been brought into its range.
#pragma once

#include "scope/trigger/trigger_settings.h"
#include "scope/vertical/channel_settings.h"

void Setup_ValidateChannel(ChannelSettings& channel, int maxBandwidthLimit);
void Setup_ValidateTriggerRecord(TriggerSettings& trigger);

// Every analog channel of the model, each against its own bandwidth limits.
void Setup_ValidateChannels();

// Every live record of the base instrument: the channels, the timebase limit, the trigger records, the display record
// and the acquisition records first, then the others. What is out of range is replaced, and the records of the split
// windows start from their defaults; the count of replaced fields is returned, for the log.
int Setup_ValidateRecords();
