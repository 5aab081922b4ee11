/*
 * A modal form of combo boxes preset from the current SerialSettings. Once the dialog is accepted,
 * settings() reads them back into a copy of those settings. The port and baud boxes are editable,
 * so values outside their lists can be typed.
 */
#include "generator/gui/SerialSetupDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>

namespace tarvik {

SerialSetupDialog::SerialSetupDialog(const SerialSettings& current, const QStringList& ports, QWidget* parent)
    : QDialog(parent), m_current(current) {
    setObjectName(QStringLiteral("serialSetupDialog"));
    setWindowTitle(QStringLiteral("COM Setup"));
    auto* form = new QFormLayout(this);
    auto combo = [this, form](const QString& label, const char* name, const QStringList& items,
                              bool editable) {
        auto* c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(name));
        c->addItems(items);
        c->setEditable(editable);
        form->addRow(label, c);
        return c;
    };
    QStringList portList = ports;
    // A port the system no longer lists is put first, so it is still shown and can be chosen
    // again.
    if (!portList.contains(current.port)) portList.prepend(current.port);
    m_port = combo(QStringLiteral("Port"), "portBox", portList, true);
    m_port->setCurrentText(current.port);
    m_port->setMinimumWidth(200);
    m_baud = combo(QStringLiteral("Baud rate"), "baudBox",
                   {"1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200"}, true);
    m_baud->setCurrentText(QString::number(current.baud));
    m_dataBits = combo(QStringLiteral("Data bits"), "dataBitsBox", {"5", "6", "7", "8"}, false);
    m_dataBits->setCurrentText(QString::number(current.dataBits));
    m_parity = combo(QStringLiteral("Parity"), "parityBox", {"None", "Even", "Odd"}, false);
    // The parity and flow lists rely on the enums' order matching their items, so an index maps
    // straight to a value here and back in settings().
    m_parity->setCurrentIndex(static_cast<int>(current.parity));
    m_stopBits = combo(QStringLiteral("Stop bits"), "stopBitsBox", {"1", "2"}, false);
    // Only a count of 2 selects the second item; any other count shows as 1.
    m_stopBits->setCurrentIndex(current.stopBits == 2 ? 1 : 0);
    m_flow = combo(QStringLiteral("Flow control"), "flowBox",
                   {"None", "Hardware (RTS/CTS)", "Software (XON/XOFF)"}, false);
    m_flow->setCurrentIndex(static_cast<int>(current.flow));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

SerialSettings SerialSetupDialog::settings() const {
    // Starting from a copy of the current settings lets a rejected baud entry fall back to the old
    // rate.
    SerialSettings s = m_current;
    s.port = m_port->currentText().trimmed();
    bool ok = false;
    const int baud = m_baud->currentText().trimmed().toInt(&ok);
    // For example, "abc" or "0" keeps the old rate, while " 9600 " is trimmed and taken.
    if (ok && baud > 0) s.baud = baud;
    s.dataBits = m_dataBits->currentText().toInt();
    s.parity = static_cast<SerialSettings::Parity>(m_parity->currentIndex());
    s.stopBits = m_stopBits->currentIndex() == 1 ? 2 : 1;
    s.flow = static_cast<SerialSettings::Flow>(m_flow->currentIndex());
    return s;
}

} // namespace tarvik
