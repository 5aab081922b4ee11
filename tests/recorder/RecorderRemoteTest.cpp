// The oscilloscope's remote control while the recorder holds the instrument: commands that
// would send the oscilloscope's settings or start a capture are cleared and ignored, the
// positions act on the pair of position controls, and showing the window still works.

#include "RecorderRig.h"
#include "device/SharedMemory.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace tarvik;

namespace {

class Remote : public ::testing::Test, protected test::RecorderRig {
protected:
    Remote() {
        QString error;
        const QString prefix = QStringLiteral("tarvik-rec-test-%1-").arg(::getpid());
        EXPECT_TRUE(blocks.create(prefix, &error)) << error.toStdString();
        EXPECT_TRUE(client.open(blocks.quorret.name(), SharedBlocks::kQuorretSize, &error));
        service = std::make_unique<ScopeRemoteControl>(scope, blocks.quorret, blocks.dso, clock);
        recorder.holdRemoteControl(*service);
        EXPECT_TRUE(service->start());
        enter();
    }
    void send(int code, int argument) {
        client.setSlot(remote::kArgument, argument);
        client.setSlot(remote::kCommand, code);
        clock.advance(ScopeRemoteControl::kTickMs);
    }

    SharedBlocks blocks;
    SharedMemoryBlock client;
    std::unique_ptr<ScopeRemoteControl> service;
};

} // namespace

TEST_F(Remote, CommandsThatWouldDisturbTheRecordingAreIgnored) {
    start();
    ticks(10);
    const ScopeState before = scope.state();
    model.clearReceived();
    for (int code : {1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13}) {
        send(code, 1);
        EXPECT_EQ(client.slot(remote::kCommand), 0) << code; // taken from the block
    }
    EXPECT_TRUE(recorder.recording());
    EXPECT_EQ(recorder.state().sampleIndex, 10 + 11); // one sample per tick throughout
    const ScopeState& after = scope.state();
    EXPECT_EQ(after.channel[0].range, before.channel[0].range);
    EXPECT_EQ(after.channel[1].coupling, before.channel[1].coupling);
    EXPECT_EQ(after.timebase.row, before.timebase.row);
    EXPECT_EQ(after.trigger.on, before.trigger.on);
    EXPECT_FALSE(after.acq.runDown);
    EXPECT_TRUE(model.received().empty());                              // nothing reached the instrument
    EXPECT_EQ(client.slot(remote::kCh1Range), before.channel[0].range); // the state is still published
}

TEST_F(Remote, PositionsActOnBothAndTheWindowCanBeShown) {
    start();
    ticks(5);
    send(6, 300);
    send(7, -20);
    EXPECT_EQ(scope.state().channel[0].position, 127);
    EXPECT_EQ(recorder.state().channel[0].position, 127);
    EXPECT_EQ(recorder.state().channel[1].position, -20);
    EXPECT_EQ(commands.dac.position[1], -20);
    QSignalSpy show(service.get(), &ScopeRemoteControl::showRequested);
    send(14, 0);
    ASSERT_EQ(show.count(), 1);
    EXPECT_FALSE(show[0][0].toBool());
    EXPECT_TRUE(recorder.recording());
    // Back in the oscilloscope every command acts again.
    recorder.leave(false);
    send(1, 0);
    EXPECT_EQ(scope.state().channel[0].range, 0);
}
