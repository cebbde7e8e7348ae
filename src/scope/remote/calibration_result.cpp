/*
 * Takes a result only while CalRemoteFlag is set; otherwise the previous one stands.
 */
#include "scope/remote/calibration_result.h"

#include "scope/calibration/calibration.h"

void Rmt_StoreCalResult(std::int16_t code) {
    if (CalRemoteFlag) RemoteCalStepResult = code;
}
