/*
 * Holds the remote-control service in a hidden, minimised window: the constructor starts it and
 * closing the window stops it.
 */
#include "scope/gui/RemoteControlWindow.h"

#include <QCloseEvent>
#include <QDebug>

namespace tarvik {

RemoteControlWindow::RemoteControlWindow(ScopeController& scope, SharedMemoryBlock& quorret,
                                         SharedMemoryBlock& dso, Clock& clock, QWidget* parent)
    : QWidget(parent, Qt::Window), m_service(scope, quorret, dso, clock) {
    setObjectName(QStringLiteral("Formx1"));
    setWindowTitle(QStringLiteral("Quor-I/O"));
    setWindowState(Qt::WindowMinimized);
    QString error;
    // A failed start is only logged with the service's error text, and the window is still built.
    if (!m_service.start(&error)) // the block stays unserved; everything else works
        qWarning().noquote() << "tarvik:" << error;
}

void RemoteControlWindow::closeEvent(QCloseEvent* event) {
    m_service.stop();
    event->accept();
}

} // namespace tarvik
