// tarvik-sim: the virtual instrument. Serves the instrument's command set on a UNIX socket so
// that `tarvik --device socket:PATH` runs every code path it runs with the USB instrument.

#include "device/sim/GeneratorOutput.h"
#include "device/sim/SimServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// Runs the simulator process: it parses the command line into settings on the server's instrument
// model and on the server itself, opens the optional append-only log files, starts the server on
// the socket path and runs the Qt event loop until SIGINT or SIGTERM asks it to quit. Usage errors
// exit with status 2, while a log file or server start failure exits with 1. The report log and
// the generator log write under the same mutex. g_signalFds is a connected socket pair: the signal
// handler writes into end 0, and a QSocketNotifier on end 1 turns that write into a quit on the Qt
// thread.
int g_signalFds[2] = {-1, -1};

// Only calls write(), which is allowed inside a signal handler, unlike any Qt call. The single
// byte just makes end 1 readable, and its value is never looked at.
void onSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalFds[0], &byte, 1);
}

// Opens a file the simulator appends to; says why on stderr when it cannot.
bool openForAppend(QFile& file, const QString& path) {
    // Append keeps lines from earlier runs. WriteOnly without Append would truncate the file.
    file.setFileName(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append)) return true;
    std::fprintf(stderr, "tarvik-sim: cannot write %s: %s\n", qPrintable(path),
                 qPrintable(file.errorString()));
    return false;
}

// toHex(' ') puts a space between bytes, so a report {0x01, 0xAB} becomes the line "01 ab" in
// lowercase.
QByteArray hexLine(const tarvik::Payload& report) {
    return QByteArray(reinterpret_cast<const char*>(report.data()), static_cast<int>(report.size()))
        .toHex(' ');
}

// One line per generator upload committed by code 6:
// commit=N output=on|off order=table-first|parameters-first|no-table A= B= C= D= hz= vpp=
// frequency=<19 bytes in hex> table=<512 bytes in hex>
QByteArray commitLine(const tarvik::sim::GeneratorCommit& c) {
    // Writes hex with no separator, unlike hexLine, so each byte is two characters in a continuous
    // run.
    auto hex = [](const auto& bytes) {
        return QByteArray(reinterpret_cast<const char*>(bytes.data()), int(bytes.size())).toHex();
    };
    // tableSent is checked first, so a commit without a table reads no-table whatever tableFirst
    // says.
    const char* order = !c.tableSent ? "no-table" : (c.tableFirst ? "table-first" : "parameters-first");
    // Each arg() fills the lowest remaining placeholder, and the two-string arg() fills %2 and %3
    // at once. hz is printed with four decimals and vpp with two, so 1000 Hz and 2 V read
    // hz=1000.0000 vpp=2.00.
    return QStringLiteral("commit=%1 output=%2 order=%3 A=%4 B=%5 C=%6 D=%7 hz=%8 vpp=%9 ")
               .arg(c.count)
               .arg(QLatin1String(c.on() ? "on" : "off"), QLatin1String(order))
               .arg(c.parameters[0])
               .arg(c.parameters[1])
               .arg(c.parameters[2])
               .arg(c.parameters[3])
               .arg(c.hertz(), 0, 'f', 4)
               .arg(c.vpp(), 0, 'f', 2)
               .toLatin1() +
           "frequency=" + hex(c.frequency) + " table=" + hex(c.table);
}

