// The meter's calibration screen: the point, the calibrator's last output, the reading and its raw count, the hand
// tune's offset and the stored constants of the function's group. Shown while the calibration pages are open.
#pragma once

class PanelCanvas;

// Paints the screen when it is open and something on it may have changed; destroys it once it is closed.
void Dmm_CalWindowRefresh();
void Dmm_CalDrawHeader(const PanelCanvas& canvas);
void Dmm_CloseCalWindows();
// The return key in a calibration page: the meter's strip goes, and the screen is painted again at once.
void Dmm_CalPageBack();
