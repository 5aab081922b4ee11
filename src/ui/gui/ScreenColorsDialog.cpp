/*
 * Edits a copy of the program's colour table. openColors copies the table in force into m_before
 * and m_edited. Each slot button opens the colour picker through Prompts, writes the choice into
 * m_edited and redraws the sample. OK, Cancel and the two preset buttons only record which button
 * closed the dialog. The finished handler then passes the snapshot, the edits and that button to
 * ScreenColors::dialogClosed and emits applied. Escape and the close box also end in finished,
 * with m_closedBy still Cancel, so every way of closing goes through that one handler.
 */
#include "ui/gui/ScreenColorsDialog.h"

#include "base/Prompts.h"
#include "display/ScreenColors.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// The sample's size in pixels. drawSample puts its seven lines at y 10 to 154 in steps of 24,
// which fits in the 165 rows.
constexpr int kSampleWidth = 120;
constexpr int kSampleHeight = 165;

struct SlotButton {
    const char* caption;
    ColorTable::Slot slot;
};
// One button per slot, in this order, top to bottom. Each button's id in the group is its slot
// value, which the idClicked handler casts back to a Slot.
constexpr SlotButton kSlotButtons[] = {{"Background", ColorTable::Background},
                                       {"Ch1", ColorTable::Ch1},
                                       {"Ch2", ColorTable::Ch2},
                                       {"Math 1", ColorTable::Math1},
                                       {"Math 2", ColorTable::Math2},
                                       {"Dark Grid", ColorTable::Dark_Grid},
                                       {"Bright Grid", ColorTable::Bright_Grid},
                                       {"Time Marker", ColorTable::Time_Marker}};

} // namespace

ScreenColorsDialog::ScreenColorsDialog(ScreenColors& colors, Prompts& prompts, QWidget* parent)
    : QDialog(parent), m_colors(colors), m_prompts(prompts), m_sample(kSampleWidth, kSampleHeight) {
    setWindowTitle(QStringLiteral("Color"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* slotColumn = new QVBoxLayout;
    // Exclusive, so pressing one slot button releases the one pressed before.
    m_slots = new QButtonGroup(this);
    m_slots->setExclusive(true);
    for (const SlotButton& b : kSlotButtons) {
        auto* button = new QPushButton(QString::fromLatin1(b.caption), this);
        button->setCheckable(true); // the pressed one is the slot being edited
        button->setAutoDefault(false);
        m_slots->addButton(button, b.slot);
        slotColumn->addWidget(button);
    }
    connect(m_slots, &QButtonGroup::idClicked, this,
            [this](int id) { chooseSlot(static_cast<ColorTable::Slot>(id)); });
    top->addLayout(slotColumn);
    m_sampleView = new QLabel(this);
    m_sampleView->setObjectName(QStringLiteral("colorSample"));
    m_sampleView->setFrameShape(QFrame::Box);
    m_sampleView->setAlignment(Qt::AlignCenter);
    top->addWidget(m_sampleView, 0, Qt::AlignTop);
    layout->addLayout(top);

    auto* presets = new QGroupBox(QStringLiteral("Select Default Colors:"), this);
    auto* presetRow = new QHBoxLayout(presets);
    auto* black = new QPushButton(QStringLiteral("Black Screen"), presets);
    auto* bright = new QPushButton(QStringLiteral("Bright Screen"), presets);
    for (QPushButton* b : {black, bright}) {
        b->setAutoDefault(false);
        presetRow->addWidget(b);
    }
    layout->addWidget(presets);

    auto* note = new QVBoxLayout;
    note->setSpacing(0);
    for (const char* line : {"Please note:", "Full color selection ", "is possible only if ",
                             "True Color (24 bit)", "display mode is used."})
        note->addWidget(new QLabel(QString::fromLatin1(line), this));
    layout->addLayout(note);

    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    ok->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, [this] { closeWith(ColorDialogButton::Ok); });
    connect(cancel, &QPushButton::clicked, this, [this] { closeWith(ColorDialogButton::Cancel); });
    connect(black, &QPushButton::clicked, this, [this] { closeWith(ColorDialogButton::BlackScreen); });
    connect(bright, &QPushButton::clicked, this, [this] { closeWith(ColorDialogButton::BrightScreen); });
    // Escape or the close box is "Cancel"; whatever closed it, its outcome is applied once.
    connect(this, &QDialog::finished, this, [this] {
        m_colors.dialogClosed(m_before, m_edited, m_closedBy);
        emit applied();
    });
    // Draws once at construction so the view is not empty. At this point m_edited is still a
    // default-constructed ColorTable; openColors replaces it.
    drawSample();
}

// Resets m_closedBy to Cancel on every opening, so a close that is not one of the four buttons
// counts as Cancel.
void ScreenColorsDialog::openColors() {
    m_before = m_edited = m_colors.table();
    m_closedBy = ColorDialogButton::Cancel;
    // An exclusive group will not uncheck its checked button. Exclusivity is switched off for a
    // moment so that no slot shows as pressed when the dialog reopens.
    if (QAbstractButton* pressed = m_slots->checkedButton()) {
        m_slots->setExclusive(false);
        pressed->setChecked(false);
        m_slots->setExclusive(true);
    }
    drawSample();
    // The sample is redrawn before showing so it matches the freshly copied table.
    m_prompts.showModal(*this);
}

void ScreenColorsDialog::chooseSlot(ColorTable::Slot slot) {
    m_slots->button(slot)->setChecked(true);
    // A cancelled picker changes nothing.
    if (const auto rgb = m_prompts.chooseColor(m_edited.rgb(slot) & 0xFFFFFFu)) {
        // The picked RGB is converted to the table's stored form and only m_edited changes. The
        // program's colours change only when the dialog closes.
        m_edited.stored[slot] = storedFromRgb(*rgb);
        drawSample();
    }
}

void ScreenColorsDialog::closeWith(ColorDialogButton button) {
    m_closedBy = button;
    // Only OK gives Accepted; Cancel and both presets give Rejected. Either way finished fires,
    // and dialogClosed decides the outcome from m_closedBy, not from the result code.
    done(button == ColorDialogButton::Ok ? Accepted : Rejected);
}

void ScreenColorsDialog::drawSample() {
    const ColorTable& c = m_edited;
    // The background fills the whole canvas first, and the lines are drawn over it.
    m_sample.fill(c.rgb(ColorTable::Background));
    const int left = 10, right = kSampleWidth - 10;
    // Channel, math and time-marker lines are drawn by XOR with the slot's pen, so what shows
    // depends on the background beneath them. The two grid lines are drawn plainly in their slot
    // colour.
    auto inverting = [&](ColorTable::Slot slot, int y) {
        const QPoint line[] = {{left, y}, {right, y}};
        m_sample.xorPolyline(line, c.pen(slot));
    };
    inverting(ColorTable::Ch1, 10);
    inverting(ColorTable::Ch2, 34);
    inverting(ColorTable::Math1, 58);
    inverting(ColorTable::Math2, 82);
    m_sample.line(left, 106, right, 106, c.rgb(ColorTable::Dark_Grid));
    m_sample.line(left, 130, right, 130, c.rgb(ColorTable::Bright_Grid));
    inverting(ColorTable::Time_Marker, 154);
    // The view is given a fresh pixmap after each redraw; the canvas itself is what sample()
    // returns.
    m_sampleView->setPixmap(QPixmap::fromImage(m_sample.image()));
}

} // namespace tarvik
