/*
 * Checks the INI reader and writer through byte buffers and real files. Loading and writing back
 * must keep every untouched line byte for byte. Lookups ignore letter case and take the first
 * match. Malformed text and unusable names are tolerated or ignored rather than fatal. Load and
 * save report failures with the path and leave the contents in memory and on disk as they were.
 * Files live in a temporary folder, and saving is checked to replace the file through a rename,
 * seen through a hard link, with no temporary left behind even when the write hits a file size
 * limit.
 */
#include "files/IniFile.h"
#include "support/CrLf.h"

#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <unistd.h>

using tarvik::IniFile;
using tarvik::parseIniInteger;

using tarvik::test::crlf;

namespace {

// Builds a path-less IniFile straight from bytes. The result of loadFromBytes is not checked, so
// the tests judge only what reads and toBytes give back.
IniFile fromBytes(const QByteArray& bytes) {
    IniFile ini;
    ini.loadFromBytes(bytes);
    return ini;
}

// The ASSERTs return only from this helper, not from the calling test. Comparing the written count
// to the size also catches a short write.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// An unreadable or missing file gives a marker text instead of empty bytes, so it never compares
// equal to an expected empty content.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// A file as the older program and a text editor leave it behind.
const QByteArray kWindowsFile = crlf({
    "; Tarvik configuration",
    "stray=before any section",
    "",
    "[ScopeMainForm]",
    "Top=120",
    "  Left = 40 ",
    "",
    "[Menu]",
    "Hide_Scope=1",
    "dot_join=0",
    "# kept comment",
    "a line without an equals sign",
    "Caption = He said \"a = b\"  and left\t",
    "",
    "",
    "[Unknown Section]",
    "Foo=bar",
    "[menu]",
    "Hide_Scope=0",
});

} // namespace

TEST(IniFile, WindowsFileRoundTripsAndChangesOnlyWhatIsWritten) {
    IniFile ini = fromBytes(kWindowsFile);
    // With nothing written, toBytes reproduces the input exactly. That includes the stray key,
    // comments, the line without '=', runs of blank lines and the second, lower-case [menu].
    EXPECT_EQ(ini.toBytes(), kWindowsFile);

    // The line splits at its first '='. Key and value are trimmed at both ends, which drops the
    // trailing tab, while the inner quotes and the double space stay.
    EXPECT_EQ(ini.readString("Menu", "Caption"), "He said \"a = b\"  and left");
    EXPECT_EQ(ini.readInteger("ScopeMainForm", "Left", 0), 40);
    EXPECT_TRUE(ini.readBool("Menu", "Hide_Scope", false)) << "the first [Menu] is the one read";
    // A key that comes before any section header belongs to no section, so it is not found under
    // Menu.
    EXPECT_EQ(ini.readString("Menu", "stray", "none"), "none");
    // A line without '=' is not a key, whatever text it holds.
    EXPECT_EQ(ini.readString("Menu", "a line without an equals sign", "none"), "none");
    // Sections come in file order under their first spelling. The later [menu] matches Menu
    // regardless of case, so it adds no entry.
    EXPECT_EQ(ini.sections(), QStringList({"ScopeMainForm", "Menu", "Unknown Section"}));
    // Keys keep their spelling and file order. Comment lines and the line without '=' are left
    // out.
    EXPECT_EQ(ini.keys("Menu"), QStringList({"Hide_Scope", "dot_join", "Caption"}));

    ini.writeInteger("ScopeMainForm", "Top", 120); // same value: line untouched
    ini.writeInteger("ScopeMainForm", "LEFT", 40); // same value: line untouched
    ini.writeBool("MENU", "Dot_Join", true);       // existing spelling kept
    ini.writeBool("Menu", "NoNote", true);         // before the section's trailing blank lines
    ini.writeInteger("ScopeMainForm", "Width", 800);
    ini.writeInteger("Colors", "Ch1", 65280); // new section at the end
    // A new key goes after the section's last key, ahead of its trailing blank lines. A new
    // section is appended at the very end with no blank line before it, and only the lines written
    // with a new value change.
    EXPECT_EQ(ini.toBytes(), crlf({
                                 "; Tarvik configuration",
                                 "stray=before any section",
                                 "",
                                 "[ScopeMainForm]",
                                 "Top=120",
                                 "  Left = 40 ",
                                 "Width=800",
                                 "",
                                 "[Menu]",
                                 "Hide_Scope=1",
                                 "dot_join=1",
                                 "# kept comment",
                                 "a line without an equals sign",
                                 "Caption = He said \"a = b\"  and left\t",
                                 "NoNote=1",
                                 "",
                                 "",
                                 "[Unknown Section]",
                                 "Foo=bar",
                                 "[menu]",
                                 "Hide_Scope=0",
                                 "[Colors]",
                                 "Ch1=65280",
                             }));
}

