/*
 * Builds the Bode Plotter's small dialogs with Qt layouts and names their widgets with
 * setObjectName. ChoiceDialog and HelpDialog only report the user's answer once they are closed.
 * ColorDialog and TraceColorsDialog each edit a private PlotColors copy: setColors fills it and
 * colors() reads it back. Each colour is picked through Prompts::chooseColor in RGB and stored as
 * BGR. The Add Text window sends each edit straight to AnalyzerController. It shows the
 * controller's annotation again through follow() and the changed signal.
 */
#include "analyzer/gui/AnalyzerDialogs.h"

#include "analyzer/AnalyzerController.h"
#include "analyzer/Levels.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// Ok accepts and Cancel rejects; the box is parented to the dialog, which deletes it.
QDialogButtonBox* okCancel(QDialog* dialog) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

void showSwatch(QPushButton* button, std::uint32_t bgr) {
    // The stored BGR value is turned into RGB so the style sheet gets the colour's "#rrggbb" name.
    button->setStyleSheet(QStringLiteral("background-color: %1").arg(QColor(bgrToRgb(bgr)).name()));
}

} // namespace

// ---- lists ----

ChoiceDialog::ChoiceDialog(const QString& title, QWidget* parent) : QDialog(parent) {
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("choices"));
    layout->addWidget(m_list);
    layout->addWidget(okCancel(this));
    // A double-click selects that row and accepts, just as OK does.
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
}

void ChoiceDialog::setChoices(const QStringList& choices, int current) {
    m_list->clear();
    m_list->addItems(choices);
    m_list->setCurrentRow(current);
}

int ChoiceDialog::choice() const {
    // QListWidget reports −1 when no row is current.
    return m_list->currentRow();
}

// ---- help ----

HelpDialog::HelpDialog(const QString& title, const QString& text, QWidget* parent) : QDialog(parent) {
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(displayText(text), this));
    m_doNotShow = new QCheckBox(QStringLiteral("Do not show this again"), this);
    m_doNotShow->setObjectName(QStringLiteral("doNotShowAgain"));
    layout->addWidget(m_doNotShow);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("ok"));
    // As the default button, OK is pressed by Enter.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignRight);
}

bool HelpDialog::doNotShowAgain() const {
    return m_doNotShow->isChecked();
}

// ---- colours ----

ColorDialog::ColorDialog(Prompts& prompts, QWidget* parent) : QDialog(parent), m_prompts(prompts) {
    setWindowTitle(QStringLiteral("Color"));
    auto* layout = new QHBoxLayout(this);
    auto* column = new QVBoxLayout;
    // Each caption is paired with a pointer to a PlotColors member, so one loop makes all seven
    // buttons, each editing its own field of m_colors.
    const std::pair<const char*, std::uint32_t PlotColors::*> entries[] = {
        {"Trace", &PlotColors::trace},
        {"Background", &PlotColors::background},
        {"Volt. Markers", &PlotColors::voltMarkers},
        {"Freq. Marker", &PlotColors::freqMarker},
        {"Text", &PlotColors::text},
        {"Grid", &PlotColors::grid},
        {"Grid Border", &PlotColors::gridBorder}};
    for (const auto& [caption, member] : entries) {
        auto* button = new QPushButton(QString::fromLatin1(caption), this);
        button->setObjectName(QString::fromLatin1(caption));
        // The init-capture copies the structured binding, because before C++20 a lambda cannot
        // capture one directly.
        connect(button, &QPushButton::clicked, this, [this, member = member] { pick(m_colors.*member); });
        column->addWidget(button);
    }
    column->addStretch(1);
    layout->addLayout(column);
    auto* right = new QVBoxLayout;
    m_preview = new QLabel(this);
    m_preview->setObjectName(QStringLiteral("preview"));
    right->addWidget(m_preview);
    for (const char* note : {"Please note:", "Full color selection ", "is possible only if ",
                             "True Color (24 bit)", "display mode is used."})
        right->addWidget(new QLabel(QString::fromLatin1(note), this));
    right->addStretch(1);
    right->addWidget(okCancel(this));
    layout->addLayout(right);
}

void ColorDialog::setColors(const PlotColors& colors) {
    m_colors = colors;
    preview();
}

void ColorDialog::pick(std::uint32_t& slot) {
    // Only the low 24 bits are offered to the prompt; when the prompt returns nothing the slot and
    // the preview stay as they were.
    if (const std::optional<std::uint32_t> rgb = m_prompts.chooseColor(bgrToRgb(slot) & 0xFFFFFFu)) {
        slot = rgbToBgr(*rgb);
        preview();
    }
}

void ColorDialog::preview() {
    // A small plot with a trace, the markers and a text in the chosen colours.
    BodePlot plot(PlotGeometry{240, 160});
    plot.colors = m_colors;
    PlotAxes axes;
    axes.settings.span = 100;
    axes.traceStop = 10000;
    axes.traceSpan = 100;
    // A volt header line and three points at 100, 1000 and 10000 Hz give the preview a falling
    // trace.
    const QStringList list{headerLine(false), QStringLiteral("100.0\t1.400\t2.923"),
                           QStringLiteral("1000.0\t1.000\t-0.021"), QStringLiteral("10000\t0.200\t-13.979")};
    Annotation text;
    text.lines = {QStringLiteral("Text")};
    text.x = 150;
    text.y = 30;
    text.shown = true;
    plot.draw(axes, list, text);
    // The level markers are set after the trace is drawn, using the same axes.
    plot.setMarkerMode(MarkerMode::Level, axes);
    // The preview is rebuilt from scratch after each colour is picked.
    m_preview->setPixmap(QPixmap::fromImage(plot.image()));
}

