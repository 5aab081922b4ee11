// Transports and the device link: the report queue, time-outs and errors that never leave
// stale bytes, a lost or unopenable instrument, and the socket back end against the virtual
// instrument's server.

#include "device/DeviceLink.h"
#include "device/HidapiTransport.h"
#include "device/SocketTransport.h"
#include "device/sim/SimServer.h"
#include "device/sim/SimulatedTransport.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace tarvik;

namespace {

// Every byte is set to `value`, so a later comparison with Payload{} shows whether a failed read
// cleared the caller's buffer, as with 0xAB at 171 and 7 at 196.
Payload filled(std::uint8_t value) {
    Payload p;
    p.fill(value);
    return p;
}

// Waits with a bound (real time: the threads under test run on it).
bool waitFor(const std::function<bool()>& done, int limitMs = 5000) {
    // Polls `done` about once per millisecond for at most `limitMs` rounds, then asks once more,
    // so a condition met during the last sleep still counts as success.
    for (int i = 0; i < limitMs && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return done();
}

// Only byte 0 carries the code; the rest stay zero, so the model sees a one-byte command padded to
// a full report.
Payload command(std::uint8_t code) {
    Payload p{};
    p[0] = code;
    return p;
}

} // namespace

// Forty reports filled with 0..39 go into a queue that keeps 32, so reports 0..7 are dropped,
// counted by dropped(), and the first pop yields the report filled with 8.
TEST(ReportQueue, KeepsTheNewest32AndReportsFailureAfterDraining) {
    ReportQueue queue;
    for (int i = 0; i < 40; ++i) queue.push(filled(static_cast<std::uint8_t>(i)));
    EXPECT_EQ(queue.size(), 32u);
    EXPECT_EQ(queue.dropped(), 8u);
    Payload p{};
    // With a report waiting, a zero time-out still returns it at once.
    ASSERT_EQ(queue.pop(p, 0), IoStatus::Ok);
    EXPECT_EQ(p[0], 8); // the oldest eight were dropped
    queue.clear();
    // After clear() nothing is queued, so the 5 ms wait ends in Timeout rather than Ok.
    EXPECT_EQ(queue.pop(p, 5), IoStatus::Timeout);
    queue.push(filled(99));
    queue.fail();
    EXPECT_EQ(queue.pop(p, 0), IoStatus::Ok);       // what arrived before the failure is still read
    EXPECT_EQ(queue.pop(p, 1000), IoStatus::Error); // and then the failure, without waiting
}

// The notify callback only counts calls here, so `told` shows how many times the queue reported
// that a watch was met.
TEST(ReportQueue, TellsOnceWhenTheWatchedInputHasArrived) {
    ReportQueue queue;
    int told = 0;
    queue.setNotify([&] { ++told; });
    Payload status{};
    Payload completion{};
    completion[0] = 100;
    completion[1] = 200;

    for (int i = 0; i < 40; ++i) queue.push(status); // nothing watched: nothing told
    EXPECT_EQ(told, 0);
    queue.clear();

    // A watch is a report count plus an optional leading byte pair; {0, {100, 200}} waits for a
    // report starting 100, 200, and {3, nullopt} waits for three reports.
    struct Case {
        const char* what;
        InputWatch watch;
        std::vector<Payload> arrivals;
        int toldAfterLast; // the arrival that meets the watch is the last one
    };
    const Case cases[] = {
        {"a leading pair", {0, std::array<std::uint8_t, 2>{100, 200}}, {status, status, completion}, 1},
        {"a count", {3, std::nullopt}, {status, completion, status}, 1},
        {"a count above the queue's size: told before the oldest is dropped",
         {40, std::nullopt},
         std::vector<Payload>(32, status),
         1},
    };
    // Each case starts from an empty queue and a zero count, so reports left by the previous case
    // cannot meet the new watch early.
    for (const Case& c : cases) {
        queue.clear();
        told = 0;
        queue.watch(c.watch);
        // Every arrival but the last is pushed first, and `told` must still be 0; the third case
        // pushes 31 statuses, and only the 32nd, which fills the queue, meets its count of 40.
        for (std::size_t i = 0; i + 1 < c.arrivals.size(); ++i) queue.push(c.arrivals[i]);
        EXPECT_EQ(told, 0) << c.what;
        queue.push(c.arrivals.back());
        EXPECT_EQ(told, c.toldAfterLast) << c.what;
        queue.push(completion); // once: a reader that wants more sets another watch
        EXPECT_EQ(told, c.toldAfterLast) << c.what;
    }

    // Input already waiting that meets a new watch is told at once.
    told = 0;
    // The last case left 32 reports with the completion newest, so a count of 2 and then the 100,
    // 200 pair are both met by input already waiting; after clear() the same pair watch stays
    // untold.
    queue.watch({2, std::nullopt});
    EXPECT_EQ(told, 1);
    queue.watch({0, std::array<std::uint8_t, 2>{100, 200}});
    EXPECT_EQ(told, 2);
    queue.clear();
    queue.watch({0, std::array<std::uint8_t, 2>{100, 200}});
    EXPECT_EQ(told, 2);
}

// `silent` makes the model answer nothing, so the 10 ms read times out; the 0xAB fill must be
// replaced by zeros.
TEST(DeviceLink, FailedReadsNeverLeaveStaleBytes) {
    sim::InstrumentModel model;
    DeviceLink link(std::make_unique<sim::SimulatedTransport>(model));
    ASSERT_EQ(link.OpenDeviceW(), 0);
    Payload buffer = filled(0xAB);
    model.silent = true;
    EXPECT_EQ(link.USBRead(buffer, 10), IoStatus::Timeout);
    EXPECT_EQ(buffer, Payload{});
    EXPECT_TRUE(link.deviceOpened()); // a time-out alone does not lose the device
}

// The 65-byte array starts with 14 and is zero after it; lengths 0 and 65 are refused before any
// byte reaches the model, and the refusal does not close the link.
TEST(DeviceLink, WriteLengthsOutside1To64AreRejected) {
    sim::InstrumentModel model;
    DeviceLink link(std::make_unique<sim::SimulatedTransport>(model));
    ASSERT_EQ(link.OpenDeviceW(), 0);
    const std::uint8_t bytes[65] = {14};
    EXPECT_EQ(link.USBWrite(bytes, 0), IoStatus::Error);
    EXPECT_EQ(link.USBWrite(bytes, 65), IoStatus::Error);
    EXPECT_TRUE(model.received().empty());
    EXPECT_EQ(link.USBWrite(bytes, 64), IoStatus::Ok);
    EXPECT_TRUE(link.deviceOpened());
}

// The spy counts deviceLost emissions; the first failed read closes the link, and later reads and
// writes on the closed link fail without a second emission.
TEST(DeviceLink, LostInstrumentClosesOnceAndCanBeReopened) {
    sim::InstrumentModel model;
    DeviceLink link(std::make_unique<sim::SimulatedTransport>(model));
    QSignalSpy lost(&link, &DeviceLink::deviceLost);
    ASSERT_EQ(link.OpenDeviceW(), 0);
    model.disconnected = true;
    Payload buffer = filled(7);
    EXPECT_EQ(link.USBRead(buffer, 10), IoStatus::Error);
    EXPECT_EQ(buffer, Payload{});
    EXPECT_FALSE(link.deviceOpened());
    EXPECT_EQ(link.USBRead(buffer, 10), IoStatus::Error); // closed now: no second loss
    const std::uint8_t stop = 9;
    EXPECT_EQ(link.USBWrite(&stop, 1), IoStatus::Error);
    EXPECT_EQ(lost.count(), 1);

    // test2() reopens the link once the model is connected again, which clears noHardwareResponse.
    model.disconnected = false; // plugged in again: "Hardware Setup..." opens it
    link.test2();
    EXPECT_FALSE(link.noHardwareResponse());
    EXPECT_TRUE(link.deviceOpened());
}

// A raw pointer is kept so the test can change openRefused after the link owns the transport; the
// link keeps it alive for the whole test.
TEST(DeviceLink, InstrumentThatCannotBeOpenedCountsAsNone) {
    sim::InstrumentModel model;
    auto* transport = new sim::SimulatedTransport(model);
    transport->openRefused = true;
    DeviceLink link{std::unique_ptr<Transport>(transport)};
    EXPECT_EQ(link.OpenDeviceW(), -1);
    link.test0();
    EXPECT_TRUE(link.noHardwareResponse());
    EXPECT_FALSE(link.deviceOpened());
    // The error text from the refused open is kept by the link and read back through lastError().
    EXPECT_TRUE(link.lastError().contains(QStringLiteral("Permission denied")));

    transport->openRefused = false;
    link.test0();
    EXPECT_FALSE(link.noHardwareResponse());
    EXPECT_TRUE(link.deviceOpened());
}

// With no device matching the two numbers, open fails, the error names them in lower-case hex, and
// a read on the unopened transport returns Error and zeroes the buffer even with a zero time-out.
TEST(HidapiTransport, NoMatchingInstrumentIsReportedNotFatal) {
    HidapiTransport transport(0xFFFE, 0xFFFE);
    QString error;
    EXPECT_FALSE(transport.open(&error));
    EXPECT_FALSE(transport.isOpen());
    EXPECT_TRUE(error.contains(QStringLiteral("fffe:fffe"))) << error.toStdString();
    Payload buffer = filled(1);
    EXPECT_EQ(transport.read(buffer, 0), IoStatus::Error);
    EXPECT_EQ(buffer, Payload{});
}

// `path` is declared after `dir`, so it is initialised from the already created temporary
// directory; each test gets its own socket file.
class SocketTransportTest : public ::testing::Test {
protected:
    test::TempDir dir;
    QString path = dir.file(QStringLiteral("sim.sock"));
};

// Nothing listens at the path, so open fails and the error names the path.
TEST_F(SocketTransportTest, NoServerMeansNoInstrument) {
    SocketTransport transport(path);
    QString error;
    EXPECT_FALSE(transport.open(&error));
    EXPECT_TRUE(error.contains(path));
}

// An empty path and one of over 200 characters, longer than a Unix socket address can hold, must
// both be refused with the same prefix by client and server.
TEST(SocketPaths, APathNoSocketCanHaveIsRefusedByBothEnds) {
    for (const QString& path : {QString(), QStringLiteral("/tmp/") + QString(200, QLatin1Char('s'))}) {
        QString error;
        EXPECT_FALSE(SocketTransport(path).open(&error));
        EXPECT_TRUE(error.startsWith(QStringLiteral("invalid socket path"))) << error.toStdString();
        error.clear();
        EXPECT_FALSE(sim::SimServer(path).start(&error));
        EXPECT_TRUE(error.startsWith(QStringLiteral("invalid socket path"))) << error.toStdString();
    }
}

// withModel runs the lambda on the server's model and returns its result, used again at 291; 5 ms
// capture time makes status reports arrive before the 100, 200 completion.
TEST_F(SocketTransportTest, CaptureAndFrameRoundTripThroughTheServer) {
    sim::SimServer server(path);
    server.withModel([](sim::InstrumentModel& m) { return m.captureTimeMs = 5; });
    ASSERT_TRUE(server.start(nullptr));
    SocketTransport transport(path);
    ASSERT_TRUE(transport.open(nullptr));

    const std::uint8_t arm = 11;
    ASSERT_EQ(transport.write(&arm, 1), IoStatus::Ok);
    Payload report{};
    bool complete = false;
    bool sawStatus = false;
    // Up to 500 reads of at most 1 s each; a status report is one whose first byte is 0.
    for (int i = 0; i < 500 && !complete; ++i) {
        ASSERT_EQ(transport.read(report, 1000), IoStatus::Ok);
        sawStatus = sawStatus || report[0] == 0;
        complete = report[0] == 100 && report[1] == 200;
    }
    ASSERT_TRUE(complete);
    EXPECT_TRUE(sawStatus);

    const std::uint8_t readFrame = 10;
    ASSERT_EQ(transport.write(&readFrame, 1), IoStatus::Ok);
    std::vector<std::uint8_t> frame;
    // A frame is 34 reports of 64 bytes, 2176 in all; reports starting with 100 or 0 are skipped
    // only while nothing of the frame has arrived yet.
    while (frame.size() < 34 * 64) {
        ASSERT_EQ(transport.read(report, 1000), IoStatus::Ok);
        if (frame.empty() && (report[0] == 100 || report[0] == 0)) continue; // status still queued
        frame.insert(frame.end(), report.begin(), report.end());
    }
    const auto [ch1, ch2] = server.withModel([](sim::InstrumentModel& m) {
        return std::pair{m.lastFrame(0), m.lastFrame(1)};
    });
    EXPECT_TRUE(std::equal(ch1.begin(), ch1.end(), frame.begin()));
    // Channel 2 starts at byte 1088, that is after 17 full reports.
    EXPECT_TRUE(std::equal(ch2.begin(), ch2.end(), frame.begin() + 1088));
}

// reportsArrived is emitted through this thread's event queue, so sendPostedEvents() must run
// before the spy can see it.
TEST_F(SocketTransportTest, ArrivalsAreToldToTheLinksThreadOncePerWatch) {
    sim::SimServer server(path);
    server.withModel([](sim::InstrumentModel& m) { return m.captureTimeMs = 3; });
    ASSERT_TRUE(server.start(nullptr));
    DeviceLink link(std::make_unique<SocketTransport>(path));
    ASSERT_EQ(link.OpenDeviceW(), 0);
    QSignalSpy told(&link, &DeviceLink::reportsArrived);
    const std::uint8_t arm = 11;
    ASSERT_EQ(link.USBWrite(&arm, 1), IoStatus::Ok);
    // Status reports stream in while the capture runs: not watched, not told.
    const auto* transport = static_cast<const QueuedTransport*>(link.transport());
    ASSERT_TRUE(waitFor([&] { return transport->queue().size() >= 2; }));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(told.count(), 0);
    link.watchInput({0, std::array<std::uint8_t, 2>{100, 200}});
    // Events are pumped every millisecond for up to about a second until the single notification
    // arrives.
    for (int i = 0; i < 1000 && told.count() == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        QCoreApplication::sendPostedEvents();
    }
    EXPECT_EQ(told.count(), 1); // delivered on this thread, through its event queue
    Payload report{};
    bool complete = false;
    while (!complete && link.USBRead(report, 1000) == IoStatus::Ok)
        complete = report[0] == 100 && report[1] == 200;
    EXPECT_TRUE(complete);
}

// With disconnectAfter = 1 the server drops the connection, so within five reads one must fail
// with Error and leave the buffer zeroed.
TEST_F(SocketTransportTest, DisconnectIsAnErrorAndTheNextOpenReconnects) {
    sim::SimServer server(path);
    server.disconnectAfter = 1;
    ASSERT_TRUE(server.start(nullptr));
    SocketTransport transport(path);
    ASSERT_TRUE(transport.open(nullptr));
    const std::uint8_t query = 15;
    ASSERT_EQ(transport.write(&query, 1), IoStatus::Ok);
    Payload report = filled(3);
    IoStatus status = IoStatus::Ok;
    for (int i = 0; i < 5 && status != IoStatus::Error; ++i) status = transport.read(report, 1000);
    EXPECT_EQ(status, IoStatus::Error);
    EXPECT_EQ(report, Payload{});

    // -1 keeps the next connection open; the same transport object opens again, and the server
    // counts two accepted connections.
    server.disconnectAfter = -1;
    ASSERT_TRUE(transport.open(nullptr));
    ASSERT_EQ(transport.write(&query, 1), IoStatus::Ok);
    ASSERT_EQ(transport.read(report, 1000), IoStatus::Ok);
    EXPECT_EQ(report[0], '1');
    EXPECT_EQ(server.connectionsAccepted(), 2);
}

// The listener binds to the fixture's path; the peer sends 30 bytes, pauses 100 ms, then sends the
// remaining 34 of one 64-byte report.
TEST_F(SocketTransportTest, AReportSplitAcrossSocketReadsArrivesWhole) {
    // A bare server that sends one report in two pieces with a pause between them.
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray p = path.toLocal8Bit();
    // The address was zero-initialised, so copying the path without its terminator still leaves
    // the name terminated when the path is shorter than sun_path.
    std::memcpy(address.sun_path, p.constData(), static_cast<std::size_t>(p.size()));
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    std::thread peer([listener] {
        const int c = ::accept(listener, nullptr, nullptr);
        const Payload r = filled(0x42);
        ::send(c, r.data(), 30, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ::send(c, r.data() + 30, 34, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ::close(c);
    });
    SocketTransport transport(path);
    ASSERT_TRUE(transport.open(nullptr));
    Payload report{};
    // After 20 ms only 30 bytes have come, so the read times out and must not hand out the partial
    // report.
    EXPECT_EQ(transport.read(report, 20), IoStatus::Timeout); // half a report is no report
    EXPECT_EQ(report, Payload{});
    EXPECT_EQ(transport.read(report, 2000), IoStatus::Ok);
    EXPECT_EQ(report, filled(0x42));
    // The peer thread is joined before the listener is closed, since the thread uses it.
    peer.join();
    ::close(listener);
}

// Noise is off and capture time is zero, so every value below is exact and a capture completes at
// the time it is armed.
TEST(InstrumentModel, StreamingAndTriggerFollowTheSettings) {
    sim::InstrumentModel model;
    model.noise = false;
    model.captureTimeMs = 0;
    // Streaming: even bytes channel 1, odd bytes channel 2, each at its zero level with no input.
    model.inputsConnected = false;
    // An offset error of 3 raises channel 1's zero level from 127 to 130 while channel 2 stays at
    // 127.
    model.offsetError[0][5] = 3;
    model.receive(command(12), 0);
    const auto stream = model.next(0);
    ASSERT_TRUE(stream);
    EXPECT_EQ((*stream)[0], 127 + 3);
    EXPECT_EQ((*stream)[1], 127);

    // A trigger level above the whole signal never completes a capture.
    model.inputsConnected = true;
    Payload settings = command(14);
    const SettingsRecord record{5, 5, 127, 127, 0 /* level at the top */, 9, 0, 1, 0, 0, 0};
    // The record is copied from byte 1, so record[i] lands in settings[i + 1].
    std::copy(record.begin(), record.end(), settings.begin() + 1);
    model.receive(settings, 0);
    model.receive(command(11), 0);
    // Every report during 50 ms of waiting is a status report with first byte 0, as the trigger is
    // never met.
    for (int i = 0; i < 50; ++i) EXPECT_EQ((*model.next(i))[0], 0);
    // At mid level it triggers, with the rising crossing at sample 256.
    settings[5] = 127;
    model.receive(settings, 100);
    model.receive(command(11), 100);
    const auto done = model.next(100);
    ASSERT_TRUE(done);
    EXPECT_EQ((*done)[0], 100);
    model.receive(command(10), 100);
    const auto& ch1 = model.lastFrame(0);
    EXPECT_LT(ch1[255], 128);
    EXPECT_GE(ch1[256], 128);
}

// Accepted texts give channel 1 or 2, a shape written in either case, a positive frequency, an
// amplitude and an optional offset; a third channel, unknown shape, zero frequency, missing or
// negative amplitude, unit suffix, missing channel or fifth field are refused.
TEST(InstrumentModel, SignalOptionsParseAndShapeTheFrames) {
    struct Case {
        const char* text;
        bool ok;
    };
    for (const Case c :
         {Case{"1=sine,1000,2", true}, Case{"2=square,50,60", true}, Case{"1=triangle,10,1,0.25", true},
          Case{"2=DC,0,0,0.5", true}, Case{"3=sine,1,1", false}, Case{"1=saw,1,1", false},
          Case{"1=sine,0,1", false}, Case{"1=sine,1000", false}, Case{"1=sine,1k,1", false},
          Case{"1=sine,1,-1", false}, Case{"sine,1,1", false}, Case{"1=sine,1,1,0,9", false}}) {
        QString error;
        const auto setting = sim::parseSignalSetting(QString::fromLatin1(c.text), &error);
        EXPECT_EQ(setting.has_value(), c.ok) << c.text;
        // An error message is written exactly when parsing fails.
        EXPECT_EQ(error.isEmpty(), c.ok) << c.text;
    }

    // A 1 Vpp square at 0.2 V/div: flats 2.5 divisions above and below the zero level; its DC
    // part shows with DC coupling only.
    sim::InstrumentModel model;
    model.noise = false;
    model.captureTimeMs = 0;
    model.setSignal(*sim::parseSignalSetting(QStringLiteral("2=square,1000,1,0.25"), nullptr));
    Payload settings = command(14);
    SettingsRecord record{5, 2, 127, 127, 127, 9, 0, 0, 0, 0, 0}; // channel 2 at 0.2 V/div, free run
    std::copy(record.begin(), record.end(), settings.begin() + 1);
    auto capture = [&] {
        std::copy(record.begin(), record.end(), settings.begin() + 1);
        model.receive(settings, 0);
        model.receive(command(11), 0);
        model.receive(command(10), 0);
        const auto& ch2 = model.lastFrame(1);
        return std::pair{*std::min_element(ch2.begin(), ch2.end()),
                         *std::max_element(ch2.begin(), ch2.end())};
    };
    // At 0.2 V/div and 32 levels per division, ±0.5 V is 80 levels around 127, giving 47 and 207;
    // the 0.25 V offset adds 40 levels under DC coupling.
    EXPECT_EQ(capture(), (std::pair<std::uint8_t, std::uint8_t>{47 + 40, 207 + 40}));
    record[10] = 1; // channel 2 AC coupled
    EXPECT_EQ(capture(), (std::pair<std::uint8_t, std::uint8_t>{47, 207}));
}

// The send callback succeeds once, then blocks on the condition variable until released, standing
// in for a device that stops taking reports.
TEST(ReportWriter, ASendThatDoesNotReturnHoldsNobody) {
    std::mutex mutex;
    std::condition_variable cv;
    bool unblock = false;
    int sends = 0;
    std::atomic<bool> released{false};
    auto writer = std::make_unique<ReportWriter>(
        [&](const HidReport&) {
            std::unique_lock lock(mutex);
            if (++sends == 1) return IoStatus::Ok;
            cv.wait(lock, [&] { return unblock; }); // a device that stopped taking reports
            return IoStatus::Error;
        },
        [&] { released = true; });
    const HidReport report{};
    EXPECT_EQ(writer->write(report, 1000), IoStatus::Ok);
    // The second send is still blocked after 50 ms, so write returns Timeout.
    EXPECT_EQ(writer->write(report, 50), IoStatus::Timeout);
    EXPECT_EQ(writer->write(report, 1000), IoStatus::Error); // given up: at once
    writer.reset();                                          // does not wait for the blocked send ...
    EXPECT_FALSE(released);
    {
        std::lock_guard lock(mutex);
        unblock = true;
    }
    cv.notify_all();
    ASSERT_TRUE(waitFor([&] { return released.load(); })); // ... which closes the device when it returns
    // The third write never reached the send callback, so only two sends ran.
    EXPECT_EQ(sends, 2);

    // A writer whose sends always succeed returns Ok within the time-out.
    ReportWriter healthy([](const HidReport&) { return IoStatus::Ok; }, [] {});
    EXPECT_EQ(healthy.write(report, 1000), IoStatus::Ok);
}

// stallAfter = 3 makes the server stop taking reports, so writes eventually fail and the link is
// lost with a message naming the cause.
TEST_F(SocketTransportTest, AnInstrumentThatStopsReadingIsLostWithinTheWriteTimeOut) {
    sim::SimServer server(path);
    server.stallAfter = 3;
    ASSERT_TRUE(server.start(nullptr));
    DeviceLink link(std::make_unique<SocketTransport>(path));
    QSignalSpy lost(&link, &DeviceLink::deviceLost);
    ASSERT_EQ(link.OpenDeviceW(), 0);
    const std::uint8_t settings[64] = {14, 5, 5};
    int writes = 0;
    QElapsedTimer timer;
    timer.start();
    // The 1000-write bound keeps the loop finite if the link never closes.
    while (link.deviceOpened() && writes < 1000) {
        link.USBWrite(settings, sizeof settings);
        ++writes;
    }
    EXPECT_FALSE(link.deviceOpened());
    EXPECT_LT(writes, 100) << writes; // a few reports in flight, as on USB
    // The loss must come within the write time-out plus 2 s of slack.
    EXPECT_LT(timer.elapsed(), kWriteTimeoutMs + 2000);
    ASSERT_EQ(lost.count(), 1);
    EXPECT_TRUE(lost[0][0].toString().contains(QStringLiteral("took no report"))) << writes;
    EXPECT_EQ(link.USBWrite(settings, 1), IoStatus::Error); // closed: nothing waits any more
}