TEST(IniFile, SectionsAndKeysIgnoreLetterCase) {
    IniFile ini = fromBytes(crlf({"[Menu]", "Hide_Scope=1"}));
    EXPECT_TRUE(ini.readBool("Menu", "Hide_scope", false));
    EXPECT_TRUE(ini.readBool("mENU", "HIDE_SCOPE", false));
    EXPECT_TRUE(ini.hasSection("MENU"));
    EXPECT_TRUE(ini.hasKey("menu", "hide_scope"));
    ini.writeBool("menu", "hide_scope", false);
    // Writing through lower-case names keeps the file's own spelling of both the section and the
    // key.
    EXPECT_EQ(ini.toBytes(), crlf({"[Menu]", "Hide_Scope=0"}));
}

TEST(IniFile, ReadsLfAndCrLfAndWritesCrLf) {
    // The lines end in a mix of LF and CR LF, and the last one has none. Only LF ends a line.
    IniFile ini = fromBytes("[A]\nk=1\r\n\n[B]\nx=a\rb\ny=2");
    EXPECT_EQ(ini.readInteger("A", "k", 0), 1);
    EXPECT_EQ(ini.readString("B", "x"), "a\rb") << "a lone CR is part of the line";
    EXPECT_EQ(ini.readInteger("B", "y", 0), 2) << "last line without a line break";
    // Every line is written back ending in CR LF, including the blank line that had only LF and
    // the last line that had no break.
    EXPECT_EQ(ini.toBytes(), "[A]\r\nk=1\r\n\r\n[B]\r\nx=a\rb\r\ny=2\r\n");
    // An empty file writes as no bytes at all, not as a lone line break.
    EXPECT_EQ(IniFile().toBytes(), QByteArray());
}

TEST(IniFile, ParsesIntegersStrictly) {
    // Accepted are an optional sign, surrounding spaces or tabs and leading zeros. Refused are
    // empty or sign-only text, trailing or inner junk, hex, fractions, exponents, values outside
    // int, and digits other than ASCII 0 to 9.
    const std::pair<const char16_t*, std::optional<int>> cases[] = {
        {u"0", 0},
        {u"42", 42},
        {u"-7", -7},
        {u"+7", 7},
        {u" \t12 ", 12},
        {u"007", 7},
        {u"-0", 0},
        {u"2147483647", std::numeric_limits<int>::max()},
        {u"-2147483648", std::numeric_limits<int>::min()},
        {u"0000000000000000000000001", 1},
        {u"", std::nullopt},
        {u"  ", std::nullopt},
        {u"+", std::nullopt},
        {u"-", std::nullopt},
        {u"12abc", std::nullopt},
        {u"abc", std::nullopt},
        {u"0x10", std::nullopt},
        {u"1.5", std::nullopt},
        {u"1e3", std::nullopt},
        {u"- 5", std::nullopt},
        {u"5 5", std::nullopt},
        {u"--5", std::nullopt},
        {u"2147483648", std::nullopt},
        {u"-2147483649", std::nullopt},
        {u"99999999999999999999999999", std::nullopt},
        {u"\uFF11\uFF12", std::nullopt}, // full-width digits
        {u"\u0661\u0662", std::nullopt}, // Arabic-Indic digits
    };
    // The text is printed with each failure, so the failing case is named.
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(parseIniInteger(QStringView(text)), expected) << QString::fromUtf16(text).toStdString();
}

