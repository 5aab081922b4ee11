#pragma once
// The whole program against the virtual instrument on a socket in a temporary folder, started
// and past its start-up step (the first-run calibration question answered before the run).

#include "app/gui/Program.h"
#include "device/sim/SimServer.h"
#include "files/IniFile.h"
#include "support/TempDir.h"

#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace tarvik::test {

struct SocketProgram {
    SocketProgram() : socket(dir.file(QStringLiteral("sim.sock"))), server(socket) {}
    ~SocketProgram() {
        if (program) program->window().close();
    }
    // Starts the instrument, then the program; set the server's model and callbacks before.
    void start() {
        ASSERT_TRUE(server.start(nullptr));
        IniFile ini(dir.file(QStringLiteral("Tarvik.ini")));
        ini.writeBool(QStringLiteral("Menu"), QStringLiteral("HWdialog"), false);
        ASSERT_TRUE(ini.save());
        CommandLineOptions options;
        options.device.kind = DeviceChoice::Kind::Socket;
        options.device.socketPath = socket;
        program = std::make_unique<Program>(options, ini.path());
        program->start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return program->controller().startupDone(); }, 5000));
        ASSERT_TRUE(program->link().deviceOpened());
    }

    TempDir dir;
    QString socket;
    sim::SimServer server;
    std::unique_ptr<Program> program;
};

} // namespace tarvik::test
