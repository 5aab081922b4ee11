/*
 * Maps named POSIX shared-memory objects as arrays of little-endian 32-bit slots, and creates the
 * program's three blocks under one prefix. create() and open() both go through map(), which checks
 * the name and size, opens or makes the object, checks it, takes the servers' lock and maps it.
 * close() undoes this and unlinks the name when the last server that made it leaves. Each slot
 * access is one aligned atomic 32-bit operation through std::atomic_ref.
 */
#include "device/SharedMemory.h"

#include <QByteArray>
#include <QtGlobal>
#include <atomic>
#include <bit>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace tarvik {

namespace {

QString systemError(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}

// Slots are little-endian whatever the host.
std::int32_t fromLittle(std::int32_t v) {
    if constexpr (std::endian::native == std::endian::big)
        return static_cast<std::int32_t>(__builtin_bswap32(static_cast<std::uint32_t>(v)));
    return v;
}

} // namespace

SharedMemoryBlock::~SharedMemoryBlock() {
    close();
}

SharedMemoryBlock::SharedMemoryBlock(SharedMemoryBlock&& other) noexcept {
    *this = std::move(other);
}

SharedMemoryBlock& SharedMemoryBlock::operator=(SharedMemoryBlock&& other) noexcept {
    if (this != &other) {
        close();
        m_name = std::move(other.m_name);
        // The source is left with no mapping and descriptor -1, so its own close() neither unmaps
        // nor unlinks what now belongs to this block.
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_fd = std::exchange(other.m_fd, -1);
        m_created = std::exchange(other.m_created, false);
        m_serving = std::exchange(other.m_serving, false);
        m_shared = std::exchange(other.m_shared, false);
    }
    return *this;
}

bool SharedMemoryBlock::create(const std::string& name, std::size_t size, QString* error) {
    return map(name, size, true, error);
}

bool SharedMemoryBlock::open(const std::string& name, std::size_t size, QString* error) {
    return map(name, size, false, error);
}