TEST(IniFile, MissingOrBadValuesGiveTheCallersDefault) {
    IniFile ini = fromBytes(crlf({"[S]", "n=12abc", "b=yes", "t=2", "f=0", "empty="}));
    // "12abc" is not a strict integer, so the caller's default 5 comes back instead of 12.
    EXPECT_EQ(ini.readInteger("S", "n", 5), 5);
    EXPECT_EQ(ini.readInteger("S", "missing", -5), -5);
    EXPECT_EQ(ini.readInteger("Missing", "t", 9), 9);
    // "yes" is not a number, so readBool returns the caller's default in both directions. Booleans
    // are read as integers.
    EXPECT_TRUE(ini.readBool("S", "b", true));
    EXPECT_FALSE(ini.readBool("S", "b", false));
    EXPECT_TRUE(ini.readBool("S", "t", false)) << "nonzero is true";
    EXPECT_FALSE(ini.readBool("S", "f", true));
    EXPECT_EQ(ini.readString("S", "empty", "def"), "") << "present but empty is not missing";
    EXPECT_EQ(ini.readString("S", "missing", "def"), "def");

    ini.writeBool("S", "t", true);
    ini.writeBool("S", "f", false);
    // Written as -2147483647 - 1 because the literal 2147483648 does not fit in an int. The full
    // minimum value must appear in the file.
    ini.writeInteger("S", "n", -2147483647 - 1);
    // Only the written keys change: t becomes 1, f stays 0, n holds the minimum. The unreadable
    // b=yes is left as it was.
    EXPECT_EQ(ini.toBytes(), crlf({"[S]", "n=-2147483648", "b=yes", "t=1", "f=0", "empty="}));
}

TEST(IniFile, DuplicateKeysUseTheFirstAndRemoveKeyDropsAll) {
    IniFile ini = fromBytes(crlf({"[S]", "k=1", "K=2", "other=3", "[T]", "k=4"}));
    EXPECT_EQ(ini.readInteger("S", "k", 0), 1);
    // Only the first matching key, k=1, is rewritten. The later K=2 and the k in section T stay.
    ini.writeInteger("S", "k", 7);
    EXPECT_EQ(ini.toBytes(), crlf({"[S]", "k=7", "K=2", "other=3", "[T]", "k=4"}));
    // removeKey matches the section and key regardless of case and drops every match in S. It
    // leaves k in T and keeps the now smaller [S] header.
    ini.removeKey("s", "K");
    EXPECT_FALSE(ini.hasKey("S", "k"));
    EXPECT_TRUE(ini.hasSection("S"));
    EXPECT_EQ(ini.toBytes(), crlf({"[S]", "other=3", "[T]", "k=4"}));
}

TEST(IniFile, IgnoresWritesThatCouldNotBeReadBack) {
    const QByteArray original = crlf({"[S]", "k=1"});
    IniFile ini = fromBytes(original);
    // Each pair would produce a line that reads back differently: an empty or blank section, a
    // section holding ']' or a line break, an empty key, a key holding '=' or CR, or a key
    // starting with '[', ';' or '#'.
    const std::pair<QString, QString> bad[] = {
        {"", "k"},    {"  ", "k"}, {"a]b", "k"}, {"a\nb", "k"}, {"S", ""},
        {"S", "a=b"}, {"S", "[k"}, {"S", ";k"},  {"S", "#k"},   {"S", "a\rb"},
    };
    for (const auto& [section, key] : bad) ini.writeString(section, key, "x");
    // Every such write is dropped without a trace, so the bytes stay those of the original.
    EXPECT_EQ(ini.toBytes(), original);

    ini.writeString(" S ", " k ", "two\r\nlines");
    // The names are trimmed before matching, and CR and LF in the value each become a space:
    // "two\r\nlines" is stored as "two  lines" with two spaces.
    EXPECT_EQ(ini.toBytes(), crlf({"[S]", "k=two  lines"}));
}

