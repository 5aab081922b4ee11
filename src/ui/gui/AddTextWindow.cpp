/*
 * Edits a text annotation that an AnnotationTarget holds. The buttons and the checkbox go through
 * redraw, which builds a new annotation from the memo and the options and hands it to the target;
 * the target's change notice runs follow, which takes text changed elsewhere into the memo and
 * mirrors the shown and transparent flags. m_lines keeps the last text seen, so a change of place
 * or option does not overwrite what is being typed. Right clicks come in through placeAt and
 * placeFromBigScreen, which move the annotation and bring the window up.
 */
#include "ui/gui/AddTextWindow.h"

#include "analysis/WaveformParameters.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace tarvik {

AddTextWindow::AddTextWindow(AnnotationTarget& target, WaveformParameters* parameters, QWidget* parent)
    : QDialog(parent), m_target(target), m_parameters(parameters) {
    setWindowTitle(QStringLiteral("Add Text"));
    auto* layout = new QVBoxLayout(this);
    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("memo"));
    layout->addWidget(m_memo);
    auto* buttons = new QHBoxLayout;
    auto* add = new QPushButton(QStringLiteral("Add Text on Screen"), this);
    m_remove = new QPushButton(QStringLiteral("Remove"), this);
    buttons->addWidget(add);
    buttons->addWidget(m_remove);
    if (m_parameters) {
        auto* get = new QPushButton(QStringLiteral("Get Waveform Parameters"), this);
        buttons->addWidget(get);
        // The button works only while the measurements are active, and follows activeChanged from
        // then on.
        get->setEnabled(m_parameters->active());
        connect(get, &QPushButton::clicked, this, [this] {
            m_memo->setPlainText(m_parameters->parameterText().join(QLatin1Char('\n')));
            // The measurement lines replace the memo's text and go onto the screen at once.
            show(true);
        });
        connect(m_parameters, &WaveformParameters::activeChanged, get, &QPushButton::setEnabled);
    }
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    m_transparent = new QCheckBox(QStringLiteral("Transparent text"), this);
    layout->addWidget(m_transparent);
    m_hint = new QLabel(QStringLiteral("Right click the screen to change the text position"), this);
    m_hint->hide();
    layout->addWidget(m_hint);
    m_remove->setEnabled(false);

    // The hidden "Edit" menu: its keys work on the memo.
    auto addEditAction = [this](const QString& caption, const QKeySequence& keys, auto&& action) {
        auto* a = new QAction(caption, this);
        a->setShortcut(keys);
        // The actions are added to the dialog with shortcuts only; no menu shows them.
        connect(a, &QAction::triggered, this, action);
        addAction(a);
        return a;
    };
    addEditAction(QStringLiteral("Copy"), QKeySequence::Copy, [this] { m_memo->copy(); });
    addEditAction(QStringLiteral("Paste"), QKeySequence::Paste, [this] {
        const QMimeData* data = QApplication::clipboard()->mimeData();
        if (data && data->hasText()) m_memo->paste(); // only text is taken
    });
    addEditAction(QStringLiteral("Select All"), QKeySequence::SelectAll, [this] { m_memo->selectAll(); });

    connect(add, &QPushButton::clicked, this, [this] { show(true); });
    connect(m_remove, &QPushButton::clicked, this, [this] { show(false); });
    connect(close, &QPushButton::clicked, this, &QDialog::hide);
    connect(m_transparent, &QCheckBox::toggled, this, [this] { redraw(); });
    // Starts from the annotation's text as it is now, which follow compares against.
    m_lines = m_target.annotation().lines;
    m_target.watchAnnotation(this, [this] { follow(); });
}

void AddTextWindow::follow() {
    const TextAnnotation& a = m_target.annotation();
    // Text from elsewhere (a data file) is the text this window edits; a new place or option
    // leaves the memo as it is, with what is typed there and not yet on the screen.
    if (a.lines != m_lines) {
        m_lines = a.lines;
        const QString text = a.lines.join(QLatin1Char('\n'));
        // The memo is rewritten only when its text differs, so the echo of this window's own text
        // leaves cursor and undo alone.
        if (m_memo->toPlainText() != text) m_memo->setPlainText(text);
    }
    // Without the blocker, setChecked would fire toggled, run redraw and send the annotation back
    // to the target.
    const QSignalBlocker block(m_transparent);
    m_transparent->setChecked(a.transparent);
    m_remove->setEnabled(a.shown);
    m_hint->setVisible(a.shown);
}

void AddTextWindow::placeAt(QPoint position) {
    TextAnnotation a = m_target.annotation();
    a.x = position.x();
    a.y = position.y();
    // A shown text moves at once while this window is open; otherwise at the next redraw.
    m_target.setAnnotation(a, a.shown && isVisible());
    showWindow();
}

void AddTextWindow::placeFromBigScreen(QPoint position) {
    if (m_target.annotation().shown && !isVisible()) {
        showWindow();
        return;
    }
    placeAt(position);
}

void AddTextWindow::showWindow() {
    QDialog::show();
    raise();
    activateWindow();
    m_memo->setFocus(); // ready for typing
}

void AddTextWindow::show(bool shown) {
    // "Remove" and the hint follow the requested state at once, before the target reports back.
    m_remove->setEnabled(shown);
    m_hint->setVisible(shown);
    redraw(shown);
}

void AddTextWindow::redraw(std::optional<bool> shown) {
    TextAnnotation a = m_target.annotation();
    if (shown) a.shown = *shown;
    // An empty memo splits into one empty line.
    a.lines = m_memo->toPlainText().split(QLatin1Char('\n'));
    a.transparent = m_transparent->isChecked();
    // Wide columns only with measurements and both channels checked; the recorder's window, which
    // has none, is always narrow.
    a.wideColumns = m_parameters && m_parameters->channelChecked(0) && m_parameters->channelChecked(1);
    m_target.setAnnotation(a);
}

} // namespace tarvik
