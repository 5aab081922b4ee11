// The spectrum data file: the header's unit, one row per screen column with the largest level
// of its Z + 1 points, the frequency of each row on the linear and the logarithmic axis, and
// ties of the frequency's last digit.

#include "files/SpectrumDataFile.h"

#include <QList>
#include <gtest/gtest.h>

using namespace tarvik;

namespace {

QList<QByteArray> rows(const QByteArray& text) {
    QList<QByteArray> l = text.split('\n');
    if (!l.isEmpty() && l.back().isEmpty()) l.removeLast();
    for (QByteArray& r : l) r.chop(1); // CR
    return l;
}

} // namespace

TEST(SpectrumDataFile, HeaderUnitFollowsTheTimeBase) {
    std::vector<std::int16_t> levels(4096, 0);
    struct Case {
        int t;
        const char* header;
    } cases[] = {{50000, "N\tf/[kHz]\tV/[dBV]"},
                 {30001, "N\tf/[kHz]\tV/[dBV]"},
                 {30000, "N\tf/[MHz]\tV/[dBV]"},
                 {20000, "N\tf/[MHz]\tV/[dBV]"}};
    for (const Case& c : cases) {
        SpectrumFileView v{levels, c.t, 2, false, 1, 3, 4096};
        EXPECT_EQ(rows(spectrumDataText(v)).first(), QByteArray(c.header)) << c.t;
    }
}

TEST(SpectrumDataFile, RowsOfTheLinearAxis) {
    // 1 ms/div: full scale 50 kHz. S = 1 and Z = 3 give the rows e = 1, 4, ..., 64, ...
    std::vector<std::int16_t> levels(4096, 210); // 0 dBV above the bottom: -80 dB + reference
    levels[64] = -20;
    levels[66] = 250; // both in the group 64..67 of row 21
    levels[67] = -128;
    SpectrumFileView v{levels, 100000, 2 /* "1V" */, false, 1, 3, 4096};
    const QByteArray text = spectrumDataText(v);
    EXPECT_TRUE(text.endsWith("\r\n"));
    const QList<QByteArray> r = rows(text);
    ASSERT_EQ(r.size(), 1 + 325); // e < S + 325 Z comes first
    EXPECT_EQ(r[1], QByteArray("0\t0.0122\t-74.0"));
    // p = 64: 64 x 50 / 4096 = 0.78125 rounds half to even; (250 - 210) / 3.1875 - 80 + 6.
    EXPECT_EQ(r[22], QByteArray("21\t0.7812\t-61.5"));
    EXPECT_EQ(r[325], QByteArray("324\t11.8774\t-74.0"));

    // At the end of the record the rows stop before e + Z reaches the points drawn.
    SpectrumFileView tail{levels, 100000, 2, false, 4000, 3, 4096};
    const QList<QByteArray> t = rows(spectrumDataText(tail));
    EXPECT_EQ(t.size(), 1 + 31); // e = 4000 .. 4090 (4093 + 3 = 4096 is not drawn)
    EXPECT_TRUE(t.back().startsWith("30\t49.9268\t"));
}

TEST(SpectrumDataFile, RowsOfTheLogarithmicAxisAndTheReferenceOfEachRange) {
    std::vector<std::int16_t> levels(4096, 210);
    SpectrumFileView v{levels, 100000, 0 /* "5V" */, true, 0, 2, 2560};
    const QList<QByteArray> r = rows(spectrumDataText(v));
    // e = 0 stands for record point 20: 20 x 50 / 4096 kHz; 0 dB above the bottom of "5V".
    EXPECT_EQ(r[1], QByteArray("0\t0.2441\t-60.0"));
    const double references[] = {20, 12.04, 6, 0, -7.959, -13.979};
    for (int range = 0; range < 6; ++range)
        EXPECT_DOUBLE_EQ(spectrumLevelDbV(210, range), -80 + references[range]) << range;
    // Above 0 dBV: no sign. (468 - 210) / 3.1875 - 80 + 0 = 0.94
    std::vector<std::int16_t> loud(4096, 468);
    SpectrumFileView w{loud, 100000, 3 /* "0.5V" */, false, 1, 3, 4096};
    EXPECT_EQ(rows(spectrumDataText(w))[1], QByteArray("0\t0.0122\t0.9"));
}
