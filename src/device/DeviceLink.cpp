/*
 * Wraps a Transport. Opening sets the opened flag, and writes and reads pass straight through. Any
 * failed write, or failed read on an opened device, goes to lose(), which closes the transport,
 * marks the link lost and emits deviceLost. Arrival callbacks from transport threads are queued
 * onto this object's thread.
 */
#include "device/DeviceLink.h"

#include <QDebug>

namespace tarvik {

DeviceLink::DeviceLink(std::unique_ptr<Transport> transport, QObject* parent)
    : QObject(parent), m_transport(std::move(transport)) {
    // Posted events die with this object; the transport's threads end before it does.
    if (m_transport)
        m_transport->setArrivalCallback(
            [this] { QMetaObject::invokeMethod(this, &DeviceLink::reportsArrived, Qt::QueuedConnection); });
}

DeviceLink::~DeviceLink() {
    USBClose();
}

bool DeviceLink::USBOpen() {
    if (!m_transport) {
        m_lastError = QStringLiteral("no instrument connection in demo mode");
        return false;
    }
    QString error;
    if (m_transport->open(&error)) {
        m_lastError.clear();
        return true;
    }
    m_lastError = error;
    qWarning().noquote() << "tarvik:" << error;
    return false;
}

int DeviceLink::OpenDeviceW() {
    if (!USBOpen()) return -1;
    m_deviceOpened = true;
    // A successful reopen clears lost().
    m_lost = false;
    return 0;
}

IoStatus DeviceLink::USBWrite(const std::uint8_t* bytes, std::size_t length) {
    // Length is checked before the device state, so a bad length fails without losing the device.
    if (length < 1 || length > kPayloadSize) return IoStatus::Error;
    if (!m_deviceOpened) return IoStatus::Error;
    const IoStatus status = m_transport->write(bytes, length);
    if (status == IoStatus::Error) lose(QStringLiteral("write to %1 failed").arg(m_transport->describe()));
    // A write timeout counts as a loss. A read timeout does not; the caller handles it or passes
    // it to declareLost.
    if (status == IoStatus::Timeout)
        lose(QStringLiteral("%1 took no report for %2 ms").arg(m_transport->describe()).arg(kWriteTimeoutMs));
    return status;
}

IoStatus DeviceLink::USBRead(Payload& destination, int timeoutMs) {
    if (!m_deviceOpened) {
        destination.fill(0);
        return IoStatus::Error;
    }
    const IoStatus status = m_transport->read(destination, timeoutMs);
    if (status == IoStatus::Error) lose(QStringLiteral("read from %1 failed").arg(m_transport->describe()));
    return status;
}

void DeviceLink::USBClose() {
    if (m_transport) m_transport->close();
    m_deviceOpened = false;
}

void DeviceLink::discardInput() {
    if (m_deviceOpened) m_transport->discardInput();
}

void DeviceLink::watchInput(const InputWatch& watch) {
    if (m_deviceOpened) m_transport->watchInput(watch);
}

void DeviceLink::test0() {
    // An already opened device returns early and leaves the flag as it was; test2 clears it first.
    if (m_deviceOpened) return;
    m_noHardwareResponse = true;
    if (OpenDeviceW() != -1) m_noHardwareResponse = false;
}

void DeviceLink::test2() {
    m_noHardwareResponse = false;
    test0();
}

void DeviceLink::setDemoMode(bool on) {
    if (m_demoMode == on) return;
    m_demoMode = on;
    emit demoModeChanged(on);
}

void DeviceLink::declareLost(const QString& reason) {
    // Only an opened device can be lost, so repeated calls emit deviceLost once.
    if (m_deviceOpened) lose(reason);
}

void DeviceLink::lose(const QString& reason) {
    m_lastError = reason;
    qWarning().noquote() << "tarvik: instrument lost:" << reason;
    // The transport is closed before lost is set and the signal emitted, so handlers see a closed
    // link.
    USBClose();
    m_lost = true;
    emit deviceLost(reason);
}

} // namespace tarvik
