// The hardware-selection dialog of "Hardware Setup...": "OK" gives the choice, Escape and the
// close button give none, whatever radio button was clicked.

#include "app/gui/Dialogs.h"

#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace tarvik;

namespace {

// Gives the first radio button in the dialog whose caption matches exactly, or null.
QRadioButton* radio(QWidget& dialog, const QString& caption) {
    for (QRadioButton* b : dialog.findChildren<QRadioButton*>())
        if (b->text() == caption) return b;
    return nullptr;
}

} // namespace

TEST(HardwareSetupDialog, OkChoosesEscapeAndCloseDoNot) {
    enum class Leave { Ok, Escape, Close };
    for (Leave leave : {Leave::Ok, Leave::Escape, Leave::Close}) {
        // A new dialog on each pass, so the choice made on one exit does not carry into the next.
        HardwareSetupDialog dialog(false);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        QRadioButton* demo = radio(dialog, QStringLiteral("None = Demo mode"));
        ASSERT_TRUE(demo);
        // The click lands 6 pixels from the left edge at half the button's height, and the
        // assertion below confirms it checked the button.
        QTest::mouseClick(demo, Qt::LeftButton, {}, QPoint(6, demo->height() / 2));
        ASSERT_TRUE(demo->isChecked());
        switch (leave) {
        case Leave::Ok:
            // `findChild` with no name takes the first push button found, used here as "OK".
            QTest::mouseClick(dialog.findChild<QPushButton*>(), Qt::LeftButton);
            break;
        case Leave::Escape:
            QTest::keyClick(&dialog, Qt::Key_Escape);
            break;
        case Leave::Close:
            dialog.close(); // the window's close button
            break;
        }
        EXPECT_FALSE(dialog.isVisible());
        // Only OK gives a value (true); the other two give no choice even with the radio button
        // checked, and the enum number shows which case failed.
        EXPECT_EQ(dialog.choice(), leave == Leave::Ok ? std::optional<bool>(true) : std::nullopt)
            << static_cast<int>(leave);
    }
}
