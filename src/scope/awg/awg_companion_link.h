// The line that the generator's senders write to a companion generator, whichever serial link carries it. The link
// is attached when a companion has been found and identified, and detached when it goes.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

struct AwgCompanionLink {
    std::function<void(std::string_view line)> write;  // one write of the whole line; the result is not examined
    // What has arrived after the pause, up to a line feed; empty when nothing has.
    std::function<std::string(std::chrono::milliseconds pause)> read;
};

// A link of one's own in place of the companion port (a test's); detaching goes back to the port.
void Awg_AttachCompanionLink(AwgCompanionLink link);
void Awg_DetachCompanionLink();
bool Awg_IsCompanionAttached();

// Whether an identified model is one that the generator can drive: a row of the supported list, exactly.
bool Awg_IsSupportedCompanionModel(std::string_view model);

// What a companion says of itself. The texts keep their contents when a reply does not name them.
struct AwgCompanionIdentity {
    std::string reply;
    std::string model;    // "Tolva-M2"
    std::string serial;   // after "SN:"
    std::string version;  // "V1.02"
    int mode = -1;        // 0 for "MODE:F", 1 for "MODE:P", -1 when not said
};
// Takes a reply to "*idn?" into the identity; only the reply's own bytes are looked at.
void Awg_ParseCompanionIdentity(std::string_view reply, AwgCompanionIdentity& identity);

// What the attached companion said of itself; emptied when it goes.
AwgCompanionIdentity& Awg_CompanionIdentity();
// The greeting of a companion that has just been attached: remote mode, then who it is.
void Awg_SendRemoteMode();
void Awg_QueryCompanionIdentity();
// "usbpower on" or "off", as the USB port mode says.
void Awg_SendUsbPower();
