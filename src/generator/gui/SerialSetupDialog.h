#pragma once
// The serial port's setup for the wave sequence: the port (one the system lists, or a path
// typed in, such as a pseudo-terminal), baud rate, data bits, parity, stop bits and flow
// control.

#include "generator/SerialInput.h"

#include <QDialog>

class QComboBox;

namespace tarvik {

class SerialSetupDialog : public QDialog {
    Q_OBJECT
public:
    SerialSetupDialog(const SerialSettings& current, const QStringList& ports, QWidget* parent = nullptr);
    // The settings as chosen; a baud rate that is not a number keeps the one before.
    SerialSettings settings() const;

private:
    SerialSettings m_current;
    QComboBox* m_port;
    QComboBox* m_baud;
    QComboBox* m_dataBits;
    QComboBox* m_parity;
    QComboBox* m_stopBits;
    QComboBox* m_flow;
};

} // namespace tarvik
