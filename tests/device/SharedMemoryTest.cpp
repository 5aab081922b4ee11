// The shared-memory blocks: creation with the right size and mode, objects of the wrong size,
// of another user or in the place of a link, a block truncated from outside, who removes a
// block, clients that may never map past the end, and the slots' byte layout.

#include "device/SharedMemory.h"

#include "support/TempDir.h"

#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tarvik;

namespace {

// A name no other test run uses.
std::string uniqueName(const char* what) {
    static int counter = 0;
    return "/tarvik-test-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + "-" + what;
}

QString devShm(const std::string& name) {
    return QStringLiteral("/dev/shm") + QString::fromStdString(name);
}

// An object made behind the program's back, as another process would.
void makeObject(const std::string& name, off_t size, uid_t owner = ::geteuid(), mode_t mode = 0600) {
    const int fd = ::shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, size), 0);
    ASSERT_EQ(::fchmod(fd, mode), 0);
    if (owner != ::geteuid()) {
        ASSERT_EQ(::fchown(fd, owner, static_cast<gid_t>(-1)), 0);
    }
    ::close(fd);
}

bool exists(const std::string& name) {
    return QFile::exists(devShm(name));
}

struct stat statOf(const std::string& name) {
    struct stat st {};
    EXPECT_EQ(::stat(devShm(name).toLocal8Bit().constData(), &st), 0);
    return st;
}

} // namespace

TEST(SharedMemoryBlock, CreatedBlockHasItsSizeModeAndZeroSlotsAndIsRemovedOnClose) {
    const std::string name = uniqueName("new");
    SharedMemoryBlock block;
    QString error;
    ASSERT_TRUE(block.create(name, 400, &error)) << error.toStdString();
    EXPECT_EQ(block.slotCount(), 100);
    const struct stat st = statOf(name);
    EXPECT_EQ(st.st_size, 400);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    for (int i : {0, 50, 99}) EXPECT_EQ(block.slot(i), 0);
    block.close();
    EXPECT_FALSE(QFile::exists(devShm(name)));
}

TEST(SharedMemoryBlock, SlotsAreLittleEndianInt32AtFourTimesTheirIndex) {
    const std::string name = uniqueName("bytes");
    SharedMemoryBlock server, client;
    ASSERT_TRUE(server.create(name, 400, nullptr));
    ASSERT_TRUE(client.open(name, 400, nullptr));
    server.setSlot(1, 0x01020304);
    server.setSlot(99, -2);
    EXPECT_EQ(client.slot(1), 0x01020304);
    EXPECT_EQ(client.slot(99), -2);
    QFile f(devShm(name));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_EQ(bytes.mid(4, 4), QByteArray("\x04\x03\x02\x01", 4));
    EXPECT_EQ(bytes.mid(396, 4), QByteArray("\xfe\xff\xff\xff", 4));
    // Outside the block nothing is read or written.
    server.setSlot(100, 7);
    server.setSlot(-1, 7);
    EXPECT_EQ(server.slot(100), 0);
    EXPECT_EQ(server.slot(-1), 0);
    EXPECT_TRUE(server.compareAndSetSlot(1, 0x01020304, 0));
    EXPECT_FALSE(server.compareAndSetSlot(99, 5, 0)); // changed since: left alone
    EXPECT_EQ(client.slot(1), 0);
    EXPECT_EQ(client.slot(99), -2);
}