TEST(IniFile, KeepsEveryByteOfALatin1File) {
    const QByteArray latin1 =
        crlf({"[Files]", "Last=C:\\Mes documents\\\xE9t\xE9.set", "\xFF\xFE garbage \x80"});
    IniFile ini = fromBytes(latin1);
    // Bytes that are not valid UTF-8 are read as Latin-1, so 0xE9 reads as "é".
    EXPECT_EQ(ini.readString("files", "last"), QString::fromUtf8("C:\\Mes documents\\été.set"));
    EXPECT_EQ(ini.toBytes(), latin1);

    ini.writeString("Files", "Next", QString::fromUtf8("Ωmega"));
    // After the switch to UTF-8, each old Latin-1 byte becomes its UTF-8 pair: 0xE9 turns into C3
    // A9 and 0xFF into C3 BF, so the text read stays the same.
    EXPECT_EQ(ini.toBytes(), crlf({"[Files]", "Last=C:\\Mes documents\\\xC3\xA9t\xC3\xA9.set",
                                   "\xC3\xBF\xC3\xBE garbage \xC2\x80", "Next=\xCE\xA9mega"}))
        << "a text outside Latin-1 turns the whole file into UTF-8, keeping its text";
}

TEST(IniFile, AcceptsAndKeepsAUtf8ByteOrderMark) {
    const QByteArray bytes = "\xEF\xBB\xBF[Menu]\r\nSkin=3\r\nName=\xC3\xA9\r\n";
    IniFile ini = fromBytes(bytes);
    EXPECT_EQ(ini.readInteger("Menu", "Skin", 1), 3);
    EXPECT_EQ(ini.readString("Menu", "Name"), QString::fromUtf8("é"));
    // The UTF-8 byte order mark is not part of the first section name, and it is written back in
    // front.
    EXPECT_EQ(ini.toBytes(), bytes);
}

TEST(IniFile, SurvivesHostileInput) {
    // Longer than 65535 characters, so a length kept in 16 bits would show up as a cut value.
    const QByteArray longValue(70000, 'x');
    QByteArray bytes = crlf({"[S]", "huge=99999999999999999999999999999999", "text=twelve"});
    bytes += "long=" + longValue + "\r\n";
    bytes += QByteArray(70000, '[') + "\r\n";
    bytes += QByteArray("\x00\x01\xFE=\x7F\r\n", 7);
    // A fixed seed makes the random tail the same on every run, so a failure can be reproduced.
    // The tail need not end in a line break.
    std::mt19937 random(20240611);
    for (int i = 0; i < 65536; ++i) bytes += char(random());

    IniFile ini = fromBytes(bytes);
    // A number too large for an int gives the caller's default rather than a wrapped value.
    EXPECT_EQ(ini.readInteger("S", "huge", 3), 3);
    EXPECT_EQ(ini.readInteger("S", "text", 4), 4);
    EXPECT_EQ(ini.readString("S", "long").size(), 70000);
    EXPECT_FALSE(ini.readBool("S", "missing", false));
    ini.writeInteger("S", "added", 1);
    ini.writeInteger("New", "k", 2);
    const QByteArray written = ini.toBytes();
    IniFile again = fromBytes(written);
    // The file as written must read back into the very same bytes, and the two added keys must be
    // found again.
    EXPECT_EQ(again.toBytes(), written);
    EXPECT_EQ(again.readInteger("S", "added", 0), 1);
    EXPECT_EQ(again.readInteger("New", "k", 0), 2);
}

TEST(IniFile, RandomBytesRoundTripLineByLine) {
    std::mt19937 random(7);
    QByteArray bytes;
    for (int line = 0; line < 2000; ++line) {
        // Lines are 0 to 79 bytes long, so empty lines are covered too.
        const int length = int(random() % 80);
        for (int i = 0; i < length; ++i) {
            char c = char(random());
            // CR and LF would change where lines end, so they become '='. The input then has
            // exactly one CR LF per line and must come back unchanged.
            if (c == '\n' || c == '\r') c = '=';
            bytes += c;
        }
        bytes += "\r\n";
    }
    EXPECT_EQ(fromBytes(bytes).toBytes(), bytes);
}

