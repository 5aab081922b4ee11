/*
 * Turns the program's argument list, plus the device text taken from the environment, into a
 * CommandLineOptions, and turns a DeviceChoice into a transport. parseCommandLine declares the
 * options with QCommandLineParser and answers --help and --version at once. It then checks, in
 * order, the positional settings file, the device text, --record-timediv against the recorder's
 * time/div table and the --record file, and stops at the first error. Nothing is printed here:
 * exitNow, exitCode and output tell the caller what to print and whether to stop. makeTransport
 * then builds the socket or HID transport for the chosen device.
 */
#include "app/CommandLine.h"

#include "device/HidapiTransport.h"
#include "device/SocketTransport.h"
#include "device/UsbIds.h"
#include "recorder/RecorderTables.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>

namespace tarvik {

// The text is trimmed first. "demo" and "hid" match in any case, but the "hid:" and "socket:"
// prefixes must be lower case; the hex digits may be either case. For example, "hid:1209:7A51"
// gives vendorId 0x1209 and productId 0x7a51, and "HID:1209:7A51" gives none.
std::optional<DeviceChoice> parseDeviceChoice(const QString& text) {
    DeviceChoice choice;
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("demo"), Qt::CaseInsensitive) == 0) {
        choice.kind = DeviceChoice::Kind::Demo;
        return choice;
    }
    // Plain "hid" returns the default choice: Kind::Hid with both ids 0, which makeTransport reads
    // as a request for the default HID transport.
    if (t.compare(QLatin1String("hid"), Qt::CaseInsensitive) == 0) return choice;
    // Static, so the pattern is compiled once and reused by later calls.
    static const QRegularExpression hidIds(QStringLiteral("^hid:([0-9A-Fa-f]{4}):([0-9A-Fa-f]{4})$"));
    if (const auto m = hidIds.match(t); m.hasMatch()) {
        choice.vendorId = static_cast<std::uint16_t>(m.captured(1).toUInt(nullptr, 16));
        choice.productId = static_cast<std::uint16_t>(m.captured(2).toUInt(nullptr, 16));
        return choice;
    }
    // The size check requires at least one character after the seven-character "socket:" prefix.
    // "socket:" alone gives none, and "socket:/tmp/s" gives socketPath "/tmp/s".
    if (t.startsWith(QLatin1String("socket:")) && t.size() > 7) {
        choice.kind = DeviceChoice::Kind::Socket;
        choice.socketPath = t.mid(7);
        return choice;
    }
    return std::nullopt;
}

