// The skins: the menu's captions and numbers, one checked item, each palette readable, and
// "No Skin" giving back the look the program started with.

#include "ui/gui/Skins.h"
#include "support/Contrast.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QMenu>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyle>
#include <gtest/gtest.h>

using namespace tarvik;

using test::contrast;

TEST(Skins, TheMenuHasEightItemsAndOneIsChecked) {
    QMenu menu;
    Skins skins;
    skins.addItems(menu);
    // The captions are compared exactly, trailing space included. The last two items carry data 7
    // and 8, which differ from the numbers written in their captions, so the test checks text and
    // data separately.
    const std::pair<const char*, int> expected[] = {
        {"1: Dark gray ", 1}, {"2: Dark brown", 2}, {"3: Deep blue", 3}, {"4: Light gray", 4},
        {"5: Gray white", 5}, {"6: Gray blue", 6},  {"8: Neutral", 7},   {"No Skin", 8}};
    ASSERT_EQ(menu.actions().size(), 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(menu.actions()[i]->text(), QString::fromLatin1(expected[i].first));
        EXPECT_EQ(menu.actions()[i]->data().toInt(), expected[i].second);
    }
    // The fifth action carries data 5, so triggering it must make skin 5 current, leave exactly
    // one action checked, install skinPalette(5) as the application palette and wrap Fusion in a
    // proxy style.
    menu.actions()[4]->trigger();
    EXPECT_EQ(skins.current(), 5);
    int checked = 0;
    for (QAction* a : menu.actions()) checked += a->isChecked();
    EXPECT_EQ(checked, 1);
    EXPECT_TRUE(menu.actions()[4]->isChecked());
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), skinPalette(5).color(QPalette::Window));
    // qobject_cast gives null when the application style is not a QProxyStyle. ASSERT_TRUE then
    // ends the test before baseStyle() is reached.
    auto* style = qobject_cast<QProxyStyle*>(QApplication::style());
    ASSERT_TRUE(style);
    EXPECT_EQ(style->baseStyle()->name().toLower(), QStringLiteral("fusion"));
}

TEST(Skins, WidgetsUnderAStyleSheetTakeTheSkinToo) {
    QGroupBox box(QStringLiteral("CH1"));
    // The style sheet gives the group box its own styling. The test checks that the child button's
    // palette still follows each applied skin.
    box.setStyleSheet(QStringLiteral("QGroupBox { font-weight: bold; color: #dc0000; }"));
    auto* button = new QPushButton(QStringLiteral("2V"), &box);
    box.show();
    Skins skins;
    // Skins 1 and 5 are both tried, and the streamed skin number names the one that failed.
    for (int skin : {1, 5}) {
        skins.apply(skin);
        EXPECT_EQ(button->palette().color(QPalette::Button), skinPalette(skin).color(QPalette::Button))
            << skin;
        EXPECT_EQ(button->palette().color(QPalette::ButtonText),
                  skinPalette(skin).color(QPalette::ButtonText));
    }
    // The skin is applied to the whole application, so it is put back here; otherwise it would
    // carry into the later tests of the same process.
    skins.apply(kNoSkin);
}

TEST(Skins, APressedButtonStandsOutOnEverySkin) {
    QWidget panel;
    auto* up = new QPushButton(QStringLiteral("1V"), &panel);
    auto* down = new QPushButton(QStringLiteral("2V"), &panel);
    // Both 60x24 buttons sit in an 80x80 panel, one below the other, and only the lower one is
    // checked.
    down->move(0, 40);
    for (QPushButton* b : {up, down}) {
        b->setCheckable(true);
        b->resize(60, 24);
    }
    down->setChecked(true);
    panel.resize(80, 80);
    panel.show();
    Skins skins;
    for (int skin = 1; skin <= 7; ++skin) {
        skins.apply(skin);
        QCoreApplication::processEvents(); // the new palette reaches the widgets
        // Pixel (8, 12) lies inside each 60x24 button. The distance is the sum of the three
        // channel differences: (100,100,100) against (130,130,130) gives 90, which passes the
        // limit of 60.
        const QRgb a = up->grab().toImage().pixel(8, 12), b = down->grab().toImage().pixel(8, 12);
        const int distance =
            std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
        EXPECT_GT(distance, 60) << "skin " << skin;
    }
    skins.apply(kNoSkin);
}

TEST(Skins, NoSkinGivesBackTheStartingLook) {
    // The style name and window colour are taken before any Skins object exists, as the reference
    // that kNoSkin must give back.
    const QString style = QApplication::style()->name();
    const QColor window = QApplication::palette().color(QPalette::Window);
    Skins skins;
    skins.apply(1);
    // Skin 1 must really change the window colour; otherwise the restore check below would pass
    // without restoring anything.
    EXPECT_NE(QApplication::palette().color(QPalette::Window), window);
    skins.apply(kNoSkin);
    EXPECT_EQ(QApplication::style()->name(), style);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), window);
}

TEST(Skins, EveryPaletteKeepsItsTextReadable) {
    const std::pair<QPalette::ColorRole, QPalette::ColorRole> pairs[] = {
        {QPalette::WindowText, QPalette::Window},
        {QPalette::ButtonText, QPalette::Button},
        {QPalette::Text, QPalette::Base},
        {QPalette::HighlightedText, QPalette::Highlight}};
    for (int skin = 1; skin <= 7; ++skin) {
        const QPalette p = skinPalette(skin);
        // Each text role must reach a contrast of at least 4.5 against its background in the
        // Active group.
        for (auto [text, background] : pairs)
            EXPECT_GE(contrast(p.color(QPalette::Active, text), p.color(QPalette::Active, background)), 4.5)
                << "skin " << skin << " role " << text;
        // Disabled text must differ from active text, so that disabled controls look different.
        for (QPalette::ColorRole text : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            EXPECT_NE(p.color(QPalette::Disabled, text), p.color(QPalette::Active, text)) << skin;
    }
}
