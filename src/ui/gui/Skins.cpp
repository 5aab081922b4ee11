/*
 * Sets the look of the whole application. skinPalette builds a full QPalette from one of seven
 * colour sets. SkinStyle wraps Fusion so that checked push buttons paint in the highlight colours.
 * Skins applies a numbered skin, or restores the style and palette captured when the first Skins
 * was built. addItems fills a menu with one exclusive checkable action per skinChoices entry;
 * triggering one calls apply and emits chosen. apply re-checks the matching action, so a skin set
 * in code also shows in the menu, and it works before addItems because it tests m_items.
 */
#include "ui/gui/Skins.h"

#include <QActionGroup>
#include <QApplication>
#include <QMenu>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QWidget>
#include <algorithm>

namespace tarvik {

namespace {

// The colours of a skin; the rest of the palette is derived from them.
struct SkinColours {
    // Fields in the order of each kSkins initialiser; each is a 0xRRGGBB value.
    QRgb window, windowText, base, alternateBase, text, button, buttonText, highlight, highlightedText,
        disabledText, link;
};

// Skins 1..7; each keeps text on its backgrounds at a contrast of at least 4.5:1.
constexpr SkinColours kSkins[] = {
    // 1: Dark gray
    {0x3A3D41, 0xE8E8E8, 0x2A2C2F, 0x33363A, 0xF0F0F0, 0x4A4E54, 0xF0F0F0, 0x2F65B0, 0xFFFFFF, 0x8A8E94,
     0x8AB4F8},
    // 2: Dark brown
    {0x4A3428, 0xF3E9DC, 0x37261D, 0x41302A, 0xF6EEE4, 0x5C4234, 0xF6EEE4, 0xB35900, 0xFFFFFF, 0x9C8576,
     0xF0B27A},
    // 3: Deep blue
    {0x1C2A4A, 0xE6ECF7, 0x132038, 0x1A2944, 0xEEF2FA, 0x2A3C6C, 0xEEF2FA, 0x2F5FB8, 0xFFFFFF, 0x7483A3,
     0x9CC3FF},
    // 4: Light gray
    {0xD4D4D4, 0x1A1A1A, 0xF2F2F2, 0xE4E4E4, 0x111111, 0xC4C4C4, 0x111111, 0x2A5D9F, 0xFFFFFF, 0x7A7A7A,
     0x1F4E8C},
    // 5: Gray white
    {0xECECEC, 0x202020, 0xFFFFFF, 0xF5F5F5, 0x1A1A1A, 0xE0E0E0, 0x1A1A1A, 0x3465A4, 0xFFFFFF, 0x8C8C8C,
     0x1F56A0},
    // 6: Gray blue
    {0xB9C6D6, 0x101828, 0xEEF2F7, 0xDFE6EF, 0x101828, 0xA9B8CC, 0x101828, 0x2C4F7C, 0xFFFFFF, 0x5F6B7A,
     0x1B3F70},
    // 7: Neutral
    {0xEFEBE7, 0x222222, 0xFFFFFF, 0xF7F4F1, 0x1C1C1C, 0xE3DED8, 0x1C1C1C, 0x4A6984, 0xFFFFFF, 0x8F8A84,
     0x2D5A85},
};

// Fusion shades a pressed button only a little darker, which on a dark skin is hard to see; the
// skins show pressed buttons (the selected range, coupling, time/div) in the highlight colours.
class SkinStyle : public QProxyStyle {
public:
    // QStyleFactory::create returns a new Fusion style that the proxy uses as its base style.
    SkinStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        // Only checked (State_On) command buttons are changed. The panel here and the label in
        // drawControl both get the swapped palette, so the background and the text stay paired.
        if (element == PE_PanelButtonCommand && (option->state & State_On)) {
            QStyleOptionButton pressed = pressedOption(option);
            QProxyStyle::drawPrimitive(element, &pressed, painter, widget);
            return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        if (element == CE_PushButtonLabel && (option->state & State_On)) {
            QStyleOptionButton pressed = pressedOption(option);
            QProxyStyle::drawControl(element, &pressed, painter, widget);
            return;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }

private:
    // Copies the full button option when option is one, otherwise only the base QStyleOption
    // fields. It then maps Button to Highlight and ButtonText to HighlightedText for the Active
    // and Inactive groups. The Disabled group is left as it is.
    static QStyleOptionButton pressedOption(const QStyleOption* option) {
        QStyleOptionButton pressed;
        if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option))
            pressed = *button;
        else
            static_cast<QStyleOption&>(pressed) = *option;
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            pressed.palette.setColor(group, QPalette::Button,
                                     option->palette.color(group, QPalette::Highlight));
            pressed.palette.setColor(group, QPalette::ButtonText,
                                     option->palette.color(group, QPalette::HighlightedText));
        }
        return pressed;
    }
};

} // namespace

