#pragma once
// The virtual instrument (tarvik-sim) on a UNIX stream socket: exactly 64 payload bytes per
// report in each direction. Input goes through the same reader thread and report queue as USB.

#include "device/ReportQueue.h"

#include <optional>
#include <sys/un.h>

namespace tarvik {

// The address of the socket at path; none, with a message, for a path a socket cannot have
// (empty, or longer than the address holds).
std::optional<sockaddr_un> unixSocketAddress(const QString& path, QString* error);

class SocketTransport final : public QueuedTransport {
public:
    explicit SocketTransport(QString path);
    ~SocketTransport() override;

    bool open(QString* error) override;
    bool isOpen() const override { return m_fd >= 0; }
    void close() override;
    QString describe() const override { return QStringLiteral("socket ") + m_path; }

protected:
    IoStatus pollInput(Payload& report, int timeoutMs) override;

private:
    QString m_path;
    int m_fd = -1;
    Payload m_partial{}; // bytes of a report still arriving (reader thread only)
    std::size_t m_partialBytes = 0;
};

} // namespace tarvik
