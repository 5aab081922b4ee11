/*
 * Checks the parsing of the device text and of the whole argument list against expected outcomes.
 * `parseDeviceChoice` is driven by a table of texts, each either refused or giving a kind, two ids
 * and a socket path. `parseCommandLine` takes the argument list plus a second device text standing
 * for the environment. Its results are read from the options: `exitNow`, `exitCode` and `output`
 * for refusals and help, and the named fields for accepted input.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

using namespace tarvik;

// Each row holds one device text and what the parser must make of it; ids and path stay zero or
// empty for kinds that do not carry them.
TEST(CommandLine, DeviceChoices) {
    struct Case {
        const char* text;
        bool valid;
        DeviceChoice::Kind kind;
        std::uint16_t vendor, product;
        const char* socket;
    };
    // "05DF" must be read as hex regardless of case, the socket path is kept whole with its space,
    // and the refused rows show the ids must be two four-digit fields ("5df" fails) and the socket
    // path must not be empty.
    const Case cases[] = {
        {"hid", true, DeviceChoice::Kind::Hid, 0, 0, ""},
        {"hid:16c0:05DF", true, DeviceChoice::Kind::Hid, 0x16c0, 0x05df, ""},
        {"socket:/tmp/a b.sock", true, DeviceChoice::Kind::Socket, 0, 0, "/tmp/a b.sock"},
        {"demo", true, DeviceChoice::Kind::Demo, 0, 0, ""},
        {"hid:16c0", false, {}, 0, 0, ""},
        {"hid:16c0:5df", false, {}, 0, 0, ""},
        {"socket:", false, {}, 0, 0, ""},
        {"usb", false, {}, 0, 0, ""},
    };
    for (const Case& c : cases) {
        const auto choice = parseDeviceChoice(QString::fromLatin1(c.text));
        // ASSERT ends the test at the first row whose validity differs, so the lines below never
        // dereference an empty optional.
        ASSERT_EQ(choice.has_value(), c.valid) << c.text;
        // Refused rows have no fields to compare, so their `{}` kind is never read.
        if (!choice) continue;
        EXPECT_EQ(choice->kind, c.kind) << c.text;
        EXPECT_EQ(choice->vendorId, c.vendor) << c.text;
        EXPECT_EQ(choice->productId, c.product) << c.text;
        EXPECT_EQ(choice->socketPath, QString::fromLatin1(c.socket)) << c.text;
    }
}

TEST(CommandLine, SettingsFileDeviceAndEnvironment) {
    // Only a settings file is given, so the device comes from the environment text
    // "socket:/tmp/s".
    auto opts = parseCommandLine({"tarvik", "bench.set"}, QStringLiteral("socket:/tmp/s"));
    EXPECT_FALSE(opts.exitNow);
    EXPECT_EQ(opts.settingsFile, QStringLiteral("bench.set"));
    EXPECT_EQ(opts.device.kind, DeviceChoice::Kind::Socket); // from the environment

    opts = parseCommandLine({"tarvik", "--device", "demo"}, QStringLiteral("socket:/tmp/s"));
    EXPECT_EQ(opts.device.kind, DeviceChoice::Kind::Demo); // the command line wins

    // An unknown device name is a usage error: exit code 2 and a message quoting the name.
    opts = parseCommandLine({"tarvik", "--device", "serial"}, {});
    EXPECT_TRUE(opts.exitNow);
    EXPECT_EQ(opts.exitCode, 2);
    EXPECT_TRUE(opts.output.contains(QStringLiteral("unknown device \"serial\"")));

    // A second settings file is refused with the same exit code 2.
    opts = parseCommandLine({"tarvik", "a.set", "b.set"}, {});
    EXPECT_EQ(opts.exitCode, 2);

    // `--help` exits at once with code 0, and its text lists the `--device` option.
    opts = parseCommandLine({"tarvik", "--help"}, {});
    EXPECT_TRUE(opts.exitNow);
    EXPECT_EQ(opts.exitCode, 0);
    EXPECT_TRUE(opts.output.contains(QStringLiteral("--device")));
}

TEST(CommandLine, RecordTakesANewFileAndAKnownStep) {
    // The file's folder does not exist, yet the path is accepted: the checks below show only an
    // existing path is refused.
    const QString fresh = QStringLiteral("/tmp/tarvik-no-such-dir/log.txt");
    auto opts = parseCommandLine({"tarvik", "--record", fresh}, {});
    EXPECT_FALSE(opts.exitNow);
    EXPECT_EQ(opts.recordFile, fresh);
    // Without `--record-timediv` the recording step defaults to "1s".
    EXPECT_EQ(opts.recordTimeDiv, QStringLiteral("1s"));
    opts = parseCommandLine({"tarvik", "--record", fresh, "--record-timediv", "0.2s"}, {});
    EXPECT_EQ(opts.recordTimeDiv, QStringLiteral("0.2s"));
    struct Case {
        QStringList arguments;
        const char* message;
    };
    // Each row must be refused with code 2 and an output containing its text: "/" already exists,
    // "3s" is not among the listed steps, and a step without `--record` is an error.
    const Case cases[] = {
        {{"tarvik", "--record", "/"}, "exists"},
        {{"tarvik", "--record", fresh, "--record-timediv", "3s"}, "one of 2000s, 1000s"},
        {{"tarvik", "--record-timediv", "1s"}, "needs --record"},
    };
    for (const Case& c : cases) {
        opts = parseCommandLine(c.arguments, {});
        EXPECT_TRUE(opts.exitNow) << c.message;
        EXPECT_EQ(opts.exitCode, 2) << c.message;
        // Matching is by substring, and on failure the whole output is printed.
        EXPECT_TRUE(opts.output.contains(QString::fromLatin1(c.message))) << opts.output.toStdString();
    }
}
