// The math views on the screen and the controls they change: the computed traces and the XY
// figure at the pixels of their levels, inverted channel 2, every figure removed by drawing
// it again, and the selection's effects on the time base, markers, persistence and spectrum.

#include "ScreenFixture.h"
#include "analysis/MathChannels.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace tarvik;

namespace {

class MathScreen : public test::Screen {
protected:
    MathScreen() {
        scope.selectRange(0, 2); // "1V"
        scope.selectRange(1, 3); // "0.5V"
    }
    // Both channels flat at a level above their zero levels.
    void flat(int u1, int u2) {
        fillChannel(0, [&](int) { return zero(0) + u1; });
        fillChannel(1, [&](int) { return zero(1) + u2; });
    }
    int zero(int channel) const { return 255 - scope.state().channel[channel].positionValue; }
    std::set<int> mathRows() {
        std::set<int> rows;
        for (const QPoint& p : screen.mathPoints()) rows.insert(p.y());
        return rows;
    }
    MathControls controls() const { return mathControls(scope.state()); }
};

} // namespace

TEST_F(MathScreen, ComputedTracesOnTheRowsOfTheirLevels) {
    flat(64, 64);
    show();
    struct Case {
        MathView view;
        int u2;
        int row; // y of the trace
    };
    for (const Case c :
         {Case{MathView::Sum, 64, T + 32}, Case{MathView::Sum, 65, T + 32},
          Case{MathView::Difference, 64, T + 255 - 159}, Case{MathView::Product, 64, T + 255 - 191},
          Case{MathView::Quotient, 64, T + 255 - 191},
          Case{MathView::Quotient, 0, T - 1}}) { // level 255, under the top frame line
        flat(64, c.u2);
        scope.selectMathView(c.view);
        EXPECT_EQ(mathRows(), std::set<int>{c.row}) << static_cast<int>(c.view) << " " << c.u2;
        EXPECT_TRUE(screen.mathDrawn());
        scope.selectMathView(c.view); // off again
        EXPECT_FALSE(screen.mathDrawn());
    }
    flat(-64, 0);
    scope.selectMathView(MathView::Quotient);
    EXPECT_EQ(mathRows(), std::set<int>{T + 257}); // level 0, under the bottom frame line

    flat(48, 48); // 48 + 24 above the centre: between the grid lines
    scope.selectMathView(MathView::Sum);
    const QRgb math1 = colour(ColorTable::Math1);
    EXPECT_EQ(at(L + 25, T + 255 - 199), math1); // two pixels wide
    EXPECT_EQ(at(L + 25, T + 256 - 199), math1);
    EXPECT_NE(at(L + 25, T + 257 - 199), math1);
}

TEST_F(MathScreen, XYPlotOnItsSquareGraticuleInPlaceOfTheTraces) {
    fillChannel(0, [](int) { return 128; });
    fillChannel(1, [](int) { return 128; });
    show();
    scope.selectMathView(MathView::XY);
    EXPECT_EQ(std::set<int>{T + 127}, mathRows());
    for (const QPoint& p : screen.mathPoints()) EXPECT_EQ(p.x(), L + 326);
    EXPECT_EQ(at(L + 326, T + 127), colour(ColorTable::Math1));
    EXPECT_FALSE(screen.traceDrawn(0) || screen.traceDrawn(1));

    const QRgb grid = colour(ColorTable::Dark_Grid), background = colour(ColorTable::Background);
    for (int i = 0; i <= 8; ++i) {
        EXPECT_EQ(at(L + 197 + 32 * i, T + 16), grid) << i;
        EXPECT_EQ(at(L + 200, T + 32 * i), grid) << i;
    }
    EXPECT_EQ(at(L + 197 + 6, T + 126), grid); // ticks on the centre lines
    EXPECT_EQ(at(L + 323, T + 13), grid);
    EXPECT_EQ(at(L + 150, T + 32), background); // no divisions outside the square
    EXPECT_EQ(at(L + 500, T + 16), background);
    EXPECT_EQ(at(L - 1, T + 100), colour(ColorTable::Bright_Grid)); // the frame stays
    EXPECT_EQ(at(L + 651, T + 100), colour(ColorTable::Bright_Grid));
}