TEST(SharedMemoryBlock, ASecondServerSharesTheBlockAndOnlyTheCreatorRemovesIt) {
    const std::string name = uniqueName("existing");
    SharedMemoryBlock first, second;
    ASSERT_TRUE(first.create(name, 400, nullptr));
    EXPECT_FALSE(first.shared());
    first.setSlot(3, 42);
    ASSERT_TRUE(second.create(name, 400, nullptr));
    EXPECT_TRUE(second.shared());
    EXPECT_EQ(second.slot(3), 42);
    first.close(); // the other server still uses it
    EXPECT_TRUE(exists(name));
    second.setSlot(3, 43);
    second.close(); // made by the first: left alone
    EXPECT_TRUE(exists(name));

    // Made by a client before the program started: the program never removes it.
    SharedMemoryBlock third;
    ASSERT_TRUE(third.create(name, 400, nullptr));
    EXPECT_FALSE(third.shared());
    EXPECT_EQ(third.slot(3), 43);
    third.close();
    EXPECT_TRUE(exists(name));
    ::shm_unlink(name.c_str());
}

TEST(SharedMemoryBlock, AnotherUsersBlockIsNeverAdoptedAndOurOwnIsMadePrivate) {
    // This user's block left open to everybody: taken, and closed to others.
    const std::string own = uniqueName("loose");
    makeObject(own, 400, ::geteuid(), 0666);
    SharedMemoryBlock block;
    QString error;
    ASSERT_TRUE(block.create(own, 400, &error)) << error.toStdString();
    EXPECT_EQ(statOf(own).st_mode & 0777, 0600u);
    block.close();
    ::shm_unlink(own.c_str());

    if (::geteuid() != 0) GTEST_SKIP() << "only root can make a block that belongs to another user";
    for (mode_t mode : {mode_t{0600}, mode_t{0666}}) {
        const std::string foreign = uniqueName("foreign");
        makeObject(foreign, 400, 65534, mode); // of the right size, even open to us
        EXPECT_FALSE(block.create(foreign, 400, &error));
        EXPECT_TRUE(error.contains(QStringLiteral("belongs to another user"))) << error.toStdString();
        const struct stat st = statOf(foreign); // untouched
        EXPECT_EQ(st.st_uid, 65534u);
        EXPECT_EQ(st.st_mode & 0777, mode);
        ::shm_unlink(foreign.c_str());
    }
}

TEST(SharedMemoryBlock, ASymbolicLinkInThePlaceOfABlockIsNotFollowed) {
    tarvik::test::TempDir dir;
    const QString target = dir.file(QStringLiteral("victim"));
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("precious");
    f.close();
    const std::string name = uniqueName("link");
    ASSERT_TRUE(QFile::link(target, devShm(name)));
    SharedMemoryBlock block;
    QString error;
    EXPECT_FALSE(block.create(name, 400, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("symbolic link"))) << error.toStdString();
    EXPECT_EQ(QFileInfo(target).size(), 8); // not resized
    EXPECT_FALSE(block.open(name, 4, &error));
    QFile::remove(devShm(name));
}

TEST(SharedMemoryBlock, ABlockTruncatedFromOutsideIsLostWithoutAFault) {
    const std::string name = uniqueName("truncated");
    SharedMemoryBlock block;
    ASSERT_TRUE(block.create(name, 40000, nullptr));
    block.setSlot(9999, 1);
    EXPECT_TRUE(block.intact());
    const int fd = ::shm_open(name.c_str(), O_RDWR, 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, 100), 0); // what another process of this user could do
    ::close(fd);
    EXPECT_FALSE(block.intact());
    EXPECT_FALSE(block.isOpen());
    for (int i : {0, 24, 25, 9999}) { // inside and beyond what is left: nothing is touched
        block.setSlot(i, 7);
        EXPECT_EQ(block.slot(i), 0);
    }
    EXPECT_FALSE(block.intact());
    block.close();
    EXPECT_FALSE(exists(name)); // made here, used by nobody else: removed
}

TEST(SharedMemoryBlock, OwnObjectOfTheWrongSizeIsResized) {
    for (off_t size : {off_t{100}, off_t{4096}}) {
        const std::string name = uniqueName("resize");
        makeObject(name, size);
        SharedMemoryBlock block;
        QString error;
        ASSERT_TRUE(block.create(name, 40000, &error)) << error.toStdString();
        EXPECT_EQ(statOf(name).st_size, 40000);
        block.setSlot(9999, 5); // the last slot is inside the object
        EXPECT_EQ(block.slot(9999), 5);
    }
}

