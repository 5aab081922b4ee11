/*
 * Tests for tarvik::folders with HOME and XDG_CONFIG_HOME pointed into a temporary folder. The
 * data folder is Kandor/Tarvik under the XDG configuration folder. The documents folder is
 * HOME/Documents until "My Tarvik" exists inside it. The shipped-files folder is share/tarvik
 * beside a bin folder, or the build's own data folder when none is there.
 */
#include "files/Folders.h"

#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace folders = tarvik::folders;

namespace {

// Points HOME and XDG_CONFIG_HOME into a temporary folder for one test.
class FoldersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The old values are kept for TearDown. m_hadConfig is needed because qgetenv gives an
        // empty array both for an unset variable and for one set to empty.
        m_home = qgetenv("HOME");
        m_config = qgetenv("XDG_CONFIG_HOME");
        m_hadConfig = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        // encodeName turns the path into the local 8-bit form that the environment holds.
        qputenv("HOME", QFile::encodeName(m_dir.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.file("config")));
    }
    void TearDown() override {
        qputenv("HOME", m_home);
        // XDG_CONFIG_HOME is unset again if it was unset before, so later tests see the same
        // environment.
        if (m_hadConfig)
            qputenv("XDG_CONFIG_HOME", m_config);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }

    tarvik::test::TempDir m_dir;

private:
    QByteArray m_home;
    QByteArray m_config;
    bool m_hadConfig = false;
};

} // namespace

TEST_F(FoldersTest, DataFolderIsInTheUsersConfigFolder) {
    // Both paths follow from XDG_CONFIG_HOME alone.
    EXPECT_EQ(folders::dataFolder(), m_dir.file("config/Kandor/Tarvik"));
    EXPECT_EQ(folders::configurationFilePath(), m_dir.file("config/Kandor/Tarvik/Tarvik.ini"));
    QString error;
    EXPECT_TRUE(folders::ensureDataFolder(&error)) << error.toStdString();
    EXPECT_TRUE(QFileInfo(folders::dataFolder()).isDir());
    EXPECT_TRUE(folders::ensureDataFolder(&error)) << "an existing folder is fine";
}

TEST_F(FoldersTest, DataFolderBlockedByAFileIsReported) {
    ASSERT_TRUE(QDir().mkpath(m_dir.file("config/Kandor")));
    // An empty regular file takes the data folder's path.
    QFile blocker(m_dir.file("config/Kandor/Tarvik"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QString error;
    EXPECT_FALSE(folders::ensureDataFolder(&error));
    EXPECT_TRUE(error.contains(folders::dataFolder())) << error.toStdString();
}

TEST_F(FoldersTest, DocumentsFolderIsMyTarvikOnceItExists) {
    // Until "My Tarvik" exists, the documents folder is HOME/Documents.
    EXPECT_EQ(folders::documentsFolder(), m_dir.file("Documents"));
    EXPECT_TRUE(folders::ensureMyTarvikFolder());
    EXPECT_EQ(folders::documentsFolder(), m_dir.file("Documents/My Tarvik"));
    EXPECT_TRUE(QFileInfo(folders::documentsFolder()).isDir());
}

TEST_F(FoldersTest, ShippedFilesAreFoundBesideTheProgramWhereverItIsInstalled) {
    // A package unpacked under another prefix than the build's: bin/ and share/tarvik/ side by side.
    ASSERT_TRUE(QDir().mkpath(m_dir.file("root/usr/bin")));
    // The folder is looked for as ../share/tarvik from the given bin folder. If it is absent, the
    // build's TARVIK_DATA_DIR is returned.
    EXPECT_EQ(folders::shippedFilesFolderFor(m_dir.file("root/usr/bin")), QStringLiteral(TARVIK_DATA_DIR))
        << "no share/tarvik beside it: the build's own prefix";
    ASSERT_TRUE(QDir().mkpath(m_dir.file("root/usr/share/tarvik")));
    EXPECT_EQ(folders::shippedFilesFolderFor(m_dir.file("root/usr/bin")),
              m_dir.file("root/usr/share/tarvik"));
}
