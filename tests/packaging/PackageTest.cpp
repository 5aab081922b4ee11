// The Debian package (built once by the package_build test) as dpkg and a user see it: its
// control fields, every file the install puts in place and nothing else, programs that run
// from a scratch root, a postinst that reloads the udev rules, and lintian's verdict.

#include "Run.h"
#include "support/TempDir.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSet>
#include <gtest/gtest.h>

using namespace tarvik::test;

namespace {

// Each test gets the single .deb from TARVIK_DEB_DIR. It is skipped when there is none and fails
// when there is more than one. scratch holds unpacked and staged trees.
class Package : public ::testing::Test {
protected:
    void SetUp() override {
        const QStringList debs = QDir(QStringLiteral(TARVIK_DEB_DIR)).entryList({QStringLiteral("*.deb")});
        if (debs.isEmpty())
            GTEST_SKIP() << "no package in " TARVIK_DEB_DIR " (package_build was skipped: see its output)";
        ASSERT_EQ(debs.size(), 1) << debs.join(QLatin1Char(' ')).toStdString();
        deb = QStringLiteral(TARVIK_DEB_DIR "/") + debs.first();
    }
    Ran dpkgDeb(const QStringList& args) { return run(QStringLiteral("dpkg-deb"), args); }
    // Unpacks the package into a scratch root.
    QString unpack() {
        // The exit code is only an EXPECT, so the root is returned even if extraction failed, and
        // later checks fail on missing files.
        const QString root = scratch.file(QStringLiteral("root"));
        const Ran x = dpkgDeb({QStringLiteral("-x"), deb, root});
        EXPECT_EQ(x.exitCode, 0) << x.err.toStdString();
        return root;
    }

    QString deb;
    TempDir scratch;
};

// Relative paths of every file below root, hidden and system ones included, recursing into
// subfolders. Directories are not listed, which matches the contents listing with its 'd' lines
// skipped.
QSet<QString> filesUnder(const QString& root) {
    QSet<QString> files;
    for (QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
         it.hasNext();)
        files << QDir(root).relativeFilePath(it.next());
    return files;
}

} // namespace

TEST_F(Package, IsNamedAndVersionedWithItsLibrariesAsDependencies) {
    const QString arch = run(QStringLiteral("dpkg"), {QStringLiteral("--print-architecture")}).out.trimmed();
    // The file name must be tarvik_<version>_<arch>.deb, with the architecture dpkg reports.
    EXPECT_EQ(QFileInfo(deb).fileName(), QStringLiteral("tarvik_" TARVIK_VERSION "_%1.deb").arg(arch));
    const Ran info = dpkgDeb({QStringLiteral("--info"), deb});
    ASSERT_EQ(info.exitCode, 0) << info.err.toStdString();
    // dpkg-deb --info indents fields by one space. The leading space and trailing newline make
    // each field match as a whole line.
    for (const QString& field :
         {QStringLiteral(" Package: tarvik\n"), QStringLiteral(" Version: " TARVIK_VERSION "\n"),
          QStringLiteral(" Architecture: %1\n").arg(arch), QStringLiteral(" Section: electronics\n"),
          QStringLiteral(" Suggests: python3, python3-numpy\n")})
        EXPECT_TRUE(info.out.contains(field)) << field.toStdString() << " missing in:\n"
                                              << info.out.toStdString();
    // dpkg-shlibdeps found the libraries the programs link.
    const QString depends =
        info.out.section(QStringLiteral(" Depends: "), 1).section(QLatin1Char('\n'), 0, 0);
    for (const char* library : {"libc6", "libqt6widgets6", "libhidapi-hidraw0", "libfftw3-double3"})
        EXPECT_TRUE(depends.contains(QLatin1String(library)))
            << library << " not in: " << depends.toStdString();
    EXPECT_TRUE(info.out.contains(QStringLiteral(" postinst"))) << "no postinst in the control archive";
}