TEST(SharedMemoryBlock, AnotherUsersObjectOfTheWrongSizeIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can make an object that belongs to another user";
    const std::string name = uniqueName("foreign");
    makeObject(name, 100, 65534);
    SharedMemoryBlock block;
    QString error;
    EXPECT_FALSE(block.create(name, 400, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("another user"))) << error.toStdString();
    EXPECT_EQ(statOf(name).st_size, 100); // untouched
    ::shm_unlink(name.c_str());
}

TEST(SharedMemoryBlock, ClientNeverMapsPastTheEndAndNeedsAnExistingObject) {
    const std::string name = uniqueName("client");
    SharedMemoryBlock client;
    QString error;
    EXPECT_FALSE(client.open(name, 400, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("does not exist"))) << error.toStdString();
    EXPECT_FALSE(QFile::exists(devShm(name))); // a client creates nothing
    makeObject(name, 200);
    EXPECT_FALSE(client.open(name, 400, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("200"))) << error.toStdString();
    EXPECT_FALSE(client.isOpen());
    client.close();
    EXPECT_TRUE(QFile::exists(devShm(name))); // a client removes nothing either
    ::shm_unlink(name.c_str());
}

TEST(SharedBlocks, ThreeBlocksUnderThePrefixAndABadPrefixFails) {
    const QString prefix = QStringLiteral("tarvik-test-%1-blocks-").arg(::getpid());
    {
        SharedBlocks blocks;
        QString error;
        ASSERT_TRUE(blocks.create(prefix, &error)) << error.toStdString();
        EXPECT_EQ(blocks.quorret.name(), "/" + prefix.toStdString() + "QuorretData");
        EXPECT_EQ(blocks.quorret.size(), 400u);
        EXPECT_EQ(blocks.dso.size(), 40000u);
        EXPECT_EQ(blocks.ferrow.size(), 1000u);
        EXPECT_TRUE(QFile::exists(devShm(blocks.dso.name())));
        EXPECT_TRUE(blocks.sharedNames().isEmpty());
        SharedBlocks second; // a second Tarvik on the same names
        ASSERT_TRUE(second.create(prefix, &error)) << error.toStdString();
        EXPECT_EQ(second.sharedNames().size(), 3);
    }
    EXPECT_FALSE(QFile::exists(QStringLiteral("/dev/shm/") + prefix + QStringLiteral("ShareDSOData")));

    // A block that cannot be had: the ones made now are removed, the one that existed stays.
    const QString failing = QStringLiteral("tarvik-test-%1-failing-").arg(::getpid());
    const std::string ferrow = SharedBlocks::objectName(failing, SharedBlocks::kFerrowName);
    makeObject(ferrow, SharedBlocks::kFerrowSize);
    const std::string quorret = SharedBlocks::objectName(failing, SharedBlocks::kQuorretName);
    ASSERT_TRUE(QFile::link(QStringLiteral("/nonexistent"), devShm(quorret)));
    SharedBlocks blocks;
    QString error;
    EXPECT_FALSE(blocks.create(failing, &error));
    EXPECT_TRUE(error.contains(QString::fromStdString(quorret))) << error.toStdString();
    EXPECT_TRUE(exists(ferrow));
    EXPECT_FALSE(exists(SharedBlocks::objectName(failing, SharedBlocks::kDsoName)));
    ::shm_unlink(ferrow.c_str());
    QFile::remove(devShm(quorret));

    EXPECT_FALSE(blocks.create(QStringLiteral("a/b"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("TARVIK_SHM_PREFIX"))) << error.toStdString();
    EXPECT_FALSE(blocks.create(QString(300, QLatin1Char('x')), &error));
    EXPECT_FALSE(blocks.ferrow.isOpen());
}