TEST_F(MathScreen, EveryViewDrawnTwiceRestoresTheImage) {
    fillChannel(0, [](int k) { return 128 + static_cast<int>(100 * std::sin(k / 40.0)); });
    fillChannel(1, [](int k) { return (k / 50) % 2 ? 30 : 220; });
    scope.setTriggerOn(true);
    scope.setTriggerSource(trig::SourceCh2);
    scope.setTriggerLevel(40);
    show();
    for (MathView view : {MathView::Sum, MathView::Difference, MathView::Product, MathView::Quotient,
                          MathView::XY, MathView::InvertCh2}) {
        SCOPED_TRACE(static_cast<int>(view));
        scope.selectMathView(view);
        const QImage drawn = screen.canvas().image().copy();
        screen.poisto();
        const QImage erased = screen.canvas().image().copy();
        EXPECT_NE(drawn, erased);
        screen.clean(); // a fresh screen with nothing drawn on it
        EXPECT_EQ(screen.canvas().image(), erased);
        screen.piirrot();
        EXPECT_EQ(screen.canvas().image(), drawn);
        screen.setDotJoin(false);
        screen.poisto();
        EXPECT_EQ(screen.canvas().image(), erased);
        screen.setDotJoin(true);
        scope.selectMathView(view);
    }
}

TEST_F(MathScreen, TheWalkNeverReadsPastAChannelsLastPoint) {
    fillChannel(
        0, [&](int k) { return k == 0 ? 255 : zero(0); }); // channel 1's first point follows channel 2's last
    fillChannel(1, [&](int) { return zero(1); });
    scope.selectTimebase(QStringLiteral("5ms"));
    show();
    scope.SpeedButtonSingleClick(false);
    scope.selectTimebase(QStringLiteral("2ms")); // 0.8 points per pixel: fractional positions
    scope.setHorizontalPosition(1000);           // to the record's end
    scope.selectMathView(MathView::Sum);
    ASSERT_GT(screen.mathPoints().size(), 20u);
    EXPECT_EQ(mathRows(), std::set<int>{T + 128});
    for (const QPoint& p : screen.tracePoints(1)) EXPECT_EQ(p.y(), T + 128);
}

TEST_F(MathScreen, InvertedChannelTwoInTheMath2Colour) {
    flat(0, 64);
    scope.setTriggerOn(true);
    scope.setTriggerSource(trig::SourceCh2);
    scope.setTriggerLevel(40);
    const QString level = triggerLevelText(scope.state());
    const int position = scope.state().channel[1].positionValue;
    const int row = T + zero(1) + 64; // level v drawn where 255 - v would be
    show();
    scope.selectMathView(MathView::InvertCh2);
    EXPECT_TRUE(scope.state().invertCh2);
    EXPECT_EQ(scope.state().channel[1].positionValue, 255 - position);
    for (const QPoint& p : screen.tracePoints(1)) EXPECT_EQ(p.y(), row);
    const QRgb math2 = colour(ColorTable::Math2);
    EXPECT_EQ(at(L + 25, screen.tracePoints(1).front().y()), math2);
    EXPECT_EQ(at(L + 2, T + 216), colour(ColorTable::Ch2)); // the level marker mirrored: 256 - 40
    EXPECT_EQ(at(L + 2, T + 217), colour(ColorTable::Ch2));
    EXPECT_NE(at(L + 2, T + 41), colour(ColorTable::Ch2));
    EXPECT_EQ(triggerLevelText(scope.state()), level); // the level's voltage is the same
    int labelPixels = 0;
    for (int y = 0; y < T - 2; ++y)
        for (int x = L + 70; x < L + 120; ++x) labelPixels += at(x, y) == math2;
    EXPECT_GT(labelPixels, 10);
    scope.setMathButton(false); // the normal display returns
    EXPECT_FALSE(scope.state().invertCh2);
    EXPECT_EQ(scope.state().channel[1].positionValue, position);
    EXPECT_EQ(at(L + 2, T + 41), colour(ColorTable::Ch2));
}

