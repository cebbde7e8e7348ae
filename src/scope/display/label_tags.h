// The label tags at the left edge of the waveform area, each at the height of its trace.
#pragma once

// The one graphics context of every tag.
void Label_NewTagGc();
void Label_InitTags();

// Each shows, moves or removes the tags of its group. The display refresh calls them.
void Label_DrawChannelTags();
void Label_DrawRefTags();
void Label_DrawMathTag();
void Label_DrawBusTag();
void Label_RefreshDigitalTags();
void Label_RefreshAnalogViewTags();
