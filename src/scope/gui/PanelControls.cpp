/*
 * Builds the controls both panels share: latching buttons, the bold Run and Single row, a
 * channel's range, coupling and On buttons in one grid, and the inverted vertical slider. Each
 * button group's ids carry the value a button stands for, so a caller reads a click's id as a
 * range index or a Coupling, and sets the state back through check.
 */
#include "scope/gui/PanelControls.h"

#include "scope/FrontEnd.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

namespace tarvik::panel {

QPushButton* toggle(const QString& caption, QWidget* parent, int minWidth) {
    auto* b = new QPushButton(caption, parent);
    b->setCheckable(true);
    b->setMinimumWidth(minWidth);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

void check(QButtonGroup* group, int id) {
    // An id with no button leaves the group as it is.
    if (QAbstractButton* b = group->button(id)) {
        // Blocking the group keeps its signals from firing, so showing the controller's state does
        // not call the controller again.
        const QSignalBlocker block(group);
        b->setChecked(true);
    }
}

QSlider* verticalSlider(int minimum, int maximum, QWidget* parent) {
    auto* s = new QSlider(Qt::Vertical, parent);
    s->setRange(minimum, maximum);
    s->setInvertedAppearance(true); // the smallest value at the top
    // The wheel and the keys are inverted as well, so they move the handle in the direction the
    // inverted image shows.
    s->setInvertedControls(true);
    s->setMinimumHeight(110);
    return s;
}

RunSingle runSingle(QWidget* box) {
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    RunSingle r{row, toggle(QStringLiteral("Run"), box, 90), toggle(QStringLiteral("Single"), box, 90)};
    for (QPushButton* b : {r.run, r.single}) {
        QFont f = b->font();
        f.setBold(true);
        b->setFont(f);
        b->setMinimumHeight(30);
        row->addWidget(b);
    }
    return r;
}

ChannelButtons channelButtons(QGroupBox* box, QGridLayout* grid) {
    ChannelButtons c{new QButtonGroup(box), new QButtonGroup(box), nullptr};
    for (int i = 0; i < kRanges; ++i) {
        auto* b = toggle(QString::fromLatin1(rangeTable()[i].caption), box);
        c.ranges->addButton(b, i);
        // Range i goes to row i / 3, column i % 3: range 4 lands in row 1, column 1.
        grid->addWidget(b, i / 3, i % 3);
    }
    const std::pair<const char*, Coupling> couplings[] = {
        {"AC", Coupling::AC}, {"DC", Coupling::DC}, {"GND", Coupling::GND}};
    for (auto [caption, coupling] : couplings) {
        auto* b = toggle(QString::fromLatin1(caption), box);
        c.coupling->addButton(b, static_cast<int>(coupling));
        // GND keeps its button in the group, hidden, so check can still press it for a GND state;
        // AC and DC take the grid column equal to their Coupling value.
        if (coupling == Coupling::GND)
            b->setVisible(false);
        else
            grid->addWidget(b, 2, static_cast<int>(coupling));
    }
    c.on = toggle(QStringLiteral("On"), box);
    grid->addWidget(c.on, 2, 2);
    return c;
}

} // namespace tarvik::panel
