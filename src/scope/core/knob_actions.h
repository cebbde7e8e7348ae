// The knobs that have a fixed meaning. A `count` is accelerated, as Key_AccelerateKnob gives it.
#pragma once

void Key_HorizontalPositionKnob(int count);
void Key_HorizontalScaleKnob(int count);
void Key_TriggerLevelKnob(int count);
void Key_VerticalPositionKnob(int channel, int count);

// Takes the panel's own count.
void Key_VerticalScaleKnob(int channel, int value);

// Moves the zoom window while it plays. Called in every UI turn.
void Key_ServiceZoomPlay();