TraceColorsDialog::TraceColorsDialog(Prompts& prompts, QWidget* parent)
    : QDialog(parent), m_prompts(prompts) {
    setWindowTitle(QStringLiteral("Colors of Multiple Traces"));
    auto* layout = new QVBoxLayout(this);
    for (int i = 0; i < kTraces; ++i) {
        auto* button = new QPushButton(QStringLiteral("Trace %1").arg(i + 1), this);
        button->setObjectName(QStringLiteral("Trace %1").arg(i + 1));
        // i is captured by value, so each button edits its own entry of traces.
        connect(button, &QPushButton::clicked, this, [this, i] {
            std::uint32_t& slot = m_colors.traces[static_cast<std::size_t>(i)];
            // A cancelled prompt leaves the slot alone. Cancelling the dialog leaves the caller's
            // colours alone, because only this copy was changed.
            if (const std::optional<std::uint32_t> rgb = m_prompts.chooseColor(bgrToRgb(slot) & 0xFFFFFFu)) {
                slot = rgbToBgr(*rgb);
                showSwatches();
            }
        });
        m_buttons[static_cast<std::size_t>(i)] = button;
        layout->addWidget(button);
    }
    layout->addWidget(okCancel(this));
}

void TraceColorsDialog::setColors(const PlotColors& colors) {
    m_colors = colors;
    showSwatches();
}

void TraceColorsDialog::showSwatches() {
    for (int i = 0; i < kTraces; ++i)
        showSwatch(m_buttons[static_cast<std::size_t>(i)], m_colors.traces[static_cast<std::size_t>(i)]);
}

// ---- "Add Text" ----

AnalyzerAddTextWindow::AnalyzerAddTextWindow(AnalyzerController& analyzer, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint), m_analyzer(analyzer) {
    setWindowTitle(QStringLiteral("Add Text"));
    auto* layout = new QVBoxLayout(this);
    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("memo"));
    layout->addWidget(m_memo);
    auto* buttons = new QHBoxLayout;
    auto* add = new QPushButton(QStringLiteral("Add Text on Screen"), this);
    add->setObjectName(QStringLiteral("addText"));
    m_remove = new QPushButton(QStringLiteral("Remove"), this);
    m_remove->setObjectName(QStringLiteral("remove"));
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("close"));
    for (QPushButton* b : {add, m_remove, close}) buttons->addWidget(b);
    layout->addLayout(buttons);
    m_transparent = new QCheckBox(QStringLiteral("Transparent text"), this);
    m_transparent->setObjectName(QStringLiteral("transparent"));
    layout->addWidget(m_transparent);
    m_hint = new QLabel(QStringLiteral("Right click the screen to change the text position"), this);
    layout->addWidget(m_hint);
    // The memo and box are filled before any connection exists, so this first fill calls nothing
    // on the controller.
    follow();

    connect(m_memo, &QPlainTextEdit::textChanged, this,
            [this] { m_analyzer.setAnnotationText(m_memo->toPlainText().split(QLatin1Char('\n'))); });
    connect(add, &QPushButton::clicked, this, [this] { m_analyzer.showAnnotation(true); });
    connect(m_remove, &QPushButton::clicked, this, [this] { m_analyzer.showAnnotation(false); });
    // The box's checked state goes straight to the controller's slot.
    connect(m_transparent, &QCheckBox::toggled, &m_analyzer, &AnalyzerController::setAnnotationTransparent);
    // Close only hides the window, so the text and its state remain for the next opening.
    connect(close, &QPushButton::clicked, this, &QDialog::hide);
    // Any controller change updates Remove and the hint, so both follow an annotation shown or
    // removed from elsewhere.
    connect(&m_analyzer, &AnalyzerController::changed, this, [this] {
        const bool shown = m_analyzer.annotation().shown;
        m_remove->setEnabled(shown);
        m_hint->setVisible(shown);
    });
    connect(&m_analyzer, &AnalyzerController::annotationLoaded, this, &AnalyzerAddTextWindow::follow);
}

void AnalyzerAddTextWindow::follow() {
    const Annotation& a = m_analyzer.annotation();
    const QString text = a.lines.join(QLatin1Char('\n'));
    // setPlainText clears the undo history and resets the cursor, so it runs only when the text
    // differs. The blocker stops the change from going back to setAnnotationText.
    if (m_memo->toPlainText() != text) {
        const QSignalBlocker block(m_memo);
        m_memo->setPlainText(text);
    }
    // Blocking toggled keeps this update from calling setAnnotationTransparent back on the
    // controller.
    const QSignalBlocker block(m_transparent);
    m_transparent->setChecked(a.transparent);
    m_remove->setEnabled(a.shown);
    m_hint->setVisible(a.shown);
}

} // namespace tarvik
