/*
 * Builds the print preview window and prints on the QPrinter it owns. printPreview takes the
 * screen image from the source, computes a model page with previewLayout, draws it into m_preview
 * and shows the window modally; the caption box drives a small label placed on that model.
 * printPage computes a full-size layout with paperLayout for the same printer page and paints the
 * image, the caption and the parameter list directly on the printer. When a job fails, the printer
 * is replaced by a fresh one with the same output, printer name and page layout, so that later
 * prints and setups still work.
 */
#include "files/gui/PrintPreview.h"

#include "base/Prompts.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolBar>
#include <QVBoxLayout>

namespace tarvik {

namespace {

const QString kNoPrinter =
    QStringLiteral("No printer is installed. Choose \"Print to File (PDF)\" in \"Print Setup...\".");
const QString kNoPrintableArea =
    QStringLiteral("The page has no printable area. Choose another paper in \"Print Setup...\".");

QFont arial(int points) {
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(points);
    return font;
}

// High resolution makes the printer's width and height, and so every layout computed from them,
// count in the printer's device pixels.
std::unique_ptr<QPrinter> newPrinter() {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(QStringLiteral("Tarvik")); // the job's name, and the proposed PDF file name
    return printer;
}

// Texts placed by the top-left corner of their cell; drawText takes a baseline.
void drawTexts(QPainter& painter, const std::vector<PlacedText>& texts) {
    // The ascent comes from the painter's current font, so setFont must come before this call.
    const int ascent = painter.fontMetrics().ascent();
    for (const PlacedText& t : texts) painter.drawText(t.x, t.y + ascent, t.text);
}

QRect toRect(const ImageRect& r) {
    return {r.l, r.t, r.width(), r.height()};
}

} // namespace

// The printer exists from construction on, so "Print Setup..." works before any preview has been
// opened.
PrintPreview::PrintPreview(PrintKind kind, Prompts& prompts, QWidget* parent)
    : QDialog(parent), m_kind(kind), m_prompts(prompts), m_printer(newPrinter()) {
    setWindowTitle(QStringLiteral("Print Preview"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // "Print" leaves the window open; only "Close" ends the modal dialog, by rejecting it.
    QAction* print = bar->addAction(QStringLiteral("Print"), this, [this] { printPage(); });
    bar->widgetForAction(print)->setObjectName(QStringLiteral("printButton"));
    QAction* close = bar->addAction(QStringLiteral("Close"), this, &QDialog::reject);
    bar->widgetForAction(close)->setObjectName(QStringLiteral("closeButton"));
    bar->addSeparator();
    auto* captionCaption = new QLabel(QStringLiteral("Caption:"), bar);
    captionCaption->setContentsMargins(4, 0, 4, 0);
    bar->addWidget(captionCaption);
    m_captionBox = new QLineEdit(bar);
    m_captionBox->setObjectName(QStringLiteral("captionBox"));
    m_captionBox->setMinimumWidth(320);
    bar->addWidget(m_captionBox);
    layout->addWidget(bar);

    auto* area = new QScrollArea(this);
    m_page = new QLabel;
    m_page->setObjectName(QStringLiteral("previewPage"));
    m_page->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The caption label is a child of the page label, so it scrolls with the model page;
    // printPreview moves it to the layout's caption point. It uses a 5-point font to match the
    // model's scale.
    m_captionLabel = new QLabel(m_page);
    m_captionLabel->setObjectName(QStringLiteral("captionLabel"));
    QFont small = m_captionLabel->font();
    small.setPointSize(5);
    m_captionLabel->setFont(small);
    area->setWidget(m_page);
    layout->addWidget(area, 1);
    resize(660, 680); // an A4 page in portrait shows whole

    // Every change of the box, key by key, shows on the model page at once.
    connect(m_captionBox, &QLineEdit::textChanged, m_captionLabel, [this](const QString& text) {
        // adjustSize lets the label grow with the text; without it, longer text would be cut at
        // the label's earlier size.
        m_captionLabel->setText(text);
        m_captionLabel->adjustSize();
    });
}

PrintPreview::~PrintPreview() = default;

void PrintPreview::addMenuItems(QMenu& menu, QAction* before, const QString& printCaption,
                                const QString& setupCaption) {
    // Both actions are parented to the menu, and this dialog is the connections' context, so the
    // connections end when either object is destroyed.
    auto* print = new QAction(printCaption, &menu);
    connect(print, &QAction::triggered, this, &PrintPreview::printPreview);
    auto* setup = new QAction(setupCaption, &menu);
    connect(setup, &QAction::triggered, this, &PrintPreview::printSetup);
    menu.insertActions(before, {print, setup});
}

bool PrintPreview::landscape() const {
    // Read from the printer at every call, so an orientation chosen in "Print Setup..." takes
    // effect at the next preview or print.
    return m_printer->pageLayout().orientation() == QPageLayout::Landscape;
}

QSize PrintPreview::printerPage() const {
    // The printable area in device pixels: the painter's coordinate space.
    return {m_printer->width(), m_printer->height()};
}

QStringList PrintPreview::parameterLines(bool landscape) const {
    // The list is empty when this kind and orientation carry no parameter list, or when no
    // callback is set.
    if (!listsParameters(m_kind, landscape) || !m_parameterText) return {};
    return m_parameterText();
}

// The layout is stored before drawPreview, which dereferences it. The caption label is moved only
// after the box text is set, so the label already holds the new caption when the window opens.
void PrintPreview::printPreview() {
    const QImage source = m_source ? m_source() : QImage();
    if (source.isNull()) return; // no picture yet
    const bool land = landscape();
    m_layout = previewLayout(m_kind, land, printerPage(), source.size(), parameterLines(land));
    if (!m_layout) {
        m_prompts.warning(kNoPrintableArea);
        return;
    }
    drawPreview(source);
    // Each time the preview opens, the box is reset to the default caption for the current time,
    // so an edit made in an earlier preview does not carry over.
    m_captionBox->setText(defaultCaption(now()));
    m_captionLabel->move(m_layout->caption);
    m_prompts.showModal(*this);
}

void PrintPreview::drawPreview(const QImage& source) {
    const PageLayout& page = *m_layout;
    // The canvas size comes from the layout; the button colour around the white page sets the page
    // apart from its surroundings.
    m_preview = QImage(page.canvas, QImage::Format_RGB32);
    m_preview.fill(palette().color(QPalette::Button));
    QPainter painter(&m_preview);
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::white);
    painter.drawRect(page.page.adjusted(0, 0, -1, -1)); // the outline on the page's own pixels
    // Shrunk smoothly, so that one-pixel traces stay visible on the small page.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(toRect(page.image), source);
    painter.setFont(arial(6));
    // The parameter list is drawn at 6 points here and at 11 points on paper.
    drawTexts(painter, page.list);
    painter.end();
    m_page->setPixmap(QPixmap::fromImage(m_preview));
    m_page->setFixedSize(m_preview.size());
}

// The layout is computed again from the printer's page instead of reusing m_layout, so the paper
// gets full-size coordinates.
bool PrintPreview::printPage() {
    const QImage source = m_source ? m_source() : QImage();
    if (source.isNull()) return false;
    const bool land = landscape();
    const std::optional<PageLayout> page =
        paperLayout(m_kind, land, printerPage(), source.size(), parameterLines(land));
    if (!page) {
        m_prompts.warning(kNoPrintableArea);
        return false;
    }
    const QImage bitmap = source.convertToFormat(QImage::Format_RGB888);
    QPainter painter;
    // When a job cannot begin, the user sees the message first, and then the printer is renewed
    // for the next attempt.
    if (!painter.begin(m_printer.get())) {
        m_prompts.warning(failureText());
        renewPrinter();
        return false;
    }
    painter.drawImage(toRect(page->image), bitmap);
    painter.setPen(Qt::black);
    painter.setFont(arial(11));
    // The caption is taken from the box as it stands, so an edit made after the preview opened is
    // printed.
    drawTexts(painter, {{m_captionBox->text(), page->caption.x(), page->caption.y()}});
    drawTexts(painter, page->list);
    // end() can also fail once the page has been drawn; that case is handled like a failed begin.
    if (!painter.end()) {
        m_prompts.warning(failureText());
        renewPrinter();
        return false;
    }
    return true;
}

QString PrintPreview::failureText() const {
    // Names the PDF file when printing to a file, and the printer otherwise; when that name is
    // empty, the message says that no printer is installed.
    const bool toFile = m_printer->outputFormat() == QPrinter::PdfFormat;
    const QString target = toFile ? m_printer->outputFileName() : m_printer->printerName();
    if (target.isEmpty()) return kNoPrinter;
    return QStringLiteral("Printing to ") + target + QStringLiteral(" failed.");
}

void PrintPreview::renewPrinter() {
    // A printer whose job failed to begin stays active and refuses every later job and every
    // change of its output file, so it is replaced by a fresh one with the same choices.
    std::unique_ptr<QPrinter> fresh = newPrinter();
    // A PDF output keeps its file name when it has one; otherwise the printer name is kept when
    // there is one. The page layout is always copied, so paper and orientation survive.
    if (m_printer->outputFormat() == QPrinter::PdfFormat) {
        fresh->setOutputFormat(QPrinter::PdfFormat);
        if (!m_printer->outputFileName().isEmpty()) fresh->setOutputFileName(m_printer->outputFileName());
    } else if (!m_printer->printerName().isEmpty()) {
        fresh->setPrinterName(m_printer->printerName());
    }
    fresh->setPageLayout(m_printer->pageLayout());
    m_printer = std::move(fresh);
}

void PrintPreview::printSetup() {
    m_prompts.printSetup(*m_printer);
}

std::unique_ptr<QPrintDialog> makePrintSetupDialog(QPrinter& printer, QWidget* parent) {
    auto dialog = std::make_unique<QPrintDialog>(&printer, parent);
    dialog->setWindowTitle(QStringLiteral("Print Setup"));
    dialog->setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    // Only the first button box found among the dialog's children is used; when it has no Ok
    // button, the text stays as it was.
    if (auto* buttons = dialog->findChild<QDialogButtonBox*>())
        if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok)) ok->setText(QStringLiteral("OK"));
    return dialog;
}

} // namespace tarvik
