/*
 * Connects to the virtual instrument's UNIX stream socket and plugs it into QueuedTransport:
 * open() hands the writer thread a blocking send of each report's 64 payload bytes and the
 * socket's close, and the reader thread calls pollInput(), which gathers bytes until a whole
 * report is in.
 */
#include "device/SocketTransport.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tarvik {

SocketTransport::SocketTransport(QString path) : m_path(std::move(path)) {}

SocketTransport::~SocketTransport() {
    close();
}

std::optional<sockaddr_un> unixSocketAddress(const QString& path, QString* error) {
    const QByteArray bytes = path.toLocal8Bit();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must leave room for the terminating NUL that the zeroed address supplies.
    if (bytes.isEmpty() || static_cast<std::size_t>(bytes.size()) >= sizeof address.sun_path) {
        if (error) *error = QStringLiteral("invalid socket path \"%1\"").arg(path);
        return std::nullopt;
    }
    std::memcpy(address.sun_path, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return address;
}

bool SocketTransport::open(QString* error) {
    close();
    const std::optional<sockaddr_un> address = unixSocketAddress(m_path, error);
    if (!address) return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) {
        if (error)
            *error = QStringLiteral("no virtual instrument at %1: %2")
                         .arg(m_path, QString::fromLocal8Bit(std::strerror(errno)));
        if (fd >= 0) ::close(fd);
        return false;
    }
    // Like a USB endpoint, the link holds only a few reports in flight: an instrument that stops
    // reading is noticed by the next writes, not after hundreds.
    const int sendBuffer = 4096;
    ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
    m_fd = fd;
    // Bytes of a report left from an earlier connection are dropped.
    m_partialBytes = 0;
    startThreads(
        [fd](const HidReport& report) {
            std::size_t sent = 0;
            while (sent < kPayloadSize) {
                // Byte 0, the HID report id, is not sent. MSG_NOSIGNAL turns a closed peer into an
                // error instead of SIGPIPE, and short sends are continued until all 64 bytes are
                // out.
                const ssize_t n = ::send(fd, report.data() + 1 + sent, kPayloadSize - sent, MSG_NOSIGNAL);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) return IoStatus::Error;
                sent += static_cast<std::size_t>(n);
            }
            return IoStatus::Ok;
        },
        [fd] { ::close(fd); });
    return true;
}

void SocketTransport::close() {
    if (m_fd < 0) return;
    ::shutdown(m_fd, SHUT_RDWR); // a send blocked on a stalled instrument returns now
    stopThreads();               // and the writer closes the socket
    m_fd = -1;
}

IoStatus SocketTransport::pollInput(Payload& report, int timeoutMs) {
    pollfd p{m_fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, timeoutMs);
    // An interrupted poll reads as a time-out, so the reader simply polls again.
    if (ready < 0) return errno == EINTR ? IoStatus::Timeout : IoStatus::Error;
    if (ready == 0) return IoStatus::Timeout;
    // Only the bytes still missing are asked for, so one recv never takes part of the next report.
    // Example: 40 bytes arrive, then 30; the first call returns Timeout holding 40, the second
    // reads only 24 and completes the report.
    const ssize_t n = ::recv(m_fd, m_partial.data() + m_partialBytes, kPayloadSize - m_partialBytes, 0);
    if (n < 0) return (errno == EINTR || errno == EAGAIN) ? IoStatus::Timeout : IoStatus::Error;
    if (n == 0) return IoStatus::Error; // the instrument went away
    m_partialBytes += static_cast<std::size_t>(n);
    if (m_partialBytes < kPayloadSize) return IoStatus::Timeout;
    report = m_partial;
    m_partialBytes = 0;
    return IoStatus::Ok;
}

} // namespace tarvik
