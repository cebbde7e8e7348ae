// Where a side key leads: the side menu that its press asks for, and the key that the VARIABLE knob is given.
#include <functional>

#include "base/casts.h"
#include "menu_fixture.h"
#include "scope/awg/awg_model.h"
#include "scope/calibration/calibration.h"
#include "scope/trigger/trigger_settings.h"

namespace {

constexpr int KnobBefore = 9;  // a knob key that no side menu has: a press that gives none leaves it
constexpr SideMenu Stays = SideMenu::None;

struct SideKeyCase {
    BottomMenu bottom;
    SideMenu menu;
    int key;
    SideMenu opens;  // Stays: the press asks for no other side menu
    int knob;        // the knob key afterwards
    std::function<void()> arrange = {};
};

class SideKeyActions : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        trigger = Trigger;
        generator = AwgSettingsBlock;
    }
    void TearDown() override {
        Restore();
        MenuFixture::TearDown();
    }
    void Restore() {
        CalServiceLevel = NormalLevel;
        CalExtendedService = false;
        Trigger = trigger;
        AwgSettingsBlock = generator;
    }

    // Presses the key with its menu shown, as the front panel would.
    static void Press(const SideKeyCase& c) {
        Reset();
        MenuState.bottom = MenuState.pendingBottom = c.bottom;
        MenuState.side = MenuState.pendingSide = c.menu;
        Menu_SetKnobKey(KnobBefore);
        if (c.arrange) c.arrange();
        Menu_SideKeyAction(c.menu, c.key);
    }

    TriggerSettings trigger{};
    decltype(AwgSettingsBlock) generator{};
};

void WaveformOfOutput1(int code) { Awg_Output(0).waveform = static_cast<decltype(Awg_Output(0).waveform)>(code); }

TEST_F(SideKeyActions, KeysLeadToTheirPagesAndHandTheKnobOn) {
    using enum SideMenu;
    const BottomMenu utility = BottomMenu::Utility, generator = BottomMenu::GeneratorCh1;
    const SideKeyCase cases[] = {
        // The system pages form a ring; the service pages join it only at a service level.
        {utility, SystemPage1, 5, SystemPage2, KnobBefore},
        {utility, SystemPage2, 1, SelfCal, KnobBefore},
        {utility, SystemPage2, 2, Stays, KnobBefore},
        {utility, SystemPage2, 3, Stays, KnobBefore},
        {utility, SystemPage2, 2, FactoryBandwidth, KnobBefore, [] { CalServiceLevel = 3; }},
        {utility, SystemPage2, 3, SelfCalFactory, KnobBefore, [] { CalServiceLevel = 3; }},
        {utility, SystemPage3, 5, SystemPage1, KnobBefore, [] { CalServiceLevel = 1; }},
        {utility, SystemPage3, 5, SystemPage4, KnobBefore, [] { CalServiceLevel = 2; }},
        {utility, SystemPage3, 5, SystemPage4, KnobBefore, [] { CalExtendedService = true; }},
        {utility, SystemPage3, 2, QrCode, KnobBefore},
        {utility, SystemPage4, 4, Stays, KnobBefore},
        {utility, SystemPage5, 5, SystemPage1, KnobBefore},
        {utility, InputOutput, 1, UsbDevicePort, 5},
        {utility, InputOutput, 3, Stays, KnobBefore},
        {utility, Rs232, 5, InputOutput, KnobBefore},
        // The card information keeps its page and moves the knob between its two values.
        {utility, LaCal, 3, LaCardInfo, 4},
        {utility, LaCardInfo, 3, Stays, 3},
        {utility, LaCardInfo, 4, Stays, 4},
        {utility, LaCardInfo, 5, LaCal, KnobBefore},
        // Bus 1's second SPI page takes the knob to its word size; bus 2's leaves the knob.
        {BottomMenu::Bus1Spi, Bus1SpiConfig, 5, Bus1SpiWordConfig, 1},
        {BottomMenu::Bus2Spi, Bus2SpiConfig, 5, Bus2SpiWordConfig, KnobBefore},
        {BottomMenu::Math, MathExpression, 2, MathVariable1, 3},
        {BottomMenu::Math, MathExpressionEdit, 5, MathExpression, 4},
        // A waveform's page gives the knob to what the waveform has: DC its offset, the others their frequency.
        {generator, GeneratorWaveformList, 2, GeneratorWaveformFirst + 9, 1, [] { WaveformOfOutput1(9); }},
        {generator, GeneratorWaveformList, 2, GeneratorWaveformFirst + 5, 3, [] { WaveformOfOutput1(5); }},
        {generator, GeneratorWaveformList, 2, GeneratorWaveformFirst + 6, 2, [] { WaveformOfOutput1(6); }},
        {generator, GeneratorModulation, 5, Stays, KnobBefore},  // the built-in generator has one modulation page
        {generator, GeneratorParamFirst + 4, 5, Stays, KnobBefore},
        {generator, GeneratorParamFirst + 5, 5, Stays, KnobBefore},
        {generator, GeneratorBurstCycles, 5, GeneratorBurstTrigger, 4},
        // The tolerance page opens with the knob where it was: its keys hand it to a tolerance.
        {BottomMenu::MaskTest, MaskAuto, 2, MaskTolerance, KnobBefore},
        {BottomMenu::MaskTest, MaskUser, 2, MaskEdit, 1},
        {BottomMenu::FraMain, FraGeneratorSetup, 5, FraSweepSetup, 4},
        {BottomMenu::ImpedanceMain, ImpSweepSetup, 5, ImpSweepSetup2, 2},
        // The attenuation of the external input is no key of a channel source.
        {BottomMenu::TriggerRunt, TriggerAnalogSource, 4, Stays, KnobBefore},
    };
    for (const SideKeyCase& c : cases) {
        Press(c);
        const SideMenu expected = c.opens == Stays ? c.menu : c.opens;
        EXPECT_EQ(MenuState.pendingSide, expected) << "side menu " << Index(c.menu) << " key " << c.key;
        EXPECT_EQ(Menu_KnobKey(), c.knob) << "side menu " << Index(c.menu) << " key " << c.key;
        Restore();
    }
}

// Called for a side menu that is not shown, as a remote command or a calibration step calls it, a key that leads on
// asks for its page all the same; a key that only acts there leaves the menus alone.
TEST_F(SideKeyActions, ADirectCallLeadsOnAsAPressDoes) {
    Reset();
    MenuState.bottom = MenuState.pendingBottom = BottomMenu::Utility;
    MenuState.side = MenuState.pendingSide = SideMenu::InputOutput;
    Menu_SideKeyAction(SideMenu::SystemPage1, 5);
    EXPECT_EQ(MenuState.pendingSide, SideMenu::SystemPage2);
    EXPECT_EQ(MenuState.previousSide, SideMenu::InputOutput);

    MenuState.pendingSide = SideMenu::InputOutput;
    Menu_SetKnobKey(KnobBefore);
    Menu_SideKeyAction(SideMenu::LaCardInfo, 3);  // its press moves the knob of the menu that it belongs to
    EXPECT_EQ(MenuState.pendingSide, SideMenu::InputOutput);
}

}  // namespace
