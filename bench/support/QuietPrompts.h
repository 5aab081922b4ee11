#pragma once
// Answers every question of the program at once, without a window, for benchmarks.

#include "base/Prompts.h"

namespace tarvik::bench {

class QuietPrompts final : public Prompts {
public:
    void information(const QString&) override {}
    void warning(const QString&) override {}
    bool yesNo(const QString&) override { return true; }
    bool okCancel(const QString&) override { return true; }
    void noHardwareResponse() override {}
    std::optional<bool> chooseDemoMode(bool demoNow) override { return demoNow; }
    EtsNoticeAnswer etsNotice() override { return {}; }
    void showModal(QDialog&) override {}
    void showWindow(QDialog&, const QString&) override {}
    bool printSetup(QPrinter&) override { return false; }
};

} // namespace tarvik::bench
