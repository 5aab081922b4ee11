/*
 * Wraps QSerialPort as a read-only SerialPortLink and cuts the received bytes into lines. The
 * port's readyRead and errorOccurred signals are forwarded as received and failed. open() applies
 * the settings only after the port has opened, and closes it again if any step fails.
 * SerialLineAssembler keeps the unfinished line between calls, so a line split across two chunks
 * is returned by the call that receives its CR.
 */
#include "generator/SerialInput.h"

#include <QSerialPort>
#include <QSerialPortInfo>
#include <algorithm>

namespace tarvik {

QtSerialPortLink::QtSerialPortLink(QObject* parent) : SerialPortLink(parent), m_port(new QSerialPort(this)) {
    connect(m_port, &QSerialPort::readyRead, this, [this] { emit received(m_port->readAll()); });
    connect(m_port, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError e) {
        // Only errors of an open port end the input; an open failure is reported by open().
        if (e == QSerialPort::NoError || e == QSerialPort::TimeoutError || !m_port->isOpen()) return;
        const QString reason = m_port->errorString();
        m_port->close();
        emit failed(reason);
    });
}

QtSerialPortLink::~QtSerialPortLink() = default;

bool QtSerialPortLink::open(const SerialSettings& s, QString* error) {
    if (m_port->isOpen()) m_port->close();
    m_port->setPortName(s.port);
    static constexpr QSerialPort::Parity parities[] = {QSerialPort::NoParity, QSerialPort::EvenParity,
                                                       QSerialPort::OddParity};
    static constexpr QSerialPort::FlowControl flows[] = {
        QSerialPort::NoFlowControl, QSerialPort::HardwareControl, QSerialPort::SoftwareControl};
    // The && chain stops at the first failing step. Data bits outside 5..8 are clamped (9 becomes
    // 8). The two arrays are indexed by the enums' order. Any stop-bit count other than 2 gives
    // one stop bit.
    const bool ok = m_port->open(QIODevice::ReadOnly) && m_port->setBaudRate(s.baud) &&
                    m_port->setDataBits(static_cast<QSerialPort::DataBits>(std::clamp(s.dataBits, 5, 8))) &&
                    m_port->setParity(parities[static_cast<int>(s.parity)]) &&
                    m_port->setStopBits(s.stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop) &&
                    m_port->setFlowControl(flows[static_cast<int>(s.flow)]);
    if (!ok) {
        // The error text is read before close(), so the reported reason is the one from the
        // failing step.
        if (error) *error = m_port->errorString();
        m_port->close();
    }
    return ok;
}

void QtSerialPortLink::close() {
    m_port->close();
}

bool QtSerialPortLink::isOpen() const {
    return m_port->isOpen();
}

QStringList QtSerialPortLink::availablePorts() {
    QStringList ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) ports << info.systemLocation();
    return ports;
}

QStringList SerialLineAssembler::add(const QByteArray& chunk) {
    QStringList lines;
    for (const char c : chunk) {
        // Line feeds are dropped wherever they appear, so CR LF and LF CR both end a line at the
        // CR, and text ending only in LF never completes a line.
        if (c == '\n') continue;
        if (c == '\r') {
            // The CR counts toward the minimum: 8 characters plus the CR make 9 and are kept; 7
            // characters plus the CR are dropped. A CR also ends discarding, so the next line
            // starts clean.
            if (!m_discarding && m_buffer.size() + 1 >= kShortest) lines << QString::fromLatin1(m_buffer);
            m_buffer.clear();
            m_discarding = false;
            continue;
        }
        if (m_discarding) continue;
        // At most 79 characters are stored. When 79 are held, the next non-CR character gives 79 +
        // 1 = 80 and starts discarding.
        if (m_buffer.size() + 1 >= kBufferSize) { // no room left for the CR
            m_buffer.clear();
            m_discarding = true;
            continue;
        }
        m_buffer.append(c);
    }
    return lines;
}

void SerialLineAssembler::clear() {
    m_buffer.clear();
    m_discarding = false;
}

} // namespace tarvik
