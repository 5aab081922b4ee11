// tarvik-remote: drives a running Tarvik and reads its frames through the shared-memory
// blocks, for scripts and tests. It writes a command the way any client does (argument, then
// code) and waits until Tarvik has taken it; it never waits without a time-out.

#include "FrameCommand.h"
#include "base/Numbers.h"
#include "device/SharedMemory.h"
#include "generator/GeneratorRemoteControl.h"
#include "scope/FrontEnd.h"
#include "scope/ScopeRemoteControl.h"
#include "scope/Timebase.h"

#include <QString>
#include <QStringList>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace tarvik;

namespace {

// This is the default wait for a command to be taken. A single --timeout replaces both this and
// the frame wait.
constexpr int kCommandTimeoutMs = 2000;
constexpr int kFrameTimeoutMs = 30000; // a frame at 500 ms/div takes 20 s
// A slot of "FerrowData" that Tarvik does not read: tarvik-remote and the Python module keep
// the offset of their last waveform request there (what Tarvik took last, unless another
// program wrote).
constexpr int kClientOffset = 29;

// The text is printed to standard output for --help or -h, found anywhere on the command line once
// the frame options have parsed.
const char* const kUsage =
    "Usage: tarvik-remote [--timeout MS] COMMAND [ARGUMENTS]\n"
    "Drives a running Tarvik through its shared-memory blocks.\n"
    "\n"
    "  status                  the oscilloscope's controls, one name=value line each\n"
    "  send CODE [ARG]         remote-control command CODE (1..14) with ARG (default 0)\n"
    "  run, stop               press, release Run\n"
    "  single [off]            press (release) Single\n"
    "  range CH RANGE          CH 1 or 2; RANGE 5V 2V 1V 0.5V 0.2V 0.1V (per division)\n"
    "  timebase TIME           500ms 200ms 100ms 50ms 20ms 10ms 5ms 2ms 1ms 0.5ms 0.2ms\n"
    "                          0.1ms 50us 20us 10us 5us 2us (per division)\n"
    "  position CH VALUE       vertical position -128..127\n"
    "  trigger on|off\n"
    "  level VALUE             trigger level 0..254 (0 = top of the screen)\n"
    "  source ch1|ch2          trigger source\n"
    "  edge up|down            trigger edge\n"
    "  coupling CH ac|dc|gnd\n"
    "  show, hide              show or hide the oscilloscope window\n"
    "  frame [--csv] [--raw] [--count N] [--output FILE]\n"
    "                          wait for the next frame and print both channels in volts\n"
    "                          with the time of each sample; --csv: a header line\n"
    "                          (time_s,ch1_v,ch2_v) and a row per sample; --raw: the\n"
    "                          codes 0..255 and the scales instead; --count N: N frames\n"
    "                          in a row, each with its number; --output FILE: write\n"
    "                          FILE (replaced only once every frame is in)\n"
    "  generator sine|square|triangle HZ VPP [OFFSET_V]\n"
    "                          the function generator's waveform (VPP 0.2..8, OFFSET -5..5)\n"
    "  generator sweep START STOP SECONDS [VPP [OFFSET_V]]\n"
    "                          a sine swept from START to STOP hertz\n"
    "  generator lib NAME HZ VPP [OFFSET_V]\n"
    "                          a wave library file (a bare NAME is looked up in the\n"
    "                          user's lib folder, then in the shipped one)\n"
    "  generator change HZ VPP [OFFSET_V]\n"
    "                          frequency, amplitude and offset of the waveform playing\n"
    "  generator off           the generator's output off\n"
    "\n"
    "--timeout MS  how long to wait for Tarvik (default 2000 ms; for each frame 30000 ms).\n"
    "TARVIK_SHM_PREFIX selects the blocks of a Tarvik started with the same prefix.\n"
    "Exit status: 0 done, 1 Tarvik not running or not answering, 2 bad command line.\n";

// fail throws this and main alone catches it, printing the message and returning the code, so any
// helper can end the program with an exit status.
struct Failure {
    int code;
    std::string message;
};

[[noreturn]] void fail(int code, const std::string& message) {
    throw Failure{code, message};
}

// Every command-line mistake exits with status 2, and the message tells how to list the commands.
[[noreturn]] void usage(const std::string& message) {
    fail(2, message + " (tarvik-remote --help lists the commands)");
}

// Surrounding spaces are trimmed. Anything that is not a whole number ends the program with status
// 2 and names the argument in `what`.
int toInt(const QString& text, const char* what) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok) usage(std::string("not a whole number for ") + what + ": \"" + text.toStdString() + "\"");
    return v;
}

