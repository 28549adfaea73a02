/*
 * Checks the text helpers for FRF results. ModeLine formats one mode as a line of text, and
 * FrfUnitText picks the unit of H from the settings. ResponseUnitFromText, FrfTypeFromText and
 * FrfEstimateFromText turn option words into enum values; for unknown words they throw a message
 * that lists the accepted words.
 */
#include "spectrum/FrfText.h"
#include "common/ErrorOf.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

// Frequency is printed with two decimals and damping as a percent with three (0.0100349 gives
// 1.003 %). |H| keeps four significant figures: 12.3449 gives 12.34, 1234.56 gives 1235,
// 0.000123456 gives 0.0001235, and 123456 switches to 1.235e+05. The line number inside each TMode
// (3, 9, 1) does not appear in the text.
TEST(FrfText, ModeLines) {
    struct Case {
        TMode mode;
        const char* unit;
        const char* line;
    } cases[] = {
        {{TModeEstimate(180.0174, 0.0100349), 12.3449, 3},
         "(m/s^2)/N",
         "mode 1  f 180.02 Hz  damping 1.003 %  |H| 12.34 (m/s^2)/N"},
        {{TModeEstimate(1240.456, 0.005052), 50.24, 9},
         "(m/s)/N",
         "mode 2  f 1240.46 Hz  damping 0.505 %  |H| 50.24 (m/s)/N"},
        {{TModeEstimate(99.999, 0.12345), 1234.56, 1},
         "m/N",
         "mode 3  f 100.00 Hz  damping 12.345 %  |H| 1235 m/N"},
        {{TModeEstimate(20, 0.0001), 0.000123456, 1},
         "FS/FS",
         "mode 4  f 20.00 Hz  damping 0.010 %  |H| 0.0001235 FS/FS"},
        {{TModeEstimate(5000, 0.02), 123456.0, 1},
         "Pa/N",
         "mode 5  f 5000.00 Hz  damping 2.000 %  |H| 1.235e+05 Pa/N"},
    };
    int k = 1;
    for (const Case& c : cases)
        EXPECT_EQ(ModeLine(k++, c.mode, c.unit), c.line);
    // A decimal-comma locale changes nothing.
    std::string saved = std::setlocale(LC_ALL, nullptr);
    // The comma-locale check runs only when one of the two locale names exists on the host. The
    // saved locale is restored afterwards so later tests format as before.
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") || std::setlocale(LC_ALL, "de_DE.utf8")) {
        EXPECT_EQ(ModeLine(1, cases[0].mode, cases[0].unit), cases[0].line);
        std::setlocale(LC_ALL, saved.c_str());
    }
}

TEST(FrfText, UnitsOfH) {
    struct Case {
        TFrfType type;
        TResponseUnit unit;
        bool calibrated;
        const char* text;
    } cases[] = {
        {ftAccelerance, ruG, true, "(m/s^2)/N"},
        {ftAccelerance, ruMetrePerSecond2, true, "(m/s^2)/N"},
        {ftMobility, ruG, true, "(m/s)/N"},
        {ftReceptance, ruMetrePerSecond2, true, "m/N"},
        {ftAccelerance, ruPascal, true, "Pa/N"},
        {ftAccelerance, ruG, false, "FS/FS"},
        {ftMobility, ruG, false, "FS/FS"},
    };
    for (const Case& c : cases) {
        TFrfSettings s;
        s.Type = c.type;
        s.Calibration.ResponseUnit = c.unit;
        // Setting both sensitivities to 1 is what makes a case calibrated; with the defaults the
        // unit reads FS/FS whatever the type or response unit.
        if (c.calibrated) s.Calibration.ForceSensitivity = s.Calibration.ResponseSensitivity = 1;
        EXPECT_EQ(FrfUnitText(s), c.text);
    }
}

TEST(FrfText, OptionWords) {
    EXPECT_EQ(ResponseUnitFromText("g"), ruG);
    EXPECT_EQ(ResponseUnitFromText("m/s2"), ruMetrePerSecond2);
    EXPECT_EQ(ResponseUnitFromText("m/s^2"), ruMetrePerSecond2);
    EXPECT_EQ(ResponseUnitFromText("Pa"), ruPascal);
    EXPECT_EQ(ErrorOf([] { ResponseUnitFromText("psi"); }),
              "Unknown response unit 'psi': use g, m/s2 or Pa");
    // Capitalised words such as Receptance and H2 parse as well as lower-case ones.
    EXPECT_EQ(FrfTypeFromText("mobility"), ftMobility);
    EXPECT_EQ(FrfTypeFromText("Receptance"), ftReceptance);
    EXPECT_EQ(FrfTypeFromText("accelerance"), ftAccelerance);
    EXPECT_EQ(ErrorOf([] { FrfTypeFromText("inertance2"); }),
              "Unknown FRF type 'inertance2': use accelerance, mobility or receptance");
    EXPECT_EQ(FrfEstimateFromText("h1"), feH1);
    EXPECT_EQ(FrfEstimateFromText("H2"), feH2);
    EXPECT_EQ(ErrorOf([] { FrfEstimateFromText("h3"); }), "Unknown estimator 'h3': use h1 or h2");
}
