#include "scope/remote/commands/shapes.h"

#include <algorithm>

#include "base/casts.h"
#include "base/text.h"
#include "scope/core/key_handler.h"
#include "scope/core/key_state.h"
#include "scope/core/model.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_state.h"
#include "scope/vertical/channel_settings.h"

namespace shape {

ScpiCommandDef Choice(ScpiCommandDef row, ScpiParamDescriptor param, ScpiGetter<int> get, ScpiSetter<int> set) {
    const bool isSwitch = param.types.test(ScpiType::Integer);
    const auto current = [=](const RemoteInterface& remote) {
        const int value = get(ScpiCmd_Index(remote));
        return isSwitch ? value != 0 : value;
    };
    row.takes = {std::move(param)};
    row.query = [current](RemoteInterface& remote) { Scpi_ReplyChoice(remote, current(remote)); };
    row.set = [=](RemoteInterface& remote) {
        const int value = isSwitch ? Scpi_GetSwitchParam(remote) : Scpi_GetChoiceParam(remote);
        if (value != current(remote)) ScpiCmd_Finish(remote, set(ScpiCmd_Index(remote), value));
    };
    return row;
}

ScpiCommandDef Number(ScpiCommandDef row, bool whole, ScpiRange range, ScpiGetter<double> get, ScpiSetter<double> set) {
    if (whole)
        range = {std::max<double>(range.lowest, INT32_MIN), std::min<double>(range.highest, INT32_MAX), range.rule};
    row.takes = {whole ? IntegerParam : RealParam};
    row.query = [=](RemoteInterface& remote) {
        const double value = get(ScpiCmd_Index(remote));
        whole ? Scpi_ReplyInteger(remote, SaturateCast<std::int64_t>(value)) : Scpi_ReplyReal(remote, value);
    };
    row.set = [=](RemoteInterface& remote) {
        const double asked = Scpi_GetRealParam(remote);
        const double value = std::clamp(asked, range.lowest, range.highest);
        const bool refused = value != asked && range.rule == OutOfRange::Refuse;
        ScpiCmd_Finish(remote, refused ? ScpiError::DataOutOfRange : set(ScpiCmd_Index(remote), value));
    };
    return row;
}

ScpiCommandDef Text(ScpiCommandDef row, std::size_t longest, ScpiGetter<std::string> get,
                    ScpiSetter<std::string_view> set) {
    row.takes = {TextParam};
    row.query = [get](RemoteInterface& remote) { Scpi_Reply(remote, get(ScpiCmd_Index(remote))); };
    row.set = [=](RemoteInterface& remote) {
        const std::string_view text = Scpi_GetStringParam(remote);
        if (text.size() > longest) return Scpi_SetError(remote, ScpiError::DataOutOfRange);
        if (HasControlCharacters(text)) return Scpi_SetError(remote, ScpiError::IllegalParameterValue);
        ScpiCmd_Finish(remote, set(ScpiCmd_Index(remote), text));
    };
    return row;
}

}  // namespace shape

ScpiCommandDef KeyCommand(ScpiCommandDef row, Key key) {
    row.set = [key](RemoteInterface&) { ScpiCmd_EmulateKey(key); };
    return row;
}

ScpiCommandDef RawQueryCommand(ScpiCommandDef row, std::function<std::optional<std::string>()> get) {
    row.header = ReplyHeader::Never;
    row.query = [get = std::move(get)](RemoteInterface& remote) {
        if (const std::optional<std::string> bytes = get()) Scpi_Reply(remote, *bytes);
    };
    return row;
}

void ScpiCmd_Finish(RemoteInterface& remote, ScpiError error) {
    error == ScpiError::None ? Menu_CloseAll() : Scpi_SetError(remote, error);
}

void ScpiCmd_EmulateKey(Key key, int value) {
    PanelLocked = false;
    Key_Process(key, value, KeyOrigin::Emulated);
    PanelLocked = RemoteLockArmed.load();
}

void ScpiCmd_SwitchChannel(int channel, bool on) {
    if ((Channels[channel].display != 0) == on) return;
    if (!on) MenuState.bottom = BottomMenu::Ch1 + channel;
    ScpiCmd_EmulateKey(ChannelKeys[channel]);
}

ScpiError RefuseAbsentChannel(const RemoteInterface& remote) {
    return Scpi_GetSuffix(remote) > Sys_AnalogChannelCount ? ScpiError::DeviceSpecific : ScpiError::None;
}
