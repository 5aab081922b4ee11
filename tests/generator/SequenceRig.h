#pragma once
// The wave sequence as the tests drive it: the generator rig with the shipped wave library,
// a sequence engine and a serial port whose bytes the test writes.

#include "GeneratorRig.h"
#include "generator/WaveLibraryFiles.h"
#include "generator/WaveSequence.h"
#include "support/TempDir.h"

namespace tarvik::test {

// A port whose bytes the test writes.
class FakePort : public SerialPortLink {
public:
    bool open(const SerialSettings& s, QString* error) override {
        opened << s.port;
        if (!refuse.isEmpty()) {
            *error = refuse;
            return false;
        }
        m_open = true;
        return true;
    }
    void close() override { m_open = false; }
    bool isOpen() const override { return m_open; }
    void send(const QByteArray& bytes) { emit received(bytes); }
    void unplug() {
        m_open = false;
        emit failed(QStringLiteral("No such device"));
    }
    QString refuse; // the reason open() fails with; empty: it opens
    QStringList opened;

private:
    bool m_open = false;
};

struct SequenceRig : GeneratorRig {
    SequenceRig()
        : files(prompts, user.path(), QStringLiteral(TARVIK_SOURCE_DIR "/share/tarvik/lib")),
          sequence(generator, clock, prompts) {
        generator.setWaveLibrary(&files);
        generator.startupOff(false);
        sequence.setSerialLink(&port);
        sequence.folder = user.path();
        take();
    }
    void run(const QStringList& lines) {
        sequence.setLines(lines);
        sequence.Button1Click();
        clock.advance(WaveSequence::kTickMs);
    }
    int commits() const { return model.generatorCommit() ? model.generatorCommit()->count : 0; }
    const sim::GeneratorCommit& last() const { return *model.generatorCommit(); }
    QString range() const { return QString::fromLatin1(generator.state().rangeInfo().caption); }
    QStringList warnings() const { return prompts.calls.filter(QStringLiteral("warning")); }

    TempDir user;
    WaveLibraryFiles files;
    FakePort port;
    WaveSequence sequence;
};

} // namespace tarvik::test