// Any earlier mapping is dropped first, so a failed call leaves the block closed.
bool SharedMemoryBlock::map(const std::string& name, std::size_t size, bool create, QString* error) {
    close();
    const QString shown = QString::fromStdString(name);
    auto fail = [&](const QString& why) {
        if (error) *error = QStringLiteral("%1: %2").arg(shown, why);
        return false;
    };
    // A valid name is a leading '/' and at least one more character, with no other '/', within
    // NAME_MAX bytes: "/QuorretData" passes, "/a/b" does not.
    if (name.size() < 2 || name.front() != '/' || name.find('/', 1) != std::string::npos ||
        name.size() > NAME_MAX)
        return fail(QStringLiteral("not a valid shared-memory name"));
    // Sizes are whole slots: 400 bytes gives 100 slots, and 402 is refused.
    if (size == 0 || size % 4 != 0) return fail(QStringLiteral("not a whole number of slots"));

    // A server that is just removing the object holds it exclusively for a moment: then the
    // name is tried again, and a fresh object made once it is gone.
    constexpr int kAttempts = 20;
    for (int attempt = 1;; ++attempt) {
        bool madeNow = false; // this call created the object
        int fd = -1;
        if (create) {
            // O_EXCL makes success mean this call created the object; O_NOFOLLOW makes a symbolic
            // link fail with ELOOP.
            fd = ::shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
            madeNow = fd >= 0;
        }
        if (fd < 0 && (!create || errno == EEXIST)) {
            fd = ::shm_open(name.c_str(), O_RDWR | O_NOFOLLOW, 0600);
            // The object existed at the O_EXCL open but is gone at this one: the loop starts over
            // and tries to create it, at most kAttempts times.
            if (fd < 0 && create && errno == ENOENT && attempt < kAttempts) continue; // removed meanwhile
        }
        if (fd < 0) {
            if (errno == ELOOP) return fail(QStringLiteral("is a symbolic link; it is not followed"));
            if (!create && errno == ENOENT) return fail(QStringLiteral("does not exist"));
            return fail(systemError(errno));
        }
        // Gives up: the descriptor is closed and an object made by this call removed again.
        auto abandon = [&](const QString& why) {
            ::close(fd);
            // Only an object made by this call is unlinked, never one that existed before.
            if (madeNow) ::shm_unlink(name.c_str());
            return fail(why);
        };
        struct stat st {};
        if (::fstat(fd, &st) != 0) return abandon(systemError(errno));
        if (!S_ISREG(st.st_mode)) return abandon(QStringLiteral("is not a shared-memory object"));
        if (create && st.st_uid != ::geteuid())
            return abandon(QStringLiteral("belongs to another user (uid %1); a block of another user is "
                                          "never used")
                               .arg(st.st_uid));
        if (create && (st.st_mode & 077) != 0 && ::fchmod(fd, 0600) != 0)
            return abandon(QStringLiteral("is open to other users and cannot be made private: %1")
                               .arg(systemError(errno)));
        bool shared = false;
        if (create) {
            // Servers hold a shared lock while they serve. An exclusive lock that cannot be had
            // now means another server is here already (or is removing the object).
            shared = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
            const bool locked = ::flock(fd, LOCK_SH | LOCK_NB) == 0;
            // No shared lock means a closing server holds the exclusive one; a link count of 0
            // means the name was unlinked after this open. Either way the name is tried again
            // after 1 ms.
            if (!locked || (::fstat(fd, &st) == 0 && st.st_nlink == 0)) { // being removed
                ::close(fd);
                if (attempt >= kAttempts) return fail(QStringLiteral("is being removed by another program"));
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
        }
        const auto actual = static_cast<std::size_t>(st.st_size);
        // Objects created by this call start at size 0, so they always pass through here; a larger
        // object is fine for a client, since only size bytes are mapped.
        if (create && actual != size) {
            // A new object is empty; one left by another run may have any size.
            if (::ftruncate(fd, static_cast<off_t>(size)) != 0)
                return abandon(
                    QStringLiteral("cannot be given %1 bytes: %2").arg(size).arg(systemError(errno)));
            // Checked again after ftruncate, so a size the object did not take is caught before
            // mapping.
            if (::fstat(fd, &st) != 0 || static_cast<std::size_t>(st.st_size) != size)
                return abandon(QStringLiteral("cannot be given %1 bytes").arg(size));
        } else if (!create && actual < size) {
            // Mapping past the object's end would fault on the first access there.
            return abandon(QStringLiteral("holds %1 bytes, %2 are needed").arg(actual).arg(size));
        }
        void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (p == MAP_FAILED) return abandon(systemError(errno));
        m_name = name;
        m_data = static_cast<std::int32_t*>(p);
        m_size = size;
        m_fd = fd;
        m_created = madeNow;
        m_serving = create;
        m_shared = shared;
        return true;
    }
}

void SharedMemoryBlock::unmap() {
    if (m_data) ::munmap(m_data, m_size);
    m_data = nullptr;
}

bool SharedMemoryBlock::intact() {
    if (!m_data) return false;
    struct stat st {};
    // A failing fstat counts like a shrunk object: the block is unmapped either way.
    if (::fstat(m_fd, &st) == 0 && static_cast<std::size_t>(st.st_size) >= m_size) return true;
    unmap(); // never touched again: the bytes beyond the object's end are gone
    return false;
}

void SharedMemoryBlock::close() {
    unmap();
    if (m_fd >= 0) {
        // The last server out removes what this process made; the lock goes with the descriptor.
        if (m_serving && m_created && ::flock(m_fd, LOCK_EX | LOCK_NB) == 0) ::shm_unlink(m_name.c_str());
        ::close(m_fd);
    }
    m_fd = -1;
    m_size = 0;
    m_created = m_serving = m_shared = false;
}

std::int32_t SharedMemoryBlock::slot(int index) const {
    // Out-of-range and unmapped reads give 0, which a reader cannot tell from a stored 0.
    if (!m_data || index < 0 || index >= slotCount()) return 0;
    return fromLittle(std::atomic_ref<std::int32_t>(m_data[index]).load(std::memory_order_relaxed));
}

void SharedMemoryBlock::setSlot(int index, std::int32_t value) {
    if (!m_data || index < 0 || index >= slotCount()) return;
    std::atomic_ref<std::int32_t>(m_data[index]).store(fromLittle(value), std::memory_order_relaxed);
}

bool SharedMemoryBlock::compareAndSetSlot(int index, std::int32_t expected, std::int32_t value) {
    if (!m_data || index < 0 || index >= slotCount()) return false;
    // expected is put in stored byte order, since the exchange compares the raw 32-bit word.
    std::int32_t stored = fromLittle(expected);
    return std::atomic_ref<std::int32_t>(m_data[index])
        .compare_exchange_strong(stored, fromLittle(value), std::memory_order_relaxed);
}

// ---------------------------------------------------------------- the program's blocks

std::string SharedBlocks::objectName(const QString& prefix, const char* base) {
    // Prefix "t1" and base "QuorretData" give "/t1QuorretData"; an empty prefix gives
    // "/QuorretData". A NUL would cut the C string short.
    if (prefix.contains(QLatin1Char('/')) || prefix.contains(QChar(0))) return {};
    const QByteArray bytes = QByteArray("/") + prefix.toLocal8Bit() + base;
    // The length is counted in local-encoding bytes, the form shm_open sees, not in characters.
    if (bytes.size() > NAME_MAX) return {};
    return bytes.toStdString();
}

QString SharedBlocks::prefixFromEnvironment() {
    return qEnvironmentVariable("TARVIK_SHM_PREFIX");
}

bool SharedBlocks::create(const QString& prefix, QString* error) {
    close();
    struct Item {
        SharedMemoryBlock* block;
        const char* base;
        std::size_t size;
    };
    // Blocks are made in this order; on any failure close() drops every block, unlinking only
    // objects this process created.
    const Item items[] = {{&ferrow, kFerrowName, kFerrowSize},
                          {&dso, kDsoName, kDsoSize},
                          {&quorret, kQuorretName, kQuorretSize}};
    for (const Item& item : items) {
        const std::string name = objectName(prefix, item.base);
        if (name.empty()) {
            if (error)
                *error = QStringLiteral("TARVIK_SHM_PREFIX \"%1\" cannot be part of a shared-memory name")
                             .arg(prefix);
            close();
            return false;
        }
        if (!item.block->create(name, item.size, error)) {
            close();
            return false;
        }
    }
    return true;
}

QStringList SharedBlocks::sharedNames() const {
    QStringList names;
    for (const SharedMemoryBlock* block : {&quorret, &dso, &ferrow})
        if (block->isOpen() && block->shared()) names << QString::fromStdString(block->name());
    return names;
}

void SharedBlocks::close() {
    quorret.close();
    dso.close();
    ferrow.close();
}

} // namespace tarvik
