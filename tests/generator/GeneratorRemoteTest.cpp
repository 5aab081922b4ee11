// The "FerrowData" poll on a private block: what another program's writes do to the generator
// and to the reports the instrument receives.

#include "GeneratorRig.h"
#include "generator/GeneratorRemoteControl.h"

#include <QSignalSpy>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

using namespace tarvik;
using namespace tarvik::test;

namespace {

// A loader that knows one file, "ramp.lib".
class FakeLibrary : public WaveLibraryLoader {
public:
    bool file1_count(MasterTable&, QString&) override { return false; }
    bool file3_count(const QString& path, MasterTable& master, bool tell) override {
        paths << path;
        EXPECT_FALSE(tell); // no box may stall the other program
        if (path != QLatin1String("ramp.lib")) return false;
        for (int i = 0; i < synth::kMasterSize; ++i) master[i] = static_cast<std::int16_t>(i - 16384);
        return true;
    }
    QStringList paths;
};

struct RemoteRig : GeneratorRig {
    explicit RemoteRig(bool fillFirst = false) {
        static int counter = 0;
        const std::string name =
            "/tarvik-test-ferrow-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
        EXPECT_TRUE(block.create(name, SharedBlocks::kFerrowSize, nullptr));
        if (fillFirst) write(ferrow::Sine, 1000000, 4000);
        remote = std::make_unique<GeneratorRemoteControl>(generator, block, clock);
        remote->start();
        generator.setWaveLibrary(&library);
        generator.startupOff(false);
        take();
    }
    void write(int waveform, int millihertz, int millivolts, int offset = 0) {
        block.setSlot(ferrow::kFrequency, millihertz);
        block.setSlot(ferrow::kAmplitude, millivolts);
        block.setSlot(ferrow::kOffset, offset);
        block.setSlot(ferrow::kWaveform, waveform);
    }
    void name(const std::vector<std::int32_t>& codes, int length = -1) {
        block.setSlot(ferrow::kNameLength, length < 0 ? int(codes.size()) : length);
        for (std::size_t i = 0; i < codes.size(); ++i) block.setSlot(ferrow::kName + int(i), codes[i]);
    }
    void name(const char* text) {
        std::vector<std::int32_t> codes(text, text + std::strlen(text));
        name(codes);
    }
    void poll() { clock.advance(GeneratorRemoteControl::kPollMs); }
    const GeneratorState& state() const { return generator.state(); }

    SharedMemoryBlock block;
    FakeLibrary library;
    std::unique_ptr<GeneratorRemoteControl> remote;
};

} // namespace

TEST(GeneratorRemote, WaveformsTakeTheirRangeAndMakeOneUpload) {
    RemoteRig rig;
    rig.write(ferrow::Sine, 1000000, 4000); // 1000 Hz, 4 Vpp
    rig.poll();
    EXPECT_EQ(rig.block.slot(ferrow::kAlive), 56);
    EXPECT_TRUE(rig.state().isDown(WaveKind::Sine));
    EXPECT_EQ(rig.state().range, 6);
    EXPECT_EQ(rig.state().frequency, 1000);
    EXPECT_EQ(rig.take(), rig.upload(true));
    EXPECT_EQ(rig.state().parameters, (std::array<std::uint8_t, 4>{125, 119, 35, 0}));

    rig.poll(); // the same values again: nothing
    EXPECT_TRUE(rig.take().empty());

    struct Case {
        int waveform;
        int millihertz;
        WaveKind kind;
        int range;
        double value;
        int b;
    };
    for (const Case& c : {Case{ferrow::Square, 75, WaveKind::Square, 2, 0.075, 103},
                          Case{ferrow::Triangle, 20, WaveKind::Triangle, 1, 20, 111},
                          Case{-4, 2000000000, WaveKind::Sine, 8, 1000, 71}, // below 0: Sine; 1 MHz at most
                          Case{ferrow::Sine, 800000000, WaveKind::Sine, 8, 800, 71}}) {
        rig.write(c.waveform, c.millihertz, 2000);
        rig.poll();
        EXPECT_TRUE(rig.state().isDown(c.kind)) << c.millihertz;
        EXPECT_EQ(rig.state().range, c.range) << c.millihertz;
        EXPECT_DOUBLE_EQ(rig.state().frequency, c.value) << c.millihertz;
        EXPECT_EQ(rig.state().parameters[1], c.b) << c.millihertz;
        EXPECT_EQ(rig.take(), rig.upload(false)) << c.millihertz; // one upload each
    }
    // In range 8 at its high limit, a Sine at 100 kHz stays at 100 kHz.
    rig.write(ferrow::Square, 500000000, 2000);
    rig.poll();
    EXPECT_EQ(rig.state().frequency, 500);
    EXPECT_EQ(rig.state().frequencySlider, 90);
    rig.write(ferrow::Sine, 100000000, 2000);
    rig.poll();
    EXPECT_EQ(rig.state().frequency, 100);
    EXPECT_EQ(rig.take().size(), 2 * 12u);
}