TEST_F(Package, HoldsExactlyWhatTheInstallInstalls) {
    const Ran contents = dpkgDeb({QStringLiteral("--contents"), deb});
    ASSERT_EQ(contents.exitCode, 0) << contents.err.toStdString();
    QSet<QString> listed;
    // Each line of --contents is a tar-style listing ending in "./path". Lines starting with 'd'
    // are directories and are skipped.
    for (const QString& line : contents.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.startsWith(QLatin1Char('d'))) continue; // folders
        const QString path = line.section(QStringLiteral(" ./"), 1);
        // Every packaged file must be owned by root/root.
        EXPECT_TRUE(line.contains(QStringLiteral(" root/root "))) << line.toStdString();
        listed << path;
    }
    // What `cmake --install` puts under /usr from this build.
    const QString stage = scratch.file(QStringLiteral("stage"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DESTDIR"), stage);
    const Ran install = run(QStringLiteral(TARVIK_CMAKE),
                            {QStringLiteral("--install"), QStringLiteral(TARVIK_BUILD_DIR),
                             QStringLiteral("--prefix"), QStringLiteral("/usr")},
                            env);
    ASSERT_EQ(install.exitCode, 0) << install.err.toStdString();
    EXPECT_EQ(listed, filesUnder(stage));

    // Among them, everything the issue of a desktop package is about.
    QStringList expected{QStringLiteral("usr/bin/tarvik"),
                         QStringLiteral("usr/bin/tarvik-remote"),
                         QStringLiteral("usr/bin/tarvik-sim"),
                         QStringLiteral("usr/lib/udev/rules.d/70-tarvik.rules"),
                         QStringLiteral("usr/share/applications/tarvik.desktop"),
                         QStringLiteral("usr/share/icons/hicolor/scalable/apps/tarvik.svg"),
                         QStringLiteral("usr/share/metainfo/org.kandor.tarvik.metainfo.xml"),
                         QStringLiteral("usr/share/man/man1/tarvik.1.gz"),
                         QStringLiteral("usr/share/man/man1/tarvik-remote.1.gz"),
                         QStringLiteral("usr/share/man/man1/tarvik-sim.1.gz"),
                         QStringLiteral("usr/lib/python3/dist-packages/tarvik_remote.py"),
                         QStringLiteral("usr/share/doc/tarvik/copyright"),
                         QStringLiteral("usr/share/doc/tarvik/changelog.gz")};
    // Whatever the project keeps under share/tarvik (help, wave library).
    for (const QString& shipped : filesUnder(QStringLiteral(TARVIK_SOURCE_DIR "/share/tarvik")))
        expected << QStringLiteral("usr/share/tarvik/") + shipped;
    for (const QString& file : expected)
        EXPECT_TRUE(listed.contains(file)) << file.toStdString() << " not in the package";
}

// The programs run from the unpacked tree without being installed. The Python client is then
// imported from that tree and must report NotRunning, which the script prints, instead of failing.
TEST_F(Package, ProgramsAndTheClientRunFromAScratchRoot) {
    const QString root = unpack();
    const Ran version = run(root + QStringLiteral("/usr/bin/tarvik"), {QStringLiteral("--version")});
    EXPECT_EQ(version.exitCode, 0) << version.err.toStdString();
    EXPECT_EQ(version.out, QStringLiteral("Tarvik " TARVIK_VERSION "\n"));
    for (const char* tool : {"tarvik-remote", "tarvik-sim"}) {
        const Ran help =
            run(root + QStringLiteral("/usr/bin/") + QLatin1String(tool), {QStringLiteral("--help")});
        EXPECT_EQ(help.exitCode, 0) << tool << ": " << help.err.toStdString();
        EXPECT_TRUE(help.out.contains(QStringLiteral("Usage:"))) << tool;
    }
    if (!installed(QStringLiteral("python3"))) GTEST_SKIP() << "python3 is not installed";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // PYTHONPATH points at the unpacked dist-packages so the packaged module is the one imported,
    // and no bytecode is written into the tree.
    env.insert(QStringLiteral("PYTHONPATH"), root + QStringLiteral("/usr/lib/python3/dist-packages"));
    env.insert(QStringLiteral("PYTHONDONTWRITEBYTECODE"), QStringLiteral("1"));
    env.insert(QStringLiteral("TARVIK_SHM_PREFIX"), QStringLiteral("tarvik-package-test-nobody-"));
    const Ran client =
        run(QStringLiteral("python3"),
            {QStringLiteral("-c"), QStringLiteral("import tarvik_remote\n"
                                                  "try:\n    tarvik_remote.Tarvik()\n"
                                                  "except tarvik_remote.NotRunning as e:\n    print(e)\n")},
            env);
    EXPECT_EQ(client.exitCode, 0) << client.err.toStdString();
    EXPECT_TRUE(client.out.startsWith(QStringLiteral("Tarvik is not running"))) << client.out.toStdString();
}

TEST_F(Package, PostinstReloadsTheUdevRulesAndAsksForTheInstrumentAgain) {
    const QString control = scratch.file(QStringLiteral("control"));
    ASSERT_EQ(dpkgDeb({QStringLiteral("-e"), deb, control}).exitCode, 0);
    // An udevadm that notes how it was called.
    const QString bin = scratch.file(QStringLiteral("bin"));
    QDir().mkpath(bin);
    QFile fake(bin + QStringLiteral("/udevadm"));
    ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
    // The fake udevadm appends its arguments to a "calls" file in its own folder.
    fake.write("#!/bin/sh\necho \"$@\" >> \"$(dirname \"$0\")/calls\"\n");
    fake.close();
    fake.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The fake's folder comes first on PATH, so the scripts reach it instead of the real tool.
    env.insert(QStringLiteral("PATH"), bin + QLatin1Char(':') + env.value(QStringLiteral("PATH")));

    const Ran configure = run(control + QStringLiteral("/postinst"), {QStringLiteral("configure")}, env);
    EXPECT_EQ(configure.exitCode, 0) << configure.err.toStdString();
    EXPECT_TRUE(configure.out.contains(QStringLiteral("unplug it and plug it in again")))
        << configure.out.toStdString();
    const Ran removed = run(control + QStringLiteral("/postrm"), {QStringLiteral("remove")}, env);
    EXPECT_EQ(removed.exitCode, 0) << removed.err.toStdString();
    QFile calls(bin + QStringLiteral("/calls"));
    ASSERT_TRUE(calls.open(QIODevice::ReadOnly));
    // One reload call from postinst configure and one from postrm remove, in that order.
    EXPECT_EQ(calls.readAll(), QByteArray("control --reload-rules\ncontrol --reload-rules\n"));
}

TEST_F(Package, LintianFindsNoError) {
    if (!installed(QStringLiteral("lintian")))
        GTEST_SKIP() << "lintian is not installed (apt-get install lintian)";
    // Fails only on lintian errors, with a timeout of 300000 ms. Warnings are printed for the log.
    const Ran lintian =
        run(QStringLiteral("lintian"), {QStringLiteral("--fail-on"), QStringLiteral("error"), deb},
            QProcessEnvironment::systemEnvironment(), 300000);
    EXPECT_EQ(lintian.exitCode, 0) << lintian.out.toStdString() << lintian.err.toStdString();
    std::printf("lintian:\n%s", qPrintable(lintian.out)); // its warnings, for the log
}