// Built once on first call. The number is what gets stored and passed to apply; "No Skin" carries
// kNoSkin.
const std::array<SkinChoice, 8>& skinChoices() {
    static const std::array<SkinChoice, 8> choices{{{"1: Dark gray ", 1},
                                                    {"2: Dark brown", 2},
                                                    {"3: Deep blue", 3},
                                                    {"4: Light gray", 4},
                                                    {"5: Gray white", 5},
                                                    {"6: Gray blue", 6},
                                                    {"8: Neutral", 7},
                                                    {"No Skin", kNoSkin}}};
    return choices;
}

QPalette skinPalette(int number) {
    // The clamp keeps the index inside kSkins: 0 or less gives skin 1, 8 or more gives skin 7; for
    // example, kNoSkin 8 reads kSkins[6].
    const SkinColours& s = kSkins[std::clamp(number, 1, 7) - 1];
    // The two-colour constructor derives roles such as Light, Mid and Dark from the button colour;
    // the calls below then override the roles they name, for all colour groups.
    QPalette p(QColor(s.button), QColor(s.window)); // light, dark and mid shades from the button
    p.setColor(QPalette::Window, QColor(s.window));
    p.setColor(QPalette::WindowText, QColor(s.windowText));
    p.setColor(QPalette::Base, QColor(s.base));
    p.setColor(QPalette::AlternateBase, QColor(s.alternateBase));
    p.setColor(QPalette::Text, QColor(s.text));
    p.setColor(QPalette::Button, QColor(s.button));
    p.setColor(QPalette::ButtonText, QColor(s.buttonText));
    p.setColor(QPalette::BrightText, QColor(Qt::red));
    p.setColor(QPalette::Highlight, QColor(s.highlight));
    p.setColor(QPalette::HighlightedText, QColor(s.highlightedText));
    p.setColor(QPalette::ToolTipBase, QColor(s.base));
    p.setColor(QPalette::ToolTipText, QColor(s.text));
    p.setColor(QPalette::Link, QColor(s.link));
    p.setColor(QPalette::LinkVisited, QColor(s.link));
    // Placeholder text is the text colour at alpha 128, about half transparent.
    QColor placeholder(s.text);
    placeholder.setAlpha(128);
    p.setColor(QPalette::PlaceholderText, placeholder);
    // Only the Disabled group is changed here: three text roles and Highlight take disabledText,
    // on top of the colours set for all groups above.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(s.disabledText));
    p.setColor(QPalette::Disabled, QPalette::Highlight, QColor(s.disabledText));
    return p;
}

// The static locals are initialised by the first constructor only. Later instances copy those same
// values, even if a skin has been applied in the meantime.
Skins::Skins(QObject* parent) : QObject(parent) {
    // The look the program started with, taken once: a later Skins (a test's second program)
    // must not take a skin for it.
    static const QString style = QApplication::style()->name();
    static const QPalette palette = QApplication::palette();
    m_startStyle = style;
    m_startPalette = palette;
}

void Skins::addItems(QMenu& menu) {
    // The action group is a child of the menu and is deleted with it.
    m_items = new QActionGroup(&menu);
    m_items->setExclusive(true);
    for (const SkinChoice& c : skinChoices()) {
        QAction* item = menu.addAction(QString::fromLatin1(c.caption));
        item->setCheckable(true);
        item->setData(c.number);
        // Checks the current skin's item, so a menu built after apply shows the right one.
        item->setChecked(c.number == m_current);
        m_items->addAction(item);
        connect(item, &QAction::triggered, this, [this, number = c.number] {
            apply(number);
            emit chosen(number);
        });
    }
}

void Skins::apply(int number) {
    // Any number outside 1..8 becomes kNoSkin, so m_current and the menu checks always hold 1..8.
    if (number < 1 || number > kNoSkin) number = kNoSkin;
    m_current = number;
    if (number == kNoSkin) {
        // Recreates the starting style by name. If create returns null for that name, Fusion is
        // used instead.
        QStyle* start = QStyleFactory::create(m_startStyle);
        QApplication::setStyle(start ? start : QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(m_startPalette);
    } else {
        // QApplication takes ownership of the style it is given and deletes the one it replaces.
        QApplication::setStyle(new SkinStyle);
        QApplication::setPalette(skinPalette(number));
    }
    // Widgets with a style sheet keep the palette they were polished with: polish them again.
    for (QWidget* w : QApplication::allWidgets()) {
        const QString sheet = w->styleSheet();
        if (sheet.isEmpty()) continue;
        w->setStyleSheet({});
        w->setStyleSheet(sheet);
    }
    // Syncs the menu checks with number, which has already been mapped into 1..8.
    if (m_items)
        for (QAction* item : m_items->actions()) item->setChecked(item->data().toInt() == number);
}

} // namespace tarvik