TEST_F(MathScreen, SelectionAndViewButtonChangeTheControls) {
    // The product at 0.1 us/div: to 0.5 us/div, the interpolated steps off while it is shown.
    scope.selectTimebase(QStringLiteral("0.1us"));
    scope.selectMathView(MathView::Product);
    EXPECT_EQ(scope.state().timebase.timeDivText, QStringLiteral("0.5us"));
    EXPECT_FALSE(controls().fastTimebases);
    scope.selectTimebase(QStringLiteral("0.2us"));
    scope.selectMathView(MathView::Sum); // replaces the product
    EXPECT_EQ(scope.state().mathSelection, MathView::Sum);
    EXPECT_EQ(scope.state().timebase.timeDivText, QStringLiteral("0.5us"));
    EXPECT_TRUE(controls().fastTimebases);

    // XY with the markers on: markers off and greyed, channel switches disabled.
    screen.setScopeMarkers(true);
    QSignalSpy markers(&screen, &ScopeScreen::scopeMarkersChanged);
    scope.selectMathView(MathView::XY);
    EXPECT_FALSE(screen.scopeMarkers());
    EXPECT_EQ(markers.count(), 1);
    EXPECT_FALSE(controls().scopeMarkers);
    EXPECT_FALSE(controls().channelSwitches);
    EXPECT_FALSE(controls().autoset);
    scope.setMathButton(false); // released: the two channels again
    EXPECT_FALSE(scope.state().mathView);
    EXPECT_TRUE(controls().channelSwitches && controls().scopeMarkers && controls().autoset);
    scope.setMathButton(true);
    EXPECT_FALSE(controls().channelSwitches);

    scope.selectMathView(MathView::XY); // switched off: everything usable again
    const MathControls c = controls();
    EXPECT_EQ(scope.state().mathSelection, MathView::None);
    EXPECT_FALSE(scope.state().mathButtonDown);
    EXPECT_TRUE(c.mathItems && c.viewButton && c.channelSwitches && c.fastTimebases && c.scopeMarkers &&
                c.autoset);
}

TEST_F(MathScreen, ViewsGiveUpPersistence) {
    struct Case {
        MathView view;
        bool releasedInMode1;
    };
    for (const Case c :
         {Case{MathView::Sum, true}, Case{MathView::Difference, true}, Case{MathView::Product, true},
          Case{MathView::Quotient, false}, Case{MathView::XY, false}, Case{MathView::InvertCh2, false}}) {
        for (int mode : {1, 2, 3}) {
            SCOPED_TRACE(testing::Message() << static_cast<int>(c.view) << " mode " << mode);
            const PersistenceState& p = scope.state().persistence;
            if (mode == 1) scope.NormalPersistence1Click();
            if (mode == 2) scope.PersistencewithIntensityGrading1Click();
            if (mode == 3) scope.VariablePersistence1Click();
            scope.SpeedButton23Click(true);
            ASSERT_TRUE(scope.state().persistDown);
            scope.selectMathView(c.view);
            const bool counting = mode != 1, drops = c.view != MathView::InvertCh2;
            EXPECT_EQ(scope.state().persistDown, !(c.releasedInMode1 || (counting && drops)));
            EXPECT_EQ(p.persistEnabled, !(counting && drops));
            EXPECT_EQ(p.modeItemsEnabled, !drops);
            scope.selectMathView(c.view);
            EXPECT_TRUE(p.persistEnabled && p.modeItemsEnabled);
            scope.SpeedButton23Click(false);
        }
    }
}

TEST_F(MathScreen, SpectrumModeReleasesTheViewButtonAndDisablesTheItems) {
    flat(64, 64);
    show();
    scope.SpeedButtonSingleClick(false);
    scope.selectMathView(MathView::Sum);
    scope.fft1Click();
    EXPECT_FALSE(scope.state().mathButtonDown);
    EXPECT_FALSE(scope.state().mathView);
    EXPECT_FALSE(screen.mathDrawn());
    EXPECT_FALSE(controls().mathItems || controls().viewButton || controls().autoset);
    scope.selectMathView(MathView::Product); // the items do nothing here
    scope.setMathButton(true);
    EXPECT_EQ(scope.state().mathSelection, MathView::Sum);
    EXPECT_FALSE(scope.state().mathButtonDown);
    scope.SpeedButton22Click();
    EXPECT_TRUE(controls().mathItems && controls().viewButton && controls().autoset);
    EXPECT_FALSE(scope.state().mathButtonDown); // up until pressed again
    scope.setMathButton(true);
    EXPECT_TRUE(screen.mathDrawn());
}