TEST(GeneratorRemote, SwitchOffAndSkipCommands) {
    RemoteRig rig;
    rig.write(ferrow::Sine, 1000000, 4000);
    rig.poll();
    rig.take();
    rig.block.setSlot(ferrow::kCommand, ferrow::kSwitchOff);
    rig.poll();
    EXPECT_FALSE(rig.state().on());
    EXPECT_EQ(rig.take(), offState());
    rig.write(ferrow::Square, 2000000, 1000); // not taken while 223 stands
    rig.poll();
    rig.poll();
    EXPECT_TRUE(rig.take().empty());

    rig.block.setSlot(ferrow::kCommand, ferrow::kSkip); // the poll that first reads 221 does nothing
    rig.poll();
    EXPECT_TRUE(rig.take().empty());
    rig.poll(); // the next one takes the values
    EXPECT_TRUE(rig.state().isDown(WaveKind::Square));
    EXPECT_EQ(rig.take(), rig.upload(false));
    rig.block.setSlot(ferrow::kCommand, ferrow::kSwitchOff);
    rig.poll();
    EXPECT_EQ(rig.take(), offState()); // once per change to 223
    rig.poll();
    EXPECT_TRUE(rig.take().empty());
}

TEST(GeneratorRemote, ChangeOnlyKeepsTheWaveformAndTheRange) {
    RemoteRig rig;
    rig.write(ferrow::Triangle, 1000000, 4000);
    rig.poll();
    rig.take();
    // In "5k", 5000 Hz is 5000 Hz (not 5, limited to 500).
    rig.write(ferrow::Change, 5000000, 3000, 1000);
    rig.poll();
    EXPECT_EQ(rig.state().range, 6);
    EXPECT_EQ(rig.state().frequency, 5000);
    EXPECT_EQ(rig.state().amplitude, 3);
    EXPECT_EQ(rig.state().offsetCode, 152);
    EXPECT_TRUE(rig.state().isDown(WaveKind::Triangle));
    EXPECT_EQ(rig.take(), rig.upload(false));
    rig.poll(); // the same values: remembered
    EXPECT_TRUE(rig.take().empty());
    rig.write(ferrow::Change, 90000000, 3000, 1000); // limited to the range
    rig.poll();
    EXPECT_EQ(rig.state().frequency, 5000);
    rig.take();

    // A poll with a waveform forgets the remembered values: the same change applies again.
    rig.write(ferrow::Triangle, 1000000, 4000);
    rig.poll();
    rig.take();
    rig.write(ferrow::Change, 90000000, 3000, 1000);
    rig.poll();
    EXPECT_EQ(rig.take(), rig.upload(false));
}

