/*
 * Builds three small dialogs: the "No hardware response!" notice, the hardware choice of "Hardware
 * Setup..." and the About box. Each is a vertical column of labels ending in the single OK button
 * that addOkButton makes. HardwareSetupDialog reports its radio buttons through choice() only
 * after the dialog was accepted. The About box's firmware line starts empty and is filled later
 * through setFirmwareCaption.
 */
#include "app/gui/Dialogs.h"

#include "app/WebAddresses.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// The one button has AcceptRole and is the default button, so Enter also accepts the dialog. There
// is no reject button; Escape or the window's close button leave the result at Rejected.
QPushButton* addOkButton(QDialog* dialog, QVBoxLayout* layout) {
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    layout->addWidget(buttons);
    return ok;
}

} // namespace

NoHardwareDialog::NoHardwareDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Oscilloscope"));
    auto* layout = new QVBoxLayout(this);
    auto* headline = new QLabel(QStringLiteral("No hardware response!"), this);
    QFont bold = headline->font();
    bold.setBold(true);
    headline->setFont(bold);
    layout->addWidget(headline);
    // The leading spaces indent the two advice lines under the headline; the third line is not
    // indented.
    for (const char* line : {"  Please make sure that the USB cable is connected.",
                             "  If connected: Disconnect and reconnect USB cable.",
                             "Choose Options | Hardware Setup to select the operation mode."}) {
        layout->addWidget(new QLabel(QString::fromLatin1(line), this));
    }
    addOkButton(this, layout);
}

HardwareSetupDialog::HardwareSetupDialog(bool demoNow, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Oscilloscope"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Please select the oscilloscope hardware"), this));
    m_tarvik = new QRadioButton(QStringLiteral("Tarvik"), this);
    m_demo = new QRadioButton(QStringLiteral("None = Demo mode"), this);
    (demoNow ? m_demo : m_tarvik)->setChecked(true);
    layout->addWidget(m_tarvik);
    layout->addWidget(m_demo);
    addOkButton(this, layout);
}

bool HardwareSetupDialog::demoChosen() const {
    return m_demo->isChecked();
}

// result() equals Accepted only after the OK button. The value is then true for demo mode and
// false for the hardware.
std::optional<bool> HardwareSetupDialog::choice() const {
    if (result() != QDialog::Accepted) return std::nullopt;
    return demoChosen();
}

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("About"));
    auto* layout = new QVBoxLayout(this);
    auto* name = new QLabel(QStringLiteral("Tarvik"), this);
    QFont big = name->font();
    // Six points above the label's default size.
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    name->setFont(big);
    layout->addWidget(name);
    layout->addWidget(new QLabel(QStringLiteral("Two-channel USB PC oscilloscope"), this));
    layout->addWidget(new QLabel(QStringLiteral("Version ") + QApplication::applicationVersion(), this));
    // Starts empty. The object name lets the label be found by name.
    m_firmware = new QLabel(this);
    m_firmware->setObjectName(QStringLiteral("firmwareVersion"));
    layout->addWidget(m_firmware);
    // The link line is added only when the home-page constant is non-empty. setOpenExternalLinks
    // hands a click on it to the desktop's browser.
    if (const QString home = QString::fromLatin1(web::kHomePage); !home.isEmpty()) {
        auto* link = new QLabel(QStringLiteral("<a href=\"%1\">%1</a>").arg(home), this);
        link->setObjectName(QStringLiteral("homePageLink"));
        link->setTextFormat(Qt::RichText);
        link->setOpenExternalLinks(true);
        layout->addWidget(link);
    }
    addOkButton(this, layout);
}

void AboutDialog::setFirmwareCaption(const QString& caption) {
    m_firmware->setText(caption);
}

} // namespace tarvik
