/*
 * Serves an InstrumentModel to one client at a time over a UNIX stream socket. start binds and
 * listens, then runs serve on its own thread until stop sets m_stop and joins it. Each pass of
 * serve waits in ppoll for at most a millisecond and accepts a client when none is connected. It
 * assembles 64-byte reports for the model, then pulls the model's reports on a fixed time grid and
 * sends each once its latency has passed. The model is touched only under m_mutex, the lock
 * withModel takes.
 */
#include "device/sim/SimServer.h"

#include "device/SocketTransport.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tarvik::sim {

namespace {

// The number of late slots a delayed wake-up may still fill; older slots are skipped.
constexpr std::int64_t kCatchUpSlots = 8;

std::int64_t nowUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// send may write fewer bytes, so this loops. EINTR retries, 0 or an error gives false, and
// MSG_NOSIGNAL turns a closed peer into an error instead of SIGPIPE.
bool sendAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

SimServer::SimServer(QString socketPath) : m_path(std::move(socketPath)) {}

SimServer::~SimServer() {
    stop();
}

bool SimServer::start(QString* error) {
    const std::optional<sockaddr_un> address = unixSocketAddress(m_path, error);
    if (!address) return false;
    ::unlink(address->sun_path); // a socket left by an earlier run
    m_listenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listenFd < 0 ||
        ::bind(m_listenFd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0 ||
        ::listen(m_listenFd, 1) != 0) {
        if (error)
            *error = QStringLiteral("cannot listen on %1: %2")
                         .arg(m_path, QString::fromLocal8Bit(std::strerror(errno)));
        if (m_listenFd >= 0) ::close(m_listenFd);
        m_listenFd = -1;
        return false;
    }
    m_stop = false;
    m_thread = std::thread([this] { serve(); });
    return true;
}

void SimServer::stop() {
    // serve waits at most 1 ms in ppoll before checking the flag; before start there is no thread
    // or socket to release.
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
    if (m_listenFd >= 0) {
        ::close(m_listenFd);
        m_listenFd = -1;
        ::unlink(m_path.toLocal8Bit().constData());
    }
}

void SimServer::serve() {
    int client = -1;
    Payload incoming{};
    std::size_t filled = 0;
    int receivedCount = 0;
    std::int64_t nextSendUs = 0;
    const std::int64_t startUs = nowUs();
    std::deque<std::pair<std::int64_t, Payload>> wire; // reports sent and when they arrive
    // Clears the partial report and the reports in flight, so none of them reach the next client.
    auto dropClient = [&] {
        if (client >= 0) ::close(client);
        client = -1;
        filled = 0;
        wire.clear();
    };
    while (!m_stop) {
        const int stallLimit = stallAfter;
        // A stalled client is polled for no events, so the loop still wakes to send but never
        // reads.
        const bool stalled = client >= 0 && stallLimit >= 0 && receivedCount >= stallLimit;
        pollfd p{client >= 0 ? client : m_listenFd, static_cast<short>(stalled ? 0 : POLLIN), 0};
        // Asleep until the next report is due (at most 1 ms), so reports keep their 1 ms grid.
        std::int64_t waitUs = 1000;
        if (client >= 0) {
            const std::int64_t now = nowUs();
            waitUs = std::clamp<std::int64_t>(nextSendUs - now, 0, waitUs);
            if (!wire.empty()) waitUs = std::clamp<std::int64_t>(wire.front().first - now, 0, waitUs);
        }
        const timespec wait{0, static_cast<long>(waitUs * 1000)};
        ::ppoll(&p, 1, &wait, nullptr);
        if (client < 0) {
            if (p.revents & POLLIN) {
                // receivedCount restarts for each connection, so the fault limits count per
                // client.
                client = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
                if (client >= 0) {
                    ++m_accepted;
                    receivedCount = 0;
                }
            }
            continue;
        }
        if (!stalled && (p.revents & (POLLIN | POLLHUP | POLLERR))) {
            const ssize_t n = ::recv(client, incoming.data() + filled, kPayloadSize - filled, 0);
            // A return of 0 means the peer closed; EINTR keeps the connection and retries on the
            // next pass.
            if (n <= 0 && !(n < 0 && errno == EINTR)) {
                dropClient();
                continue;
            }
            if (n > 0) filled += static_cast<std::size_t>(n);
            if (filled == kPayloadSize) {
                filled = 0;
                std::optional<std::array<std::array<std::uint8_t, kFrameSamples>, 2>> frame;
                {
                    std::lock_guard lock(m_mutex);
                    // Model time is milliseconds since serve began. The callbacks run after the
                    // lock is released, so they may call withModel without deadlocking.
                    m_model.receive(incoming, (nowUs() - startUs) / 1000);
                    if (incoming[0] == cmd::ReadFrame && onFrameSent)
                        frame = {{m_model.lastFrame(0), m_model.lastFrame(1)}};
                }
                if (frame) onFrameSent((*frame)[0], (*frame)[1]);
                if (onReceived) onReceived(incoming);
                ++receivedCount;
                const int limit = disconnectAfter;
                if (limit >= 0 && receivedCount >= limit) {
                    dropClient();
                    continue;
                }
            }
        }
        const std::int64_t now = nowUs();
        {
            std::lock_guard lock(m_mutex);
            if (m_model.disconnected) {
                dropClient();
                continue;
            }
            // One report per slot of a fixed grid, as USB frames carry them: a slot this thread
            // woke too late for still carries its report (the host's buffer would hold it),
            // up to a few; a slot with nothing to send starts the grid again.
            nextSendUs = std::max(nextSendUs, now - kCatchUpSlots * reportIntervalUs);
            // Example with 1000 µs slots: waking 20 ms late pulls nextSendUs to now − 8000, and
            // slots now − 8000 through now give nine reports unless the model runs dry first.
            while (now >= nextSendUs) {
                const auto report = m_model.next((now - startUs) / 1000);
                if (!report) {
                    nextSendUs = now + reportIntervalUs;
                    break;
                }
                // With reportLatencyUs at 0 the report goes out in this same pass.
                wire.emplace_back(now + reportLatencyUs, *report);
                nextSendUs += reportIntervalUs;
            }
        }
        bool sent = true;
        for (; sent && !wire.empty() && wire.front().first <= now; wire.pop_front())
            sent = sendAll(client, wire.front().second.data(), wire.front().second.size());
        if (!sent) dropClient();
    }
    dropClient();
}

} // namespace tarvik::sim
