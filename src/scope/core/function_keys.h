// The keys of the front panel whose action is more than one call.
#pragma once

#include "platform/board/panel.h"
#include "scope/core/key_table.h"
#include "scope/search/search.h"

void Key_BottomSoftKey(int number);
void Key_SideSoftKey(Key key);
void Key_SelectAction();

void Key_MeasureAction();
void Key_CursorAction();
void Key_AppAction();
void Key_AcquireAction();
void Key_HelpAction();
void Key_SaveRecallAction();
KeyEnding Key_OptionAction();
// B1 and B2: bus 0 or 1.
void Key_BusAction(int bus);

void Key_AutosetAction();
void Key_RunStopAction();
void Key_SingleAction();
void Key_Level50Action();
void Key_ForceAction();

void Key_ZoomKeyAction();
void Key_PlayAction();
void Key_SearchAction();
void Key_SearchStepAction(MarkDirection direction);

void Key_ChannelAction(int channel);
void Key_ReferenceAction();

// Shows the next segment while the segments play. Called in every UI turn.
void Key_ServiceSegmentPlay();
