// A client takes the published frame whole: a frame the program rewrites while the client
// copies it is taken again, never handed out as half of one capture and half of the next.
// Played against a scripted program at the exact moments that matter, and against the real
// publisher rewriting frames as fast as it can on another thread.

#include "scope/PublishedFrame.h"
#include "scope/ScopeRemoteControl.h"
#include "support/ScopeRig.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

using namespace tarvik;
using namespace tarvik::remote;

namespace {

std::string uniqueName() {
    static int counter = 0;
    return "/tarvik-frame-test-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
}

// The program's side, one slot at a time: every sample of frame n is n, on both channels.
struct ScriptedPublisher {
    explicit ScriptedPublisher(SharedMemoryBlock& block) : dso(block) {}
    void begin() { dso.setSlot(kFrameWritten, 0); }
    void writeSamples(int n, int from, int to) {
        for (int i = from; i < to; ++i) {
            dso.setSlot(kCh2Record + kRecordSamples + i, n);
            dso.setSlot(kCh1Record + kRecordSamples + i, n);
        }
    }
    void end() { dso.setSlot(kFrameWritten, 1); }
    void publish(int n) {
        begin();
        writeSamples(n, 0, kSamples);
        end();
    }
    SharedMemoryBlock& dso;
};

// The one value every sample of the frame holds, or -1 for a frame of two captures.
int frameNumber(const PublishedFrame& f) {
    const int n = f.sample(0, 0);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < kSamples; ++i)
            if (f.sample(ch, i) != n) return -1;
    return n;
}

class Published : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        ASSERT_TRUE(program.create(uniqueName(), SharedBlocks::kDsoSize, &error)) << error.toStdString();
        ASSERT_TRUE(client.open(program.name(), SharedBlocks::kDsoSize, &error)) << error.toStdString();
    }
    SharedMemoryBlock program, client;
};

} // namespace

TEST_F(Published, FrameRewrittenDuringTheCopyIsTakenAgain) {
    struct Case {
        const char* name;
        // What the program does while the client copies frame 1, and while the client waits
        // afterwards; the frame the client must end with.
        std::function<void(ScriptedPublisher&)> duringCopy, whileWaiting;
        int expected;
    };
    const Case cases[] = {
        {"a whole new frame", [](ScriptedPublisher& p) { p.publish(2); }, {}, 2},
        {"a rewrite that has begun and stalls",
         [](ScriptedPublisher& p) {
             p.begin();
             p.writeSamples(2, 0, kSamples / 2);
         },
         [](ScriptedPublisher& p) {
             p.writeSamples(2, kSamples / 2, kSamples);
             p.end();
         },
         2},
        {"two frames, the second one begun",
         [](ScriptedPublisher& p) {
             p.publish(2);
             p.begin();
             p.writeSamples(3, 0, 10);
         },
         [](ScriptedPublisher& p) {
             p.writeSamples(3, 10, kSamples);
             p.end();
         },
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPublisher publisher(program);
        PublishedFrameReader reader(client);
        int copies = 0;
        bool waited = false;
        reader.afterCopy = [&] {
            if (++copies == 1) c.duringCopy(publisher);
        };
        reader.poll = [&] {
            if (copies == 0) {
                publisher.publish(1); // the first frame after the reader asked
            } else if (c.whileWaiting && !waited) {
                waited = true;
                c.whileWaiting(publisher);
            }
        };
        const auto frame = reader.next(5000);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frameNumber(*frame), c.expected);
        EXPECT_EQ(reader.rereads(), 1);
        EXPECT_EQ(client.slot(kFrameWritten), 0); // taken: the next call waits for a new frame
    }
}

TEST_F(Published, OnlyAFrameCompletedAfterTheCallIsTaken) {
    ScriptedPublisher publisher(program);
    publisher.publish(7); // before the call: an old frame
    PublishedFrameReader reader(client);
    int polls = 0;
    reader.poll = [&] {
        if (++polls == 3) publisher.publish(8);
    };
    const auto frame = reader.next(5000);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frameNumber(*frame), 8);

    reader.poll = nullptr; // nobody publishes: the call gives up at its time-out
    EXPECT_FALSE(reader.next(50));
}

TEST_F(Published, SecondsAndVoltsFollowTheRateTheScaleAndTheZeroLevel) {
    // 25000 samples per second; channel 1 at 2 V/div (16000 mV full scale) with zero at 128,
    // channel 2 at 0.1 V/div (800 mV) with zero at 100.
    const std::pair<int, int> written[] = {
        {kCh2Record + kRecordRate, 25000}, {kCh2Record + kRecordFullScale, 800},
        {kCh2Record + kRecordZero, 100},   {kCh2Record + kRecordSamples + 3, 99},
        {kCh1Record + kRecordRate, 25000}, {kCh1Record + kRecordFullScale, 16000},
        {kCh1Record + kRecordZero, 128},   {kCh1Record + kRecordSamples + 3, 160}};
    PublishedFrame f;
    f.values.assign(kFrameWritten, 0);
    for (const auto& [slot, value] : written) f.values[slot] = value;
    EXPECT_EQ(f.sampleRate(), 25000);
    EXPECT_DOUBLE_EQ(f.seconds(3), 0.00012);
    EXPECT_DOUBLE_EQ(f.volts(0, 3), 2.0);       // 32 levels = one division of 2 V
    EXPECT_DOUBLE_EQ(f.volts(1, 3), -0.003125); // one level at 0.1 V/div
    EXPECT_DOUBLE_EQ(f.volts(0, 0), -8.0);      // sample 0, 128 levels below zero
    f.values[kCh2Record + kRecordRate] = 0;
    EXPECT_EQ(f.seconds(3), 0.0); // no rate, no time axis
}

// The real publisher on a thread of its own, rewriting the frame back to back with a new
// value in every sample each time; the client takes frames meanwhile.
TEST_F(Published, FramesTakenWhileTheProgramPublishesBackToBackAreWhole) {
    test::ScopeRig rig;
    SharedMemoryBlock quorret;
    QString error;
    ASSERT_TRUE(quorret.create(uniqueName(), SharedBlocks::kQuorretSize, &error)) << error.toStdString();
    ScopeRemoteControl service(rig.scope, quorret, program, rig.clock);

    std::atomic<bool> stop{false};
    std::thread publisher([&] {
        std::vector<std::int32_t>& raw = rig.scope.records().raw;
        for (int n = 0; !stop.load(); n = (n + 1) % 256) {
            std::fill(raw.begin(), raw.end(), n);
            service.SaveShareData();
            // Bursts of four frames back to back, then time for a copy: a client that takes a frame
            // during a burst has it rewritten under its copy.
            const auto pause = std::chrono::microseconds(n % 4 == 3 ? 500 : 0);
            const auto until = std::chrono::steady_clock::now() + pause;
            while (std::chrono::steady_clock::now() < until && !stop.load()) {}
        }
    });
    PublishedFrameReader reader(client);
    reader.poll = [] { std::this_thread::yield(); };
    int whole = 0;
    for (int i = 0; i < 100; ++i) {
        const auto frame = reader.next(5000);
        if (!frame) break;
        if (frameNumber(*frame) >= 0) ++whole;
    }
    stop = true;
    publisher.join();
    EXPECT_EQ(whole, 100) << reader.rereads() << " copies were taken again";
}
