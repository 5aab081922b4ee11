#pragma once
// The skins: the look of every window and dialog of the program. Skins 1 to 7 are palettes on
// the Fusion style, a pressed button shown in the highlight colours; "No Skin" (8) is the style
// and palette the program started with. The screen images keep the colour table whatever the
// skin.

#include <QObject>
#include <QPalette>
#include <QString>
#include <array>

class QActionGroup;
class QMenu;

namespace tarvik {

struct SkinChoice {
    const char* caption; // the menu item
    int number;          // as stored ("Skin")
};
inline constexpr int kNoSkin = 8;
const std::array<SkinChoice, 8>& skinChoices(); // in menu order

// The palette of skins 1..7.
QPalette skinPalette(int number);

class Skins : public QObject {
    Q_OBJECT
public:
    // Takes note of the application's style and palette as the program started, for "No Skin".
    explicit Skins(QObject* parent = nullptr);

    // The skin menu: one exclusive check item per skin; choosing one applies it.
    void addItems(QMenu& menu);
    // Applies a skin to the whole application (a number outside 1..8 is "No Skin") and checks
    // its menu item.
    void apply(int number);
    int current() const { return m_current; }

signals:
    void chosen(int number); // from the menu

private:
    QString m_startStyle;
    QPalette m_startPalette;
    QActionGroup* m_items = nullptr;
    int m_current = kNoSkin;
};

} // namespace tarvik
