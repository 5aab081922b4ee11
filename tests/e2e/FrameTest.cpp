// Frames for people and scripts: `tarvik-remote frame` against the virtual instrument's known
// signals (channel 1 a 1 kHz sine of 1.5 V amplitude on 0.5 V, channel 2 a 1 kHz square of
// ±1 V) gives seconds and volts; --count takes consecutive frames, --output writes a file only
// when every frame is in.

#include "ProgramFixture.h"

#include <QDir>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

using tarvik::test::lines;
using tarvik::test::readAll;
using tarvik::test::waitUntil;

class Frames : public tarvik::test::ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        writeIni("[Menu]\r\nHWdialog=0\r\n");
    }
    // The program on the virtual instrument, running.
    void startRunning(const QStringList& simOptions) {
        startSim(simOptions);
        startProgram(QStringLiteral("socket:") + socket);
        // Start-up is done when the firmware query (code 15, its last report) has gone out.
        ASSERT_TRUE(waitUntil([&] {
            const QList<QByteArray> sent = lines(log);
            return std::any_of(sent.begin(), sent.end(),
                               [](const QByteArray& r) { return r.startsWith("0f "); });
        })) << programOutput().toStdString();
        ASSERT_EQ(remote({QStringLiteral("run")}).exitCode, 0);
    }
    QStringList frameCommand(const QStringList& options) {
        return QStringList{QStringLiteral("frame")} + options +
               QStringList{QStringLiteral("--timeout"), QStringLiteral("20000")};
    }
};

// Columns of a CSV text after its header line.
std::vector<std::vector<double>> columns(const QString& text, int count) {
    std::vector<std::vector<double>> c(count);
    const QStringList rows = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (int r = 1; r < rows.size(); ++r) {
        const QStringList cells = rows[r].split(QLatin1Char(','));
        if (cells.size() != count) return {};
        for (int i = 0; i < count; ++i) c[i].push_back(cells[i].toDouble());
    }
    return c;
}

// Times at which `v` rises through `level`, interpolated between samples.
std::vector<double> risingCrossings(const std::vector<double>& t, const std::vector<double>& v,
                                    double level) {
    std::vector<double> at;
    for (std::size_t i = 1; i < v.size(); ++i)
        if (v[i - 1] < level && v[i] >= level)
            at.push_back(t[i - 1] + (level - v[i - 1]) / (v[i] - v[i - 1]) * (t[i] - t[i - 1]));
    return at;
}

} // namespace

TEST_F(Frames, CsvGivesSecondsAndVoltsOfTheKnownSignals) {
    startRunning({QStringLiteral("--no-noise")});
    const auto r = remote(frameCommand({QStringLiteral("--csv")}));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList rows = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), 1 + 1024);
    EXPECT_EQ(rows[0], QStringLiteral("time_s,ch1_v,ch2_v"));
    // 1 ms/div: 25000 samples per second, every time written exactly.
    EXPECT_TRUE(rows[1].startsWith(QStringLiteral("0.00000,"))) << rows[1].toStdString();
    EXPECT_TRUE(rows[1024].startsWith(QStringLiteral("0.04092,"))) << rows[1024].toStdString();

    const auto c = columns(r.out, 3);
    ASSERT_EQ(c.size(), 3u);
    const std::vector<double>&t = c[0], &ch1 = c[1], &ch2 = c[2];
    const double level = 2.0 / 32; // one level at 2 V/div
    const auto [low, high] = std::minmax_element(ch1.begin(), ch1.end());
    EXPECT_NEAR((*high - *low) / 2, 1.5, level);
    EXPECT_NEAR((*high + *low) / 2, 0.5, level);
    // Every rising crossing of the middle one period after the last, within one sample.
    const std::vector<double> crossings = risingCrossings(t, ch1, (*high + *low) / 2);
    ASSERT_GE(crossings.size(), 39u); // 40.96 ms of a 1 kHz sine
    for (std::size_t i = 1; i < crossings.size(); ++i)
        EXPECT_NEAR(crossings[i] - crossings[i - 1], 0.001, 1.0 / 25000) << "crossing " << i;
    for (double v : ch2) ASSERT_NEAR(std::abs(v), 1.0, level) << "the square wave is at ±1 V";
}

TEST_F(Frames, CountTakesConsecutiveFramesAndOutputWritesThemAtOnce) {
    const QString sent = dir.file(QStringLiteral("sent.txt"));
    startRunning({QStringLiteral("--frames"), sent}); // with noise: no two frames alike
    const QString file = dir.file(QStringLiteral("out/frames.csv"));
    QDir().mkpath(dir.file(QStringLiteral("out")));
    const auto r =
        remote(frameCommand({QStringLiteral("--count"), QStringLiteral("5"), QStringLiteral("--raw"),
                             QStringLiteral("--csv"), QStringLiteral("--output"), file}));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());

    // Five frames, numbered, each one the instrument sent, each later than the one before.
    const QList<QByteArray> sentFrames = lines(sent);
    const QStringList rows = QString::fromLatin1(readAll(file)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), 5 * (1 + 1024) + 1) << rows.value(0).toStdString();
    EXPECT_TRUE(rows[0].startsWith(QStringLiteral("# frame=1 sample_rate=25000 "))) << rows[0].toStdString();
    EXPECT_EQ(rows[1], QStringLiteral("frame,sample,ch1,ch2"));
    qsizetype previous = -1;
    int row = 2;
    for (int n = 1; n <= 5; ++n) {
        if (n > 1) {
            EXPECT_TRUE(rows[row].startsWith(QStringLiteral("# frame=%1 ").arg(n)))
                << rows[row].toStdString();
            ++row;
        }
        QByteArray ch1, ch2;
        for (int i = 0; i < 1024; ++i, ++row) {
            const QStringList cells = rows[row].split(QLatin1Char(','));
            ASSERT_EQ(cells.size(), 4) << rows[row].toStdString();
            ASSERT_EQ(cells[0].toInt(), n);
            ASSERT_EQ(cells[1].toInt(), i);
            ch1.append(static_cast<char>(cells[2].toInt()));
            ch2.append(static_cast<char>(cells[3].toInt()));
        }
        const qsizetype at = sentFrames.indexOf(ch1.toHex() + ch2.toHex());
        ASSERT_GE(at, 0) << "frame " << n << " is none the instrument sent";
        EXPECT_GT(at, previous) << "frame " << n << " is not newer than frame " << n - 1;
        previous = at;
    }

    // No frame comes once Run is released: the file stays as it was and no temporary is left.
    ASSERT_EQ(remote({QStringLiteral("stop")}).exitCode, 0);
    const QByteArray before = readAll(file);
    const auto late =
        remote({QStringLiteral("frame"), QStringLiteral("--count"), QStringLiteral("2"),
                QStringLiteral("--output"), file, QStringLiteral("--timeout"), QStringLiteral("300")});
    EXPECT_EQ(late.exitCode, 1);
    EXPECT_TRUE(late.err.contains(QStringLiteral("frames.csv not written"))) << late.err.toStdString();
    EXPECT_EQ(readAll(file), before);
    EXPECT_EQ(QDir(dir.file(QStringLiteral("out"))).entryList(QDir::Files),
              QStringList{QStringLiteral("frames.csv")});
    stopProgram();
}