TEST(GeneratorRemote, SweepTakesItsBoxesAndStartsOnce) {
    RemoteRig rig;
    rig.block.setSlot(ferrow::kSweepStop, 20000000);
    rig.block.setSlot(ferrow::kSweepTime, 2500);
    rig.write(ferrow::Sweep, 500000, 2000);
    rig.poll();
    const GeneratorState& s = rig.state();
    EXPECT_EQ(s.kind, WaveKind::Sweep);
    EXPECT_EQ(s.sweepStartText, QStringLiteral("500"));
    EXPECT_EQ(s.sweepStopText, QStringLiteral("20000"));
    EXPECT_EQ(s.sweepTimeText, QStringLiteral("2.5"));
    EXPECT_EQ(s.amplitude, 2);
    EXPECT_EQ(rig.generator.displays().frequency, QStringLiteral("SWEEP            "));
    EXPECT_EQ(rig.take(), rig.upload(true));
    rig.block.setSlot(ferrow::kSweepTime, 5000); // a new time is a new request
    rig.poll();
    EXPECT_EQ(rig.state().sweepTime, 5);
    EXPECT_EQ(rig.take().size(), 12u);
}

TEST(GeneratorRemote, LibraryFileNames) {
    RemoteRig rig;
    rig.write(ferrow::Sine, 1000000, 4000);
    rig.poll();
    rig.take();
    rig.name("ramp.lib");
    rig.write(ferrow::Library, 2000000, 4000);
    rig.poll();
    EXPECT_EQ(rig.library.paths, QStringList{QStringLiteral("ramp.lib")});
    EXPECT_TRUE(rig.state().isDown(WaveKind::Library));
    EXPECT_EQ(rig.take(), rig.upload(false));

    // Above 5 counts as 5 and keeps the name received before, whatever the slots now hold.
    rig.name("other.lib");
    rig.write(9, 3000000, 4000);
    rig.poll();
    EXPECT_EQ(rig.library.paths.last(), QStringLiteral("ramp.lib"));

    // A file that cannot be read: the new values with the waveform selected before.
    rig.name("missing.lib");
    rig.write(ferrow::Library, 4000000, 4000);
    rig.poll();
    EXPECT_TRUE(rig.state().isDown(WaveKind::Library));
    EXPECT_EQ(rig.state().frequency, 4000);
    rig.take();

    // A length beyond the block is limited to what it holds; a character code outside
    // 32..0x10FFFF means no name: nothing is loaded.
    const qsizetype loads = rig.library.paths.size();
    std::vector<std::int32_t> long_(219, 'a');
    rig.name(long_, 100000);
    rig.write(ferrow::Library, 5000000, 4000);
    rig.poll();
    EXPECT_EQ(rig.library.paths.last().size(), 219);
    for (std::int32_t bad : {31, 0x110000, -1}) {
        rig.name({'a', bad, 'b'});
        rig.write(ferrow::Library, rig.block.slot(ferrow::kFrequency) + 1000, 4000);
        rig.poll();
    }
    EXPECT_EQ(rig.library.paths.size(), loads + 1);
    EXPECT_EQ(rig.state().frequency, 5.003);
}

TEST(GeneratorRemote, ABlockFilledBeforeStartUpNeverTurnsTheOutputOn) {
    RemoteRig rig(true);
    for (int i = 0; i < 5; ++i) rig.poll();
    EXPECT_FALSE(rig.state().on());
    EXPECT_TRUE(rig.take().empty());
    EXPECT_EQ(rig.block.slot(ferrow::kWaveform), 0);

    // Without a previous waveform, a library file that cannot be read leaves the output off.
    rig.name("missing.lib");
    rig.write(ferrow::Library, 1000000, 4000);
    rig.poll();
    EXPECT_FALSE(rig.state().on());
    EXPECT_EQ(rig.take(), offState());
}

TEST(GeneratorRemote, ABlockMadeSmallerFromOutsideStopsThePollWithoutAFault) {
    RemoteRig rig;
    QSignalSpy lost(rig.remote.get(), &GeneratorRemoteControl::blockLost);
    rig.write(ferrow::Square, 1000000, 4000); // a command waiting, never taken
    const int fd = ::shm_open(rig.block.name().c_str(), O_RDWR, 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, 0), 0); // another program of this user: any read would raise SIGBUS
    ::close(fd);
    for (int i = 0; i < 3; ++i) rig.poll();
    EXPECT_TRUE(rig.take().empty());
    EXPECT_EQ(lost.count(), 1);
    EXPECT_TRUE(lost[0][0].toString().contains(QString::fromStdString(rig.block.name())));
}