TEST(IniFile, LoadHandlesMissingUnreadableAndOversizedFiles) {
    tarvik::test::TempDir dir;
    IniFile ini(dir.file("Tarvik.ini"));
    ini.loadFromBytes(crlf({"[S]", "k=1"}));
    QString error;
    // A missing file counts as empty: load succeeds and drops the contents loaded just before.
    EXPECT_TRUE(ini.load(&error)) << "a missing file is an empty file";
    EXPECT_TRUE(ini.sections().isEmpty());

    ini.loadFromBytes(crlf({"[S]", "k=1"}));
    const QString oversized = dir.file("big.ini");
    // The file is kMaxFileSize semicolons plus the ten bytes of its head, so it is just over the
    // limit even though its first key is readable.
    writeFile(oversized, "[S]\r\nk=2\r\n" + QByteArray(IniFile::kMaxFileSize, ';'));
    const QString folder = dir.file("folder.ini");
    // A folder under an .ini name makes the read itself fail.
    ASSERT_TRUE(QDir().mkdir(folder));
    for (const QString& path : {oversized, folder}) {
        ini.setPath(path);
        error.clear();
        EXPECT_FALSE(ini.load(&error));
        EXPECT_TRUE(error.contains(path)) << error.toStdString();
        // After each failed load the k=1 loaded before it is still there, and the error names the
        // path.
        EXPECT_EQ(ini.readInteger("S", "k", 0), 1) << "contents kept after a failed load";
    }
}

TEST(IniFile, SaveReplacesTheFileInOneStep) {
    tarvik::test::TempDir dir;
    const QString path = dir.file("Tarvik.ini");
    writeFile(path, crlf({"[S]", "k=1"}));
    // A second name for the old file: a save that rewrote the file in place would show
    // through it, a save that renames a new file over the name leaves it alone.
    const QString otherName = dir.file("link.ini");
    // POSIX link makes a hard link to the same file. It must succeed for the test to mean
    // anything.
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(otherName).constData()), 0);

    IniFile ini(path);
    ASSERT_TRUE(ini.load());
    ini.writeInteger("S", "k", 2);
    QString error;
    ASSERT_TRUE(ini.save(&error)) << error.toStdString();
    EXPECT_EQ(readFile(path), crlf({"[S]", "k=2"}));
    EXPECT_EQ(readFile(otherName), crlf({"[S]", "k=1"}));
    // Only the two names remain. QDir::Hidden also counts a temporary whose name starts with a
    // dot.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2) << "no temporary left";
}

TEST(IniFile, FailedSaveReportsTheFileAndKeepsTheOldOne) {
    tarvik::test::TempDir dir;
    QString error;

    // The folder of the file is a regular file.
    writeFile(dir.file("notAFolder"), "x");
    // The parent of this path is a regular file, so no file can be created in it.
    IniFile blocked(dir.file("notAFolder/Tarvik.ini"));
    blocked.writeInteger("S", "k", 1);
    EXPECT_FALSE(blocked.save(&error));
    EXPECT_TRUE(error.contains(blocked.path())) << error.toStdString();

    // The write itself fails half-way (file size limit, enforced even for root), for a file as
    // small as a configuration: small files go through the save file's buffer.
    const QString path = dir.file("Tarvik.ini");
    const QByteArray old = crlf({"[S]", "k=1"});
    writeFile(path, old);
    IniFile ini(path);
    ASSERT_TRUE(ini.load());
    // A value of 1000 characters makes the file far larger than the 100-byte limit set below.
    ini.writeString("S", "k", QString(1000, u'y'));
    error.clear();
    bool savedOk = true;
    {
        // The limit exists only inside this block, around the save call.
        tarvik::test::FileSizeLimit limit(100);
        savedOk = ini.save(&error);
    }
    EXPECT_FALSE(savedOk);
    EXPECT_TRUE(error.contains(path)) << error.toStdString();
    // The error carries the system's text for the failed write next to the path.
    EXPECT_TRUE(error.contains(QStringLiteral("File too large"))) << error.toStdString();
    // The failed save leaves the old content on disk, and the count below shows the temporary was
    // removed.
    EXPECT_EQ(readFile(path), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2) << "no temporary left";
}
