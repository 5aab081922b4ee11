#pragma once
// The recorder screen's marker readouts as the exact texts it shows.

#include <QString>
#include <cstdint>

namespace tarvik {

// `kursoriaika`: the time between the two time markers (x pixels; a marker left of the grid
// counts as lying on its left edge x0), from the time/div label ("1s", "50ms"). With
// `absolute` ("&Markers  dV && t") and a marker at or left of x0, the time of the visible
// window's start is added: the record's time code over the selected one, the scroll offset
// and the first-sample number of the next page (2000 for a recording). "t: 10.00s" while a
// marker lies left of x0, else "dt: 950.00ms".
struct TimeReadoutInput {
    int t1 = 0;
    int t2 = 0;
    int x0 = 0;
    QString timeDivLabel;
    bool absolute = false;
    int timeCode = 500;
    int recordTimeCode = 500;
    int scrollOffset = 0;
    std::int64_t nextPageFirst = 2000;
};
QString recorderTimeReadout(const TimeReadoutInput& in);

// `kursorivoltit`: the voltage between the two voltage markers (y pixels, at least y0) and the
// level of each against the channel's zero level (a screen value), "dV: 2.00V  (1.00) (-1.00)".
QString recorderVoltageReadout(int v1, int v2, int y0, int rangeIndex, int zeroLevel);

} // namespace tarvik
