// Tarvik: the program of the two-channel USB PC oscilloscope.

#include "app/CommandLine.h"
#include "app/gui/Program.h"
#include "app/gui/QtPrompts.h"
#include "device/SharedMemory.h"
#include "files/Folders.h"

#include <QApplication>
#include <QMessageBox>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The socket pair that carries signals into the event loop: the handler writes into end 0 and the
// notifier reads end 1; both stay -1 when socketpair fails.
int g_signalFds[2] = {-1, -1};

// Only write() is called here, so the handler does nothing unsafe inside a signal; the window
// itself is closed later, from the event loop.
void onTerminationSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalFds[0], &byte, 1);
}

// SIGINT and SIGTERM close the main window exactly as the user closing it does.
void closeOnSignals(QWidget* window) {
    // When the pair cannot be made, no handler is installed and SIGINT and SIGTERM keep their
    // default action.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalFds) != 0) return;
    auto* notifier = new QSocketNotifier(g_signalFds[1], QSocketNotifier::Read, window);
    QObject::connect(notifier, &QSocketNotifier::activated, window, [window] {
        char byte;
        // Each signal's byte is read back, so the notifier does not fire again for the same
        // signal.
        [[maybe_unused]] const ssize_t n = ::read(g_signalFds[1], &byte, 1);
        window->close();
    });
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls that a signal interrupts resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// Any of the three variables being non-empty counts as a display; the check runs before
// QApplication is built, so the user gets a readable message.
bool haveDisplay() {
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication::setApplicationName(QStringLiteral("Tarvik"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TARVIK_VERSION));
    QCoreApplication::setOrganizationName(QStringLiteral("Kandor"));

    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    const tarvik::CommandLineOptions options =
        tarvik::parseCommandLine(arguments, qEnvironmentVariable("TARVIK_DEVICE"));
    if (options.exitNow) {
        // Answered without a window; the help takes the program's name from an application,
        // so it is built again once one exists.
        const QCoreApplication core(argc, argv);
        const tarvik::CommandLineOptions answer =
            tarvik::parseCommandLine(QCoreApplication::arguments(), qEnvironmentVariable("TARVIK_DEVICE"));
        // A nonzero exit code sends the output to standard error, and a zero code sends it to
        // standard output.
        std::fputs(answer.output.toLocal8Bit().constData(), answer.exitCode ? stderr : stdout);
        return answer.exitCode;
    }
    if (!haveDisplay()) {
        std::fputs("tarvik: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
                   "Start Tarvik from a desktop session, or use xvfb-run for a virtual display.\n",
                   stderr);
        return 1;
    }

    QApplication app(argc, argv);
    // The remote-control blocks exist before any window; without them the program stops.
    tarvik::SharedBlocks blocks;
    QString blockError;
    if (!blocks.create(tarvik::SharedBlocks::prefixFromEnvironment(), &blockError)) {
        const QString message = QStringLiteral("Error creating memory mapped file");
        std::fprintf(stderr, "tarvik: %s\ntarvik: %s\n", qPrintable(message), qPrintable(blockError));
        if (tarvik::QtPrompts::interactive()) {
            QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"), message);
            box.setInformativeText(blockError);
            box.exec();
        }
        return 1;
    }
    // The program is built only after the shared blocks exist, and it receives their address.
    tarvik::Program program(options, tarvik::folders::configurationFilePath(), &blocks);
    program.start();
    closeOnSignals(&program.window());
    const int rc = app.exec();
    // A nonzero status from the event loop takes precedence; otherwise the program's own exit code
    // is returned.
    return rc != 0 ? rc : program.exitCode();
}
