#pragma once
// The wave sequence's serial input: a small port layer (a real port through QSerialPort, a
// fake one in tests) and the assembler that cuts the received characters into lines.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class QSerialPort;

namespace tarvik {

// How the port is set up. The defaults are 9600 baud, 8 data bits, no parity, one stop bit,
// no flow control, on the first serial port.
struct SerialSettings {
    enum class Parity { None, Even, Odd };
    enum class Flow { None, Hardware, Software };
    QString port = QStringLiteral("/dev/ttyS0"); // a path (pseudo-terminals are not listed)
    int baud = 9600;
    int dataBits = 8; // 5..8
    Parity parity = Parity::None;
    int stopBits = 1; // 1 or 2
    Flow flow = Flow::None;
};

// A serial port that delivers what it receives as chunks of bytes.
class SerialPortLink : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Opens the port; false with the reason in `error`.
    virtual bool open(const SerialSettings& settings, QString* error) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

signals:
    void received(const QByteArray& chunk);
    void failed(const QString& reason); // an error while open (an unplugged adapter): the port is closed
};

// QSerialPort, opened by path.
class QtSerialPortLink final : public SerialPortLink {
public:
    explicit QtSerialPortLink(QObject* parent = nullptr);
    ~QtSerialPortLink() override;
    bool open(const SerialSettings& settings, QString* error) override;
    void close() override;
    bool isOpen() const override;
    // The ports the system lists, as paths.
    static QStringList availablePorts();

private:
    QSerialPort* m_port;
};

// Received characters into lines: up to 80 characters (the CR included) are kept; a line
// feed is removed; a carriage return ends a line, and lines of fewer than 9 characters (the
// CR included) are dropped. A line that grows past 80 characters without a CR is discarded
// up to its CR, so no part of it is ever run.
class SerialLineAssembler {
public:
    static constexpr int kBufferSize = 80;
    static constexpr int kShortest = 9;

    // The complete lines in `chunk` (without their CR).
    QStringList add(const QByteArray& chunk);
    void clear();

private:
    QByteArray m_buffer;
    bool m_discarding = false; // the line being received overran the buffer
};

} // namespace tarvik