// The condition is polled every millisecond. After the deadline it is checked once more, so a
// change just at the deadline still counts, and a time-out of 0 still means one last check.
bool waitFor(const std::function<bool()>& done, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// An empty name means the prefix was rejected, which is a command-line error (status 2). A missing
// block means Tarvik is not running (status 1).
SharedMemoryBlock openBlock(const char* base, std::size_t size) {
    const std::string name = SharedBlocks::objectName(SharedBlocks::prefixFromEnvironment(), base);
    if (name.empty()) usage("TARVIK_SHM_PREFIX cannot be part of a shared-memory name");
    SharedMemoryBlock block;
    QString error;
    if (!block.open(name, size, &error)) {
        if (error.endsWith(QStringLiteral("does not exist")))
            fail(1, "Tarvik is not running (" + error.toStdString() + ")");
        fail(1, "cannot use Tarvik's shared memory: " + error.toStdString());
    }
    return block;
}

// Writes a command and waits until Tarvik has taken it (cleared slot 0).
void sendCommand(SharedMemoryBlock& q, int code, int argument, int timeoutMs) {
    // The wait comes first so that a command Tarvik has not yet taken is never overwritten.
    if (!waitFor([&] { return q.slot(remote::kCommand) == 0; }, timeoutMs))
        fail(1, "Tarvik is not taking commands: an earlier command (" +
                    std::to_string(q.slot(remote::kCommand)) + ") still waits after " +
                    std::to_string(timeoutMs) + " ms. Is Tarvik running?");
    q.setSlot(remote::kArgument, argument);
    // The release fence orders the two stores, so a reader that sees the new code also sees its
    // argument.
    std::atomic_thread_fence(std::memory_order_release); // the argument before the code
    q.setSlot(remote::kCommand, code);
    // The command counts as taken once the slot no longer holds this code, normally because Tarvik
    // cleared it.
    if (!waitFor([&] { return q.slot(remote::kCommand) != code; }, timeoutMs)) {
        // The compare-and-set clears the slot only if it still holds this code, so a command
        // another client wrote in the meantime stays.
        q.compareAndSetSlot(remote::kCommand, code, 0); // not left for a later Tarvik to run
        fail(1, "Tarvik did not take the command within " + std::to_string(timeoutMs) +
                    " ms. Is Tarvik running?");
    }
}

// A value outside the caption list is printed as its number, so unexpected slot contents still
// show up.
std::string captionOr(int value, const std::vector<const char*>& names) {
    if (value >= 0 && value < static_cast<int>(names.size())) return names[value];
    return std::to_string(value);
}

void printStatus(SharedMemoryBlock& q) {
    auto range = [&](int slot) {
        const int i = q.slot(slot);
        return i >= 0 && i < kRanges ? std::string(rangeTable()[i].caption) : std::to_string(i);
    };
    const int tb = q.slot(remote::kTimebase);
    std::string timebase;
    // The last index is printed as "5us-or-faster". Other indices go through timebaseRowForIndex,
    // and an index with no row is printed as a number.
    if (tb == remote::kTimebaseIndices - 1)
        timebase = "5us-or-faster";
    else if (const int row = remote::timebaseRowForIndex(tb); row >= 0)
        timebase = std::string(timebaseTable()[row].caption);
    else
        timebase = std::to_string(tb);
    const std::vector<const char*> coupling{"AC", "DC", "GND"};
    std::printf("ch1_range=%s\nch2_range=%s\ntimebase=%s\n", range(remote::kCh1Range).c_str(),
                range(remote::kCh2Range).c_str(), timebase.c_str());
    std::printf("ch1_position=%d\nch2_position=%d\n", q.slot(remote::kCh1Position),
                q.slot(remote::kCh2Position));
    std::printf("ch1_coupling=%s\nch2_coupling=%s\n",
                captionOr(q.slot(remote::kCh1Coupling), coupling).c_str(),
                captionOr(q.slot(remote::kCh2Coupling), coupling).c_str());
    std::printf("trigger=%s\ntrigger_source=%s\ntrigger_edge=%s\ntrigger_level=%d\n",
                captionOr(q.slot(remote::kTriggerOn), {"off", "on"}).c_str(),
                captionOr(q.slot(remote::kTriggerSource), {"ch1", "ch2", "ext"}).c_str(),
                captionOr(q.slot(remote::kTriggerEdge), {"down", "up"}).c_str(),
                q.slot(remote::kTriggerLevel));
}

// Channel 1 or 2 becomes 0 or 1, which is added to the channel 1 code or slot to reach channel
// 2's.
int channelArgument(const QString& text) {
    const int ch = toInt(text, "the channel");
    if (ch != 1 && ch != 2) usage("the channel is 1 or 2");
    return ch - 1;
}

// The command and argument of a friendly verb; none for "status" and "frame".
std::optional<std::pair<int, int>> commandFor(const QStringList& a) {
    // need(n) requires exactly n words after the verb.
    const QString verb = a.value(0).toLower();
    auto need = [&](int count) {
        if (a.size() != count + 1)
            usage("\"" + verb.toStdString() + "\" takes " + std::to_string(count) + " argument(s)");
    };
    auto word = [&](int i) { return a.value(i).trimmed().toLower(); };
    // send passes its code straight through. Only 0 is refused, because sendCommand treats 0 as an
    // empty slot.
    if (verb == QLatin1String("send")) {
        if (a.size() != 2 && a.size() != 3) usage("send takes CODE and an optional ARG");
        const int code = toInt(a[1], "CODE");
        if (code == 0) usage("CODE 0 is no command (the commands are 1..14)");
        return std::pair{code, a.size() == 3 ? toInt(a[2], "ARG") : 0};
    }
    if (verb == QLatin1String("run") || verb == QLatin1String("stop")) {
        need(0);
        // Run and stop share one code, with argument 1 or 0.
        return std::pair{int(remote::Run), verb == QLatin1String("run") ? 1 : 0};
    }
    if (verb == QLatin1String("single")) {
        if (a.size() > 2 || (a.size() == 2 && word(1) != QLatin1String("off")))
            usage("single takes nothing or \"off\"");
        return std::pair{int(remote::Single), a.size() == 1 ? 1 : 0};
    }
    if (verb == QLatin1String("range")) {
        need(2);
        const int ch = channelArgument(a[1]);
        QString caption = a[2].trimmed();
        // Only a trailing lower-case v is raised, so "0.5v" becomes "0.5V". Everything else has to
        // match the caption as written.
        if (caption.endsWith(QLatin1Char('v'))) caption.back() = QLatin1Char('V');
        const int index = rangeIndexForCaption(caption.toStdString());
        if (index < 0) usage("no range \"" + a[2].toStdString() + "\" (5V 2V 1V 0.5V 0.2V 0.1V)");
        return std::pair{remote::Ch1Range + ch, index};
    }
    if (verb == QLatin1String("timebase")) {
        need(1);
        QString caption = word(1);
        // After lower-casing, "50µs" becomes "50us". The index that is sent is the loop position,
        // not the table row.
        caption.replace(QStringLiteral("µs"), QStringLiteral("us"));
        for (int i = 0; i < remote::kTimebaseIndices; ++i)
            if (QString::fromLatin1(timebaseTable()[remote::timebaseRowForIndex(i)].caption) == caption)
                return std::pair{int(remote::Timebase), i};
        // usage does not return, so the function needs no return value after it.
        usage("no time base \"" + a[1].toStdString() + "\" (500ms .. 5us, 2us)");
    }
    if (verb == QLatin1String("position")) {
        need(2);
        return std::pair{remote::Ch1Position + channelArgument(a[1]), toInt(a[2], "the position")};
    }
    if (verb == QLatin1String("trigger")) {
        need(1);
        if (word(1) != QLatin1String("on") && word(1) != QLatin1String("off")) usage("trigger on or off");
        return std::pair{int(remote::TriggerOn), word(1) == QLatin1String("on") ? 1 : 0};
    }
    if (verb == QLatin1String("level")) {
        need(1);
        return std::pair{int(remote::TriggerLevel), toInt(a[1], "the level")};
    }
    if (verb == QLatin1String("source")) {
        need(1);
        if (word(1) != QLatin1String("ch1") && word(1) != QLatin1String("ch2")) usage("source ch1 or ch2");
        return std::pair{int(remote::TriggerSource), word(1) == QLatin1String("ch2") ? 1 : 0};
    }
    if (verb == QLatin1String("edge")) {
        need(1);
        const QString e = word(1);
        // "rising" is accepted for up, and "dn" and "falling" for down.
        if (e == QLatin1String("up") || e == QLatin1String("rising"))
            return std::pair{int(remote::TriggerEdge), 1};
        if (e == QLatin1String("down") || e == QLatin1String("dn") || e == QLatin1String("falling"))
            return std::pair{int(remote::TriggerEdge), 0};
        usage("edge up or down");
    }
    if (verb == QLatin1String("coupling")) {
        need(2);
        const int ch = channelArgument(a[1]);
        // The position in this list is the code that is sent: ac 0, dc 1, gnd 2, the same order
        // printStatus shows.
        const int c =
            QStringList{QStringLiteral("ac"), QStringLiteral("dc"), QStringLiteral("gnd")}.indexOf(word(2));
        if (c < 0) usage("coupling ac, dc or gnd");
        return std::pair{remote::Ch1Coupling + ch, c};
    }
    if (verb == QLatin1String("show") || verb == QLatin1String("hide")) {
        need(0);
        return std::pair{int(remote::ShowWindow), verb == QLatin1String("show") ? 1 : 0};
    }
    // Any other verb ends with usage, so an unknown command never reaches the shared memory.
    if (verb == QLatin1String("status") || verb == QLatin1String("frame")) return std::nullopt;
    usage("unknown command \"" + a.value(0).toStdString() + "\"");
}

// "generator ...": the values into "FerrowData", the waveform slot last, then two of
// Tarvik's polls, the second of which has surely read them.
int runGenerator(const QStringList& a, int timeoutMs) {
    const QString what = a.value(1).toLower();
    // The limit applies to the value as given, before scaling. The result is in thousandths,
    // rounded half to even, so "1.5" becomes 1500.
    auto number = [&](int i, const char* name, double limit) {
        const auto v = parseNumber(a.value(i));
        if (!v) usage(std::string("not a number for ") + name + ": \"" + a.value(i).toStdString() + "\"");
        if (std::abs(*v) > limit) usage(std::string(name) + " is out of range");
        return static_cast<std::int32_t>(roundHalfEven(*v * 1000)); // milli-units
    };
    // The counts are the words after "generator WHAT", so arguments(2, 3) accepts 4 or 5 list
    // entries.
    auto arguments = [&](int least, int most) {
        if (a.size() < 2 + least || a.size() > 2 + most)
            usage("\"generator " + what.toStdString() + "\" takes " + std::to_string(least) +
                  (least == most ? "" : ".." + std::to_string(most)) + " argument(s)");
    };
    struct Write {
        int slot;
        std::int32_t value;
    };
    std::vector<Write> writes;
    // A waveform of -1 stands for "off".
    int waveform = -1;
    if (what == QLatin1String("off")) {
        arguments(0, 0);
    } else if (what == QLatin1String("sweep")) {
        arguments(3, 5);
        writes = {{ferrow::kFrequency, number(2, "START", 2e6)},
                  {ferrow::kSweepStop, number(3, "STOP", 2e6)},
                  {ferrow::kSweepTime, number(4, "SECONDS", 2e6)}};
        if (a.size() > 5) writes.push_back({ferrow::kAmplitude, number(5, "VPP", 1e6)});
        if (a.size() > 6) writes.push_back({ferrow::kOffset, number(6, "OFFSET_V", 1e6)});
        waveform = ferrow::Sweep;
    } else if (what == QLatin1String("lib")) {
        arguments(3, 4);
        // Each Unicode code point takes one slot, and the length limit counts code points.
        const QList<uint> name = a.value(2).toUcs4(); // one character per slot
        if (name.isEmpty() || name.size() > ferrow::kMaxNameLength)
            usage("NAME must have 1.." + std::to_string(ferrow::kMaxNameLength) + " characters");
        writes = {{ferrow::kFrequency, number(3, "HZ", 2e6)},
                  {ferrow::kAmplitude, number(4, "VPP", 1e6)},
                  {ferrow::kOffset, a.size() > 5 ? number(5, "OFFSET_V", 1e6) : 0},
                  {ferrow::kNameLength, static_cast<std::int32_t>(name.size())}};
        for (int i = 0; i < name.size(); ++i)
            writes.push_back({ferrow::kName + i, static_cast<std::int32_t>(name.at(i))});
        waveform = ferrow::Library;
    } else {
        // The position in this list is used as the waveform code itself, so its order must match
        // the ferrow numbering that Change and Sine are compared with below.
        const QStringList kinds{QStringLiteral("change"), QStringLiteral("sine"), QStringLiteral("square"),
                                QStringLiteral("triangle")};
        waveform = static_cast<int>(kinds.indexOf(what));
        if (waveform < 0) usage("generator sine, square, triangle, sweep, lib, change or off");
        arguments(2, 3);
        writes = {{ferrow::kFrequency, number(2, "HZ", 2e6)},
                  {ferrow::kAmplitude, number(3, "VPP", 1e6)},
                  {ferrow::kOffset, a.size() > 4 ? number(4, "OFFSET_V", 1e6) : 0}};
    }

    // The block is opened only after all arguments have been checked, so a bad command line fails
    // with status 2 without touching shared memory.
    SharedMemoryBlock f = openBlock(SharedBlocks::kFerrowName, SharedBlocks::kFerrowSize);
    // Each round clears the alive slot and waits until Tarvik sets it again, which marks one of
    // Tarvik's polls.
    auto polls = [&](int count) {
        for (int i = 0; i < count; ++i) {
            f.setSlot(ferrow::kAlive, 0);
            if (!waitFor([&] { return f.slot(ferrow::kAlive) == ferrow::kAliveValue; }, timeoutMs))
                fail(1, "Tarvik is not reading its generator block (no poll within " +
                            std::to_string(timeoutMs) + " ms). Is Tarvik running?");
        }
    };
    // The first poll proves Tarvik is reading before anything is written. Only then is the
    // switch-off state read from the command slot.
    polls(1); // alive
    const bool switchedOff = f.slot(ferrow::kCommand) == ferrow::kSwitchOff;
    if (waveform < 0) {
        // Tarvik switches off on a change of slot 10 to 223 while slot 1 holds a waveform. 223
        // goes first, so that no poll sees the waveform without it and takes values. When 223
        // already stands, the output was switched off and nothing has switched it on since
        // (no values are taken while 223 stands).
        if (!switchedOff) {
            f.setSlot(ferrow::kCommand, ferrow::kSwitchOff);
            // A pending Change is replaced by Sine so that the waveform slot holds a waveform when
            // the switch-off is seen.
            if (f.slot(ferrow::kWaveform) == ferrow::Change) f.setSlot(ferrow::kWaveform, ferrow::Sine);
            polls(2);
        }
        return 0;
    }
    // Tarvik takes values only when they differ from the ones it took last, also after a
    // switch-off, so the same waveform again after "off" would not be taken. After "off" the
    // offset goes 1 mV apart, in the direction that keeps its offset code and differs from the
    // offset of the last request: to the instrument and the panel it is the request as given.
    std::int32_t offset = f.slot(ferrow::kOffset);
    for (const Write& w : writes)
        if (w.slot == ferrow::kOffset) offset = w.value;
    if (switchedOff && waveform != ferrow::Change) {
        // With offset 1000 (1 V), 1001 is tried first. If 1001 falls on another offset code or
        // equals the last client offset, 999 is used.
        std::int32_t nudged = offset + 1;
        if (ferrow::offsetCode(nudged) != ferrow::offsetCode(offset) || nudged == f.slot(kClientOffset))
            nudged = offset - 1;
        offset = nudged;
        writes.push_back({ferrow::kOffset, nudged});
    }
    // The offset sent is recorded in the client slot for the next request; a Change is not
    // recorded.
    if (waveform != ferrow::Change) writes.push_back({kClientOffset, offset});
    // The writes go in list order, and the waveform slot comes only after all of them.
    for (const Write& w : writes) f.setSlot(w.slot, w.value);
    // While slot 10 reads 223 no values are taken: it is cleared after the waveform.
    f.setSlot(ferrow::kWaveform, waveform);
    // Clearing the switch-off here, after the waveform, lets the next poll take the new values.
    if (switchedOff && waveform != ferrow::Change) f.setSlot(ferrow::kCommand, 0);
    polls(2);
    return 0;
}

// Frame options are taken out first, from any position. --timeout and --help are then found
// anywhere among the remaining arguments.
int run(QStringList args) {
    std::optional<int> timeout;
    remote::FrameOptions frameOptions;
    if (const std::string error = remote::takeFrameOptions(args, frameOptions); !error.empty()) usage(error);
    for (int i = 0; i < args.size();) {
        if (args[i] == QLatin1String("--help") || args[i] == QLatin1String("-h")) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (args[i] == QLatin1String("--timeout")) {
            if (i + 1 >= args.size()) usage("--timeout needs milliseconds");
            timeout = toInt(args[i + 1], "--timeout");
            if (*timeout < 0) usage("--timeout cannot be negative");
            args.remove(i, 2);
        } else {
            ++i;
        }
    }
    if (args.isEmpty()) usage("no command given");
    const QString verb = args[0].toLower();
    // Frame options with any other verb are rejected rather than ignored.
    if (frameOptions.given && verb != QLatin1String("frame"))
        usage("--csv, --raw, --count and --output belong to frame");
    // The generator is handled before commandFor, which would reject "generator" as unknown.
    if (verb == QLatin1String("generator")) return runGenerator(args, timeout.value_or(kCommandTimeoutMs));
    // commandFor checks the arguments of every verb except generator, and gives no command for
    // status and frame.
    const auto command = commandFor(args);
    if (verb == QLatin1String("status") || verb == QLatin1String("frame")) {
        if (args.size() != 1)
            usage("\"" + verb.toStdString() + "\" takes no arguments" +
                  (verb == QLatin1String("frame") ? " but its options" : ""));
    }

    SharedMemoryBlock quorret = openBlock(SharedBlocks::kQuorretName, SharedBlocks::kQuorretSize);
    const int commandTimeout = timeout.value_or(kCommandTimeoutMs);
    // A plain command is done once Tarvik has taken it; nothing is read back.
    if (command) {
        sendCommand(quorret, command->first, command->second, commandTimeout);
        return 0;
    }
    // Tarvik rewrites the state slots at every tick; a code no command has tells when it did.
    sendCommand(quorret, remote::kPing, 0, commandTimeout);
    if (verb == QLatin1String("status")) {
        printStatus(quorret);
        return 0;
    }

    SharedMemoryBlock dso = openBlock(SharedBlocks::kDsoName, SharedBlocks::kDsoSize);
    const remote::FrameResult result =
        remote::runFrameCommand(dso, frameOptions, timeout.value_or(kFrameTimeoutMs));
    // A frame failure goes through fail, so main prints it like any other error.
    if (result.exitCode != 0) fail(result.exitCode, result.message);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QStringList args;
    // Arguments are decoded with the local 8-bit encoding.
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    try {
        // Only Failure is caught; its code becomes the exit status and its message goes to
        // standard error.
        return run(args);
    } catch (const Failure& f) {
        std::fprintf(stderr, "tarvik-remote: %s\n", f.message.c_str());
        return f.code;
    }
}