CommandLineOptions parseCommandLine(const QStringList& arguments, const QString& deviceFromEnvironment) {
    CommandLineOptions options;
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Tarvik, the program of the two-channel USB PC oscilloscope."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption device(
        QStringLiteral("device"),
        QStringLiteral(
            "The instrument to use: hid (the USB instrument, the default; hid:VVVV:PPPP with other "
            "USB ids), socket:PATH (the virtual instrument tarvik-sim listening on PATH) or demo "
            "(demo mode for this run). TARVIK_DEVICE gives the same choice."),
        QStringLiteral("device"));
    parser.addOption(device);
    const QCommandLineOption record(
        QStringLiteral("record"),
        QStringLiteral(
            "Unattended logging: start in the transient recorder, save every sample to FILE (a new "
            "file) and record until Tarvik is closed or sent SIGTERM."),
        QStringLiteral("FILE"));
    // The allowed steps are the labels of the recorder's time/div table, in table order. The same
    // list appears in the option's help text and is used below to check the value given.
    QStringList steps;
    for (const RecorderTimebaseRow& row : recorderTimebaseTable())
        steps << QString::fromLatin1(row.label.data(), static_cast<qsizetype>(row.label.size()));
    const QCommandLineOption recordTimeDiv(
        QStringLiteral("record-timediv"),
        QStringLiteral("The recorder's time/div step for --record: %1 (default 1s, 100 samples per second).")
            .arg(steps.join(QStringLiteral(", "))),
        QStringLiteral("STEP"));
    parser.addOption(record);
    parser.addOption(recordTimeDiv);
    parser.addPositionalArgument(QStringLiteral("SETTINGS_FILE"),
                                 QStringLiteral("An oscilloscope settings file to recall at start-up."),
                                 QStringLiteral("[SETTINGS_FILE]"));

    // fail sets exit code 2 and builds the error text with a pointer to --help. It returns the
    // options as filled so far, so fields set before the error keep their values.
    auto fail = [&](const QString& message) {
        options.exitNow = true;
        options.exitCode = 2;
        options.output = QStringLiteral("tarvik: %1\nTry 'tarvik --help'.\n").arg(message);
        return options;
    };
    // A parse error, such as an unknown option or a missing value, is reported before help or
    // version is looked at, so a wrong line fails even when --help is on it.
    if (!parser.parse(arguments)) return fail(parser.errorText());
    // Help and version leave exitCode at its default 0.
    if (parser.isSet(help)) {
        options.exitNow = true;
        options.output = parser.helpText();
        return options;
    }
    if (parser.isSet(version)) {
        options.exitNow = true;
        options.output = QStringLiteral("%1 %2\n").arg(QCoreApplication::applicationName(),
                                                       QCoreApplication::applicationVersion());
        return options;
    }
    const QStringList positional = parser.positionalArguments();
    // More than one positional argument is an error; exactly one becomes the settings file.
    if (positional.size() > 1) return fail(QStringLiteral("only one settings file can be given"));
    if (!positional.isEmpty()) options.settingsFile = positional.first();

    // An empty result leaves the default choice in place, that is the HID instrument with its own
    // ids. This covers no --device and no environment text, and also a --device given an empty
    // value.
    QString deviceText = parser.isSet(device) ? parser.value(device) : deviceFromEnvironment;
    if (!deviceText.isEmpty()) {
        const auto choice = parseDeviceChoice(deviceText);
        if (!choice) {
            return fail(
                QStringLiteral("unknown device \"%1\" (expected hid, hid:VVVV:PPPP, socket:PATH or demo)")
                    .arg(deviceText));
        }
        options.device = *choice;
    }
    // This check comes before the --record block, so --record-timediv without --record fails here.
    // The step must equal a table label exactly, case included.
    if (parser.isSet(recordTimeDiv)) {
        if (!parser.isSet(record)) return fail(QStringLiteral("--record-timediv needs --record FILE"));
        options.recordTimeDiv = parser.value(recordTimeDiv);
        if (!steps.contains(options.recordTimeDiv))
            return fail(QStringLiteral("unknown time/div step \"%1\" for --record-timediv (one of %2)")
                            .arg(options.recordTimeDiv, steps.join(QStringLiteral(", "))));
    }
    // An empty name or a path that exists when the line is parsed is refused, so --record only
    // starts on a new file.
    if (parser.isSet(record)) {
        options.recordFile = parser.value(record);
        if (options.recordFile.isEmpty()) return fail(QStringLiteral("--record needs a file name"));
        if (QFileInfo::exists(options.recordFile))
            return fail(QStringLiteral("\"%1\" exists; --record writes a new file").arg(options.recordFile));
    }
    return options;
}

// A socket choice gets the socket transport. Every other kind, Demo included, gets the HID
// transport: with explicit ids when either id is non-zero, and with the default constructor when
// both are 0.
std::unique_ptr<Transport> makeTransport(const DeviceChoice& choice) {
    if (choice.kind == DeviceChoice::Kind::Socket)
        return std::make_unique<SocketTransport>(choice.socketPath);
    if (choice.vendorId || choice.productId)
        return std::make_unique<HidapiTransport>(choice.vendorId, choice.productId);
    return std::make_unique<HidapiTransport>();
}

} // namespace tarvik