// --generator FILE: every generator commit, as commitLine() writes it.
bool logGeneratorCommits(tarvik::sim::SimServer& server, QFile& file, std::mutex& mutex,
                         const QString& path) {
    // Fails before any callback is installed, so a file that cannot be opened leaves the generator
    // model untouched.
    if (!openForAppend(file, path)) return false;
    server.withModel([&](tarvik::sim::InstrumentModel& model) {
        // The callback captures file and mutex by reference, so both must outlive the server's use
        // of the model. main keeps them alive until after server.stop().
        model.generator().onCommit = [&](const tarvik::sim::GeneratorCommit& c) {
            // Takes the same mutex as the --log writer.
            std::lock_guard lock(mutex);
            file.write(commitLine(c) + '\n');
            file.flush();
        };
        return 0;
    });
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarvik-sim"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("The Tarvik virtual instrument: serves the instrument on the UNIX socket SOCKET.\n"
                       "Start Tarvik with: tarvik --device socket:SOCKET"));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("SOCKET"),
                                 QStringLiteral("Path of the socket to listen on."));
    const QCommandLineOption log(
        QStringLiteral("log"),
        QStringLiteral("Append every report received to FILE, one line of hex bytes each."),
        QStringLiteral("FILE"));
    const QCommandLineOption frames(
        QStringLiteral("frames"),
        QStringLiteral("Append the samples of every frame sent to FILE: one line per frame, channel 1's "
                       "1024 samples then channel 2's, in hex."),
        QStringLiteral("FILE"));
    const QCommandLineOption generator(
        QStringLiteral("generator"),
        QStringLiteral("Append every generator upload committed (code 6) to FILE: count, output on or off, "
                       "whether the table came first, A..D, frequency, amplitude, frequency bytes, table."),
        QStringLiteral("FILE"));
    const QCommandLineOption firmware(
        QStringLiteral("firmware"),
        QStringLiteral("The four characters of the firmware reply (default 1.04)."), QStringLiteral("TEXT"));
    const QCommandLineOption captureMs(
        QStringLiteral("capture-ms"),
        QStringLiteral("Milliseconds per capture instead of the real capture time."), QStringLiteral("MS"));
    const QCommandLineOption latency(
        QStringLiteral("latency-ms"),
        QStringLiteral("Milliseconds from sending a report to its arrival (reports in flight)."),
        QStringLiteral("MS"));
    const QCommandLineOption noNoise(QStringLiteral("no-noise"), QStringLiteral("Signals without noise."));
    const QCommandLineOption silent(QStringLiteral("silent"),
                                    QStringLiteral("Fault: answer nothing at all."));
    const QCommandLineOption silentAfter(QStringLiteral("silent-after"),
                                         QStringLiteral("Fault: fall silent after sending N reports."),
                                         QStringLiteral("N"));
    const QCommandLineOption disconnectAfter(
        QStringLiteral("disconnect-after"),
        QStringLiteral("Fault: drop the connection after receiving N reports."), QStringLiteral("N"));
    const QCommandLineOption stallAfter(
        QStringLiteral("stall-after"),
        QStringLiteral("Fault: stop reading the socket after receiving N reports (a hung instrument)."),
        QStringLiteral("N"));
    const QCommandLineOption stale(
        QStringLiteral("stale"),
        QStringLiteral("Fault: N completion reports still in flight before every frame."),
        QStringLiteral("N"));
    const QCommandLineOption garbage(QStringLiteral("garbage"),
                                     QStringLiteral("Fault: N leftover data reports before every frame."),
                                     QStringLiteral("N"));
    const QCommandLineOption inputsOpen(QStringLiteral("inputs-open"),
                                        QStringLiteral("Both inputs disconnected (as for a calibration)."));
    const QCommandLineOption offsetError(
        QStringLiteral("offset-error"),
        QStringLiteral("Offset errors of the front end in levels, channel 1 and channel 2 (e.g. 5,-7)."),
        QStringLiteral("CH1,CH2"));
    const QCommandLineOption signalOption(
        QStringLiteral("signal"),
        QStringLiteral("The signal of channel CH (1 or 2): KIND sine, square, triangle or dc, its frequency "
                       "in Hz, its peak-to-peak volts and a DC part in volts that AC coupling removes "
                       "(e.g. 1=square,1000,1 or 2=dc,0,0,0.5). May be given for each channel."),
        QStringLiteral("CH=KIND,HZ,VPP[,DC]"));
    const QCommandLineOption circuit(
        QStringLiteral("circuit"),
        QStringLiteral(
            "Channel 1 measures the generator's output through a circuit: wire, or rc:HZ for an RC "
            "low-pass with its corner at HZ (e.g. rc:1000)."),
        QStringLiteral("CIRCUIT"));
    const QCommandLineOption ch2(QStringLiteral("ch2"),
                                 QStringLiteral("generator: channel 2 measures the generator's output."),
                                 QStringLiteral("SOURCE"));
    const QCommandLineOption streamPattern(
        QStringLiteral("stream-pattern"),
        QStringLiteral("What streaming mode sends: signals (the inputs, the default) or counter (each report "
                       "carries its 16-bit number: the low byte in the even bytes, the high byte in the odd "
                       "ones)."),
        QStringLiteral("PATTERN"));
    parser.addOptions({log, frames, generator, firmware, captureMs, latency, noNoise, silent, silentAfter,
                       disconnectAfter, stallAfter, stale, garbage, inputsOpen, offsetError, signalOption,
                       circuit, ch2, streamPattern});
    parser.process(app);
    if (parser.positionalArguments().size() != 1) {
        std::fputs("tarvik-sim: give the socket path, e.g. tarvik-sim /tmp/tarvik.sock\n", stderr);
        return 2;
    }

    // An unset option returns the fallback, so -1 and 0 fallbacks reach the model only when the
    // option is absent. Negative input is rejected, so a user can give 0 but never -1. exit(2)
    // ends the process even when called inside the withModel lambda.
    auto intValue = [&](const QCommandLineOption& option, int fallback) {
        if (!parser.isSet(option)) return fallback;
        bool ok = false;
        const int v = parser.value(option).toInt(&ok);
        if (!ok || v < 0) {
            std::fprintf(stderr, "tarvik-sim: --%s needs a whole number\n",
                         qPrintable(option.names().first()));
            std::exit(2);
        }
        return v;
    };

    // Checked before the server exists, so a bad pattern exits with 2 before any socket is
    // created.
    const QString pattern = parser.value(streamPattern);
    if (parser.isSet(streamPattern) && pattern != QLatin1String("signals") &&
        pattern != QLatin1String("counter")) {
        std::fputs("tarvik-sim: --stream-pattern is signals or counter\n", stderr);
        return 2;
    }
    std::vector<tarvik::sim::SignalSetting> signalSettings;
    // Every --signal value is parsed up front and kept in command-line order. Any bad one exits
    // before the model is touched.
    for (const QString& text : parser.values(signalOption)) {
        QString error;
        const auto setting = tarvik::sim::parseSignalSetting(text, &error);
        if (!setting) {
            std::fprintf(stderr, "tarvik-sim: --signal %s: %s\n", qPrintable(text), qPrintable(error));
            return 2;
        }
        signalSettings.push_back(*setting);
    }

    std::optional<tarvik::sim::Circuit> ch1Circuit;
    if (parser.isSet(circuit)) {
        QString error;
        ch1Circuit = tarvik::sim::parseCircuit(parser.value(circuit), &error);
        if (!ch1Circuit) {
            std::fprintf(stderr, "tarvik-sim: --circuit %s: %s\n", qPrintable(parser.value(circuit)),
                         qPrintable(error));
            return 2;
        }
    }
    // The only accepted value is generator. Later, only whether the option was set is passed on.
    if (parser.isSet(ch2) && parser.value(ch2) != QLatin1String("generator")) {
        std::fputs("tarvik-sim: --ch2 takes generator\n", stderr);
        return 2;
    }

    tarvik::sim::SimServer server(parser.positionalArguments().first());
    server.withModel([&](tarvik::sim::InstrumentModel& model) {
        if (parser.isSet(firmware)) {
            // leftJustified with truncate gives exactly four bytes: "2.1" becomes "2.1 " and
            // "1.045" becomes "1.04". Without --firmware, the model's own firmware bytes stay.
            const QByteArray text = parser.value(firmware).toLatin1().leftJustified(4, ' ', true);
            std::copy_n(text.constData(), 4, model.firmware.begin());
        }
        model.captureTimeMs = intValue(captureMs, -1);
        model.noise = !parser.isSet(noNoise);
        model.inputsConnected = !parser.isSet(inputsOpen);
        if (parser.isSet(offsetError)) {
            const QStringList parts = parser.value(offsetError).split(QLatin1Char(','));
            bool ok1 = false, ok2 = false;
            // value() yields an empty string for a missing part, so its toInt fails. With "5,-7",
            // e1 is 5 and e2 is -7. Unlike intValue, negative numbers are allowed here.
            const int e1 = parts.value(0).toInt(&ok1), e2 = parts.value(1).toInt(&ok2);
            if (parts.size() != 2 || !ok1 || !ok2) {
                std::fputs("tarvik-sim: --offset-error needs two whole numbers, e.g. 5,-7\n", stderr);
                std::exit(2);
            }
            // The same error is written for every gain index 0 to 6 of each channel.
            for (int gain = 0; gain < 7; ++gain) {
                model.offsetError[0][gain] = e1;
                model.offsetError[1][gain] = e2;
            }
        }
        model.silent = parser.isSet(silent);
        // Only counter changes the model. signals, or no option, keeps the model's default
        // pattern.
        if (pattern == QLatin1String("counter"))
            model.streamPattern = tarvik::sim::InstrumentModel::StreamPattern::Counter;
        model.reportsUntilSilence = intValue(silentAfter, -1);
        model.staleBeforeFrame = intValue(stale, 0);
        for (const tarvik::sim::SignalSetting& setting : signalSettings) model.setSignal(setting);
        model.garbageBeforeFrame = intValue(garbage, 0);
        tarvik::sim::attachGeneratorOutput(model, ch1Circuit, parser.isSet(ch2));
        return 0;
    });
    server.disconnectAfter = intValue(disconnectAfter, -1);
    server.stallAfter = intValue(stallAfter, -1);
    // Milliseconds become microseconds: --latency-ms 3 gives 3000.
    server.reportLatencyUs = intValue(latency, 0) * 1000;

    QFile logFile;
    std::mutex logMutex;
    if (parser.isSet(log)) {
        if (!openForAppend(logFile, parser.value(log))) return 1;
        // Each received report is written as one hexLine and flushed at once, so the file is
        // complete even if the process is killed.
        server.onReceived = [&](const tarvik::Payload& report) {
            std::lock_guard lock(logMutex);
            logFile.write(hexLine(report) + '\n');
            logFile.flush();
        };
    }

    QFile framesFile;
    if (parser.isSet(frames)) {
        if (!openForAppend(framesFile, parser.value(frames))) return 1;
        // Channel 1's hex comes first, then channel 2's on the same line with no separator. This
        // writer takes no mutex.
        server.onFrameSent = [&](const auto& ch1, const auto& ch2) {
            QByteArray line = QByteArray(reinterpret_cast<const char*>(ch1.data()), int(ch1.size())).toHex();
            line += QByteArray(reinterpret_cast<const char*>(ch2.data()), int(ch2.size())).toHex();
            framesFile.write(line + '\n');
            framesFile.flush();
        };
    }

    QFile generatorFile;
    // Shares logMutex with the report writer, so lines from the two callbacks are not written at
    // the same time.
    if (parser.isSet(generator) &&
        !logGeneratorCommits(server, generatorFile, logMutex, parser.value(generator)))
        return 1;

    QString error;
    // Start failures are reported through error and exit with 1, after the callbacks and model
    // settings are already in place.
    if (!server.start(&error)) {
        std::fprintf(stderr, "tarvik-sim: %s\n", qPrintable(error));
        return 1;
    }
    std::fprintf(stderr, "tarvik-sim: listening on %s\n", qPrintable(parser.positionalArguments().first()));

    // If socketpair fails, no handlers are installed, so SIGINT and SIGTERM keep their default
    // action and skip server.stop().
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalFds) == 0) {
        // The notifier is parented to app, so it is deleted with app. activated calls quit on the
        // first readable byte.
        auto* notifier = new QSocketNotifier(g_signalFds[1], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
        std::signal(SIGINT, onSignal);
        std::signal(SIGTERM, onSignal);
    }
    const int rc = app.exec();
    // exec() returns only after quit, and stop() runs while the files and mutex captured by the
    // callbacks still exist.
    server.stop();
    return rc;
}
