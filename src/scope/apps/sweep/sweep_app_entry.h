// What the application list shows of the two sweep applications: their ids, names, help texts and 80 x 60 icons. The
// launcher starts them through App_StartBuiltIn with these ids.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct BuiltInAppEntry {
    int id;
    std::string_view name;
    std::string_view helpText;  // in the markup of the message box
};

inline constexpr int SweepIconWidth = 80;
inline constexpr int SweepIconHeight = 60;

inline constexpr BuiltInAppEntry FraAppEntry{
    4, "FRA",
    "<L><C1>FRA Application:<C0><L>The FRA app measures gain and phase responses of a device-under-test (DUT)<L>by "
    "exciting the system with sinusoidal signals from the built-in AWG.<L>The measured results are depitced in Bode "
    "plot.<E>"};

// Offered where the FRA application is: it sweeps the same generator.
inline constexpr BuiltInAppEntry ImpedanceAppEntry{
    9, "Impedance",
    "<L><C1>Impedance Application:<C0><L>The impedance app measures a resistor, an inductor or a capacitor against a "
    "reference<L>resistor: GEN1 drives both in series, CH1 before the reference resistor and CH2 across<L>the part. "
    "It shows |Z|, theta, R, L or C, ESR and Q or D over frequency.<E>"};

// Rows of '#' (drawn) and '.' (background), 80 wide and 60 high: a Bode plot for the FRA application, and an
// impedance curve over a resistor for the impedance application.
std::vector<std::string> Fra_IconRows();
std::vector<std::string> Imp_IconRows();
