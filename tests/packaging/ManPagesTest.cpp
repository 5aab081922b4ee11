// The manual pages as `man` shows them: each renders without a warning and names every option
// and command that the program's --help lists, so a new option needs its line in the page.
// Also the AppStream metadata as software centres read it.

#include "Run.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace tarvik::test;

namespace {

// A page name and the built binary whose --help the page must cover.
struct Program {
    const char* name;
    const char* binary;
};
const Program kPrograms[] = {
    {"tarvik", TARVIK_BIN}, {"tarvik-remote", TARVIK_REMOTE_BIN}, {"tarvik-sim", TARVIK_SIM_BIN}};

// The names a help text lists: every option (-h, --count) wherever it stands, and the commands,
// the first words of the lines that begin with two spaces and a lower-case word ("  run, stop").
QStringList listedNames(const QString& help) {
    QStringList names;
    // The lookbehind stops a match that starts inside a word, so "two-channel" and "-128" yield
    // nothing. The greedy tail keeps "--help-all" whole.
    static const QRegularExpression option(QStringLiteral("(?<![\\w-])--?[A-Za-z][\\w-]*"));
    for (auto it = option.globalMatch(help); it.hasNext();) names << it.next().captured(0);
    // Exactly two spaces and then a lower-case word, optionally with more after ", ". "  -h" and "
    // SOCKET" are skipped, and "run, stop      press, release" yields only "run" and "stop".
    static const QRegularExpression command(QStringLiteral("^  ([a-z][\\w-]*(?:, [a-z][\\w-]*)*)"),
                                            QRegularExpression::MultilineOption);
    for (auto it = command.globalMatch(help); it.hasNext();)
        names += it.next().captured(1).split(QStringLiteral(", "));
    // Names are kept in first-seen order: options in order of appearance, then commands. In the
    // example "--help" is listed once although it appears twice.
    names.removeDuplicates();
    return names;
}

bool containsWord(const QString& text, const QString& word) {
    // Uses the same boundaries, so "--help" is not found inside "--help-all". The name is escaped
    // because it may hold regex characters.
    return text.contains(QRegularExpression(QStringLiteral("(?<![\\w-])") + QRegularExpression::escape(word) +
                                            QStringLiteral("(?![\\w-])")));
}

} // namespace

TEST(ManPages, NamesAreTakenFromOptionsAndCommandLines) {
    const QString help = QStringLiteral("Usage: x [--timeout MS] COMMAND\n"
                                        "  -h, --help     show this, see also --help-all\n"
                                        "  run, stop      press, release Run (a two-channel scope)\n"
                                        "  position CH V  -128..127\n"
                                        "  SOCKET         a path\n");
    EXPECT_EQ(listedNames(help),
              (QStringList{QStringLiteral("--timeout"), QStringLiteral("-h"), QStringLiteral("--help"),
                           QStringLiteral("--help-all"), QStringLiteral("run"), QStringLiteral("stop"),
                           QStringLiteral("position")}));
}

// Skipped when the pages were not built or man is missing. Otherwise each program's --help must
// succeed, and its gzipped page must render cleanly and contain every listed name.
TEST(ManPages, EveryPageRendersAndNamesEverythingTheHelpLists) {
    if (!TARVIK_MAN_PAGES_BUILT)
        GTEST_SKIP() << "scdoc was not found when the build was configured: no pages";
    if (!installed(QStringLiteral("man"))) GTEST_SKIP() << "man is not installed (apt-get install man-db)";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A fixed width and locale keep the rendered text and its "NAME" heading stable.
    env.insert(QStringLiteral("MANWIDTH"), QStringLiteral("100"));
    env.insert(QStringLiteral("MANROFFOPT"), QStringLiteral("-rHY=0")); // no word broken at a line's end
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    for (const Program& p : kPrograms) {
        SCOPED_TRACE(p.name);
        const Ran help = run(QString::fromLatin1(p.binary), {QStringLiteral("--help")});
        ASSERT_EQ(help.exitCode, 0) << help.err.toStdString();
        // The page as installed: gzipped.
        const QString path = QStringLiteral(TARVIK_MAN_DIR "/%1.1.gz").arg(QLatin1String(p.name));
        ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
        const Ran page =
            run(QStringLiteral("man"), {QStringLiteral("--warnings"), QStringLiteral("-l"), path}, env);
        ASSERT_EQ(page.exitCode, 0) << page.err.toStdString();
        EXPECT_TRUE(page.err.isEmpty()) << "man warns: " << page.err.toStdString();
        EXPECT_TRUE(page.out.contains(QStringLiteral("NAME\n       %1 - ").arg(QLatin1String(p.name))))
            << page.out.left(300).toStdString();
        const QStringList names = listedNames(help.out);
        // At least three names, so a help format the patterns no longer match fails here instead
        // of passing with nothing to check.
        EXPECT_GE(names.size(), 3) << help.out.toStdString();
        for (const QString& name : names)
            EXPECT_TRUE(containsWord(page.out, name))
                << name.toStdString() << " is in --help but not in the page";
    }
}

// The metainfo file must carry a release entry for the built version and the modalias line exactly
// as written. It is validated offline and pedantically only when appstreamcli is installed.
TEST(Metainfo, ValidatesAndNamesThisVersionAndTheInstrument) {
    const QString path = QStringLiteral(TARVIK_METAINFO);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QString xml = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(xml.contains(QStringLiteral("<release version=\"" TARVIK_VERSION "\"")))
        << "the newest release in packaging/tarvik.metainfo.xml is not " TARVIK_VERSION;
    EXPECT_TRUE(xml.contains(QStringLiteral("<modalias>usb:v1209p7A51d*</modalias>")));
    if (!installed(QStringLiteral("appstreamcli")))
        GTEST_SKIP() << "appstreamcli is not installed (apt-get install appstream)";
    const Ran validated =
        run(QStringLiteral("appstreamcli"),
            {QStringLiteral("validate"), QStringLiteral("--no-net"), QStringLiteral("--pedantic"), path});
    EXPECT_EQ(validated.exitCode, 0) << validated.out.toStdString() << validated.err.toStdString();
}
