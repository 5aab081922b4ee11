#pragma once
// The whole program in demo mode in a temporary configuration folder, started and past its
// start-up step, with its menu items found by caption.

#include "app/gui/Program.h"
#include "support/TempDir.h"

#include <QAction>
#include <QMenuBar>
#include <QTest>
#include <gtest/gtest.h>

namespace tarvik::test {

struct DemoProgram {
    // On a configuration file of its own, or on `ini` so that a second run reads what the first wrote.
    explicit DemoProgram(const QString& ini = {})
        : program(demo(), ini.isEmpty() ? dir.file(QStringLiteral("Tarvik.ini")) : ini) {
        program.start();
        // A gtest assertion: a failing QTRY_VERIFY outside a QtTest test would pass unseen.
        EXPECT_TRUE(QTest::qWaitFor([&] { return program.controller().startupDone(); }, 5000));
    }
    ~DemoProgram() { program.window().close(); }
    // The menu item with this caption; null when there is none.
    QAction* menuItem(const QString& caption) {
        for (QAction* a : program.window().menuBar()->findChildren<QAction*>())
            if (a->text() == caption) return a;
        return nullptr;
    }

    static CommandLineOptions demo() {
        CommandLineOptions options;
        options.device.kind = DeviceChoice::Kind::Demo;
        return options;
    }

    TempDir dir;
    Program program;
};

} // namespace tarvik::test
