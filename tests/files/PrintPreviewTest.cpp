// The "Print Preview" window and its printer, worked through the two menu items and the tool
// bar: the model page, the caption box, printing to PDF (checked with pdftoppm and pdftotext),
// the printer setup dialog, and the messages when nothing can be printed.

#include "files/gui/PrintPreview.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace tarvik;

namespace {

// The prompts record a warning as "warning: " followed by its text. This is the text expected when
// no printer exists.
const QString kNoPrinter =
    QStringLiteral("warning: No printer is installed. Choose \"Print to File (PDF)\" in \"Print Setup...\".");
// A fixed clock, so the default caption is known in advance.
const QDateTime kWhen(QDate(2024, 3, 5), QTime(14, 7, 9));
// Opaque pure red as a 32-bit ARGB value, the colour of the whole source picture.
constexpr QRgb kRed = 0xFFFF0000;

// A preview window with a solid red source, reached through its two menu items.
struct PreviewRig {
    explicit PreviewRig(PrintKind kind) : preview(kind, prompts) {
        source.fill(kRed);
        // Both lambdas read the rig's members at call time, so changing source or parameters later
        // affects the next Print... without building a new rig.
        preview.setSource([this] { return source; });
        preview.setParameterText([this] {
            ++parameterPasses;
            return parameters;
        });
        // The preview's clock is replaced, so its caption comes from kWhen.
        preview.now = [] { return kWhen; };
        preview.addMenuItems(menu, nullptr, QStringLiteral("Print..."), QStringLiteral("Print Setup..."));
    }
    // Finds a menu item by its text and triggers it. A missing item is reported as a non-fatal
    // failure.
    void trigger(const QString& caption) {
        for (QAction* a : menu.actions())
            if (a->text() == caption) return a->trigger();
        ADD_FAILURE() << "no menu item " << caption.toStdString();
    }
    // "Print Setup...", choosing a PDF file on A4 in the given orientation.
    void choosePdf(const QString& path, QPageLayout::Orientation orientation = QPageLayout::Portrait) {
        // The scripted answer sets up the printer as the dialog would and returns true, meaning
        // the dialog was accepted.
        prompts.answerPrintSetup([path, orientation](QPrinter& p) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(path);
            p.setPageSize(QPageSize(QPageSize::A4));
            p.setPageOrientation(orientation);
            EXPECT_EQ(p.outputFileName(), path); // the printer took the choice
            return true;
        });
        trigger(QStringLiteral("Print Setup..."));
    }
    void clickPrint() {
        // Found by object name, so the test works through the real tool bar button. The ASSERT
        // returns only from this helper.
        auto* button = preview.findChild<QAbstractButton*>(QStringLiteral("printButton"));
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // The printer's size in device pixels, the same size the preview uses to compute its layout.
    QSize printerPage() { return {preview.printer().width(), preview.printer().height()}; }

    // Declared before preview, so it is constructed first and can be handed to the preview's
    // constructor.
    test::ScriptedPrompts prompts;
    PrintPreview preview;
    QMenu menu;
    QImage source{672, 299, QImage::Format_RGB32};
    QStringList parameters;
    int parameterPasses = 0;
};

// Runs an external tool, waiting up to 30 seconds. Failure to finish or a nonzero exit is reported
// with its standard error, and the standard output is returned as UTF-8 in any case.
QString run(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.start(program, arguments);
    EXPECT_TRUE(p.waitForFinished(30000)) << program.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << ": " << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

QImage renderPdf(const QString& pdf, const QString& prefix) {
    // -singlefile renders only the first page and writes it to prefix.png at 100 dots per inch.
    // That file is then loaded.
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-png"),
                                     QStringLiteral("-singlefile"), pdf, prefix});
    return QImage(prefix + QStringLiteral(".png"));
}

QString pdfText(const QString& pdf) {
    // With "-" as output, pdftotext writes the text to standard output. -layout keeps the words in
    // their positions on the page.
    return run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
}

// The bounding box of the red pixels, right and bottom inclusive.
QRect redBox(const QImage& image) {
    // Starts as a null rectangle and grows by each red pixel. With no red pixel it stays null. The
    // thresholds let nearly red rendered pixels count.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            if (qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60) box |= QRect(x, y, 1, 1);
        }
    return box;
}

bool darkPixelIn(const QImage& image, const QRect& area) {
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.valid(x, y) && qGray(image.pixel(x, y)) < 128) return true;
    return false;
}

} // namespace

TEST(PrintPreview, ModelPageSitsWhereTheLayoutSaysAndTheCaptionFollowsEveryKey) {
    struct Case {
        PrintKind kind;
        QPageLayout::Orientation orientation;
    };
    for (const Case c : {Case{PrintKind::Oscilloscope, QPageLayout::Portrait},
                         Case{PrintKind::Oscilloscope, QPageLayout::Landscape},
                         Case{PrintKind::Recorder, QPageLayout::Landscape}}) {
        // Tags the failures of each pass with a number built from the kind and the orientation, so
        // the failing case shows.
        SCOPED_TRACE(int(c.kind) * 10 + int(c.orientation));
        test::TempDir dir;
        PreviewRig rig(c.kind);
        rig.parameters = {QStringLiteral(" \tCH1\tCH2"), QStringLiteral("Max:\t1.00 V\t2.00 V")};
        rig.choosePdf(dir.file(QStringLiteral("p.pdf")), c.orientation);
        rig.trigger(QStringLiteral("Print..."));
        // Print... opens the preview through the prompts as a modal window, which is the last call
        // they recorded.
        ASSERT_EQ(rig.prompts.calls.last(), QStringLiteral("showModal: Print Preview"));
        EXPECT_TRUE(rig.preview.isVisible());

        const bool landscape = c.orientation == QPageLayout::Landscape;
        const bool listed = c.kind == PrintKind::Oscilloscope && !landscape;
        EXPECT_EQ(rig.parameterPasses, listed ? 1 : 0); // a measurement pass only for the list
        // The expected layout is computed again from the printer page the preview used, so the
        // checks follow whatever page size the printer reports.
        const auto layout =
            previewLayout(c.kind, landscape, rig.printerPage(), rig.source.size(), rig.parameters);
        ASSERT_TRUE(layout);
        const QImage& image = rig.preview.previewImage();
        const QRect page = layout->page;
        const ImageRect r = layout->image;
        // The page outline on its first and last pixels, white inside, button face outside.
        EXPECT_EQ(image.pixel(page.left(), page.top()), qRgb(0, 0, 0));
        EXPECT_EQ(image.pixel(page.right(), page.bottom()), qRgb(0, 0, 0));
        EXPECT_EQ(image.pixel(page.left() + 2, page.top() + 2), qRgb(255, 255, 255));
        EXPECT_EQ(image.pixel(page.right() + 1, page.center().y()),
                  rig.preview.palette().color(QPalette::Button).rgb());
        // The source fills the image rectangle exactly.
        const int x = (r.l + r.r) / 2, y = (r.t + r.b) / 2;
        // A landscape image can start left of the page, so its left edge is clamped to 0 before
        // reading a pixel.
        for (QPoint inside : {QPoint(std::max(r.l, 0), r.t), QPoint(r.r - 1, r.b - 1), QPoint(x, y)})
            EXPECT_EQ(image.pixel(inside), kRed) << inside.x() << "," << inside.y();
        // The rectangle's right and bottom are exclusive, so r.b is the first row below the image.
        EXPECT_NE(image.pixel(x, r.t - 1), kRed);
        EXPECT_NE(image.pixel(x, r.b), kRed);
        // Only checked when a column exists left of the image.
        if (r.l > 0) EXPECT_NE(image.pixel(r.l - 1, y), kRed);
        // The parameter list only on the oscilloscope's portrait page.
        EXPECT_EQ(layout->list.empty(), !listed);
        // Blank fields are skipped. Each other field must leave a dark pixel in the 30 by 11 area
        // at its position.
        for (const PlacedText& t : layout->list)
            if (!t.text.trimmed().isEmpty())
                EXPECT_TRUE(darkPixelIn(image, QRect(t.x, t.y, 30, 11))) << t.text.toStdString();

        // The caption label on the page, preset to the date and the time, following every key.
        QLineEdit* box = rig.preview.captionBox();
        QLabel* label = rig.preview.captionLabel();
        EXPECT_EQ(label->pos(), layout->caption);
        EXPECT_EQ(box->text(), defaultCaption(kWhen));
        EXPECT_EQ(label->text(), box->text());
        box->clear();
        // Keys are typed one at a time and the label is checked after each, so it must follow
        // every keystroke, not just the final text.
        for (const char* key : {"P", "3", "!"}) {
            QTest::keyClicks(box, QString::fromLatin1(key));
            EXPECT_EQ(label->text(), box->text());
        }
        QTest::keyClick(box, Qt::Key_Backspace);
        // Backspace removes the "!" and the label follows that too.
        EXPECT_EQ(label->text(), QStringLiteral("P3"));
        QTest::mouseClick(rig.preview.findChild<QAbstractButton*>(QStringLiteral("closeButton")),
                          Qt::LeftButton);
        EXPECT_FALSE(rig.preview.isVisible());
    }
}

TEST(PrintPreview, PrintsTheImageTheCaptionAndTheListToPdf) {
    for (const QPageLayout::Orientation orientation : {QPageLayout::Landscape, QPageLayout::Portrait}) {
        const bool landscape = orientation == QPageLayout::Landscape;
        SCOPED_TRACE(landscape ? "landscape" : "portrait");
        test::TempDir dir;
        const QString pdf = dir.file(QStringLiteral("page.pdf"));
        PreviewRig rig(PrintKind::Oscilloscope);
        rig.parameters = {QStringLiteral(" \tCH1\tCH2"), QStringLiteral("Max:\t1.25 V\t-0.50 V")};
        rig.choosePdf(pdf, orientation);
        // Accepting the setup only configures the printer. Nothing is printed until the print
        // button is clicked.
        EXPECT_FALSE(QFile::exists(pdf)); // accepting the setup prints nothing
        rig.trigger(QStringLiteral("Print..."));
        rig.preview.captionBox()->clear();
        QTest::keyClicks(rig.preview.captionBox(), QStringLiteral("Bench 7 ripple"));
        rig.clickPrint();
        ASSERT_TRUE(QFile::exists(pdf));
        // Printing leaves the preview open.
        EXPECT_TRUE(rig.preview.isVisible()); // the window stays open

        // The red box where the layout puts it: printer pixels of the printable area, moved by
        // the area's offset on the sheet and scaled to 100 dpi.
        QPrinter& printer = rig.preview.printer();
        const auto layout =
            paperLayout(PrintKind::Oscilloscope, landscape, rig.printerPage(), rig.source.size());
        ASSERT_TRUE(layout);
        const QPoint offset = printer.pageLayout().paintRectPixels(printer.resolution()).topLeft();
        const double scale = 100.0 / printer.resolution();
        const QRect box = redBox(renderPdf(pdf, dir.file(QStringLiteral("page"))));
        // right() and bottom() are inclusive, hence the + 1. A tolerance of one pixel covers
        // rounding at 100 dpi.
        EXPECT_NEAR(box.left(), (layout->image.l + offset.x()) * scale, 1.0);
        EXPECT_NEAR(box.right() + 1, (layout->image.r + offset.x()) * scale, 1.0);
        EXPECT_NEAR(box.top(), (layout->image.t + offset.y()) * scale, 1.0);
        EXPECT_NEAR(box.bottom() + 1, (layout->image.b + offset.y()) * scale, 1.0);

        const QString text = pdfText(pdf);
        EXPECT_TRUE(text.contains(QStringLiteral("Bench 7 ripple"))) << text.toStdString();
        // The list, with its "Max:" and "-0.50 V", is printed only on the portrait page.
        EXPECT_EQ(text.contains(QStringLiteral("Max:")), !landscape) << text.toStdString();
        EXPECT_EQ(text.contains(QStringLiteral("-0.50 V")), !landscape);
    }
}

TEST(PrintPreview, AFailedJobSaysWhyKeepsTheWindowAndTheNextChoicePrints) {
    struct Case {
        const char* what;
        QString badPdf; // empty: the printer as the program starts, on a machine without printers
        QString message;
    };
    const QString missing = QStringLiteral("/nonexistent-folder/page.pdf");
    const Case cases[] = {
        {"no printer", {}, kNoPrinter},
        {"refused", missing, QStringLiteral("warning: Printing to ") + missing + QStringLiteral(" failed.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The no-printer case can only happen on a machine with no installed printers, so it is
        // skipped elsewhere.
        if (c.badPdf.isEmpty() && !QPrinterInfo::availablePrinterNames().isEmpty()) continue;
        test::TempDir dir;
        PreviewRig rig(PrintKind::Recorder);
        if (!c.badPdf.isEmpty()) rig.choosePdf(c.badPdf);
        // Without a printer the preview still shows the default page.
        rig.trigger(QStringLiteral("Print..."));
        ASSERT_TRUE(rig.preview.isVisible());
        // The page layout exists even though the job will fail.
        ASSERT_TRUE(rig.preview.previewPageLayout());
        rig.clickPrint();
        // The failure comes as a warning through the prompts, and the window stays open.
        EXPECT_EQ(rig.prompts.calls.last(), c.message);
        EXPECT_TRUE(rig.preview.isVisible());

        // A printer whose job failed to begin would refuse the new file; it was renewed.
        const QString good = dir.file(QStringLiteral("good.pdf"));
        rig.preview.hide();
        rig.choosePdf(good);
        rig.trigger(QStringLiteral("Print..."));
        rig.clickPrint();
        EXPECT_TRUE(QFile::exists(good));
        // Only the first eight characters of the default caption are looked for in the extracted
        // text.
        EXPECT_TRUE(pdfText(good).contains(defaultCaption(kWhen).left(8)));
    }
}

TEST(PrintPreview, NothingWithoutAPictureAndAMessageForAPageWithoutRoom) {
    PreviewRig rig(PrintKind::Oscilloscope);
    rig.source = QImage();
    rig.trigger(QStringLiteral("Print..."));
    // With an empty source, Print... neither prompts nor opens the window.
    EXPECT_TRUE(rig.prompts.calls.isEmpty());
    EXPECT_FALSE(rig.preview.isVisible());

    // A strip of paper so flat that its preview page has no height.
    rig.source = QImage(672, 299, QImage::Format_RGB32);
    rig.prompts.answerPrintSetup([](QPrinter& p) {
        // Full page with a sheet 2000 mm wide and 1 mm high, so the preview page height rounds to
        // zero.
        p.setFullPage(true);
        p.setPageSize(QPageSize(QSizeF(2000, 1), QPageSize::Millimeter, QStringLiteral("strip")));
        p.setPageOrientation(QPageLayout::Portrait);
        return true;
    });
    rig.trigger(QStringLiteral("Print Setup..."));
    // The printer took the strip: it has a width, so only its height is missing.
    ASSERT_GT(rig.printerPage().width(), 0);
    rig.trigger(QStringLiteral("Print..."));
    // Instead of an empty preview, a warning asks for other paper, and the window stays closed.
    EXPECT_EQ(rig.prompts.calls.last(),
              QStringLiteral(
                  "warning: The page has no printable area. Choose another paper in \"Print Setup...\"."));
    EXPECT_FALSE(rig.preview.isVisible());
}

TEST(PrintPreview, SetupDialogOffersPdfOutputAndAcceptingPrintsNothing) {
    test::TempDir dir;
    // A printer of its own, not one from a preview, so the dialog is tested alone.
    QPrinter printer(QPrinter::HighResolution);
    const std::unique_ptr<QPrintDialog> dialog = makePrintSetupDialog(printer);
    // open() shows the dialog without blocking, so the test can fill it in and click OK itself.
    dialog->open();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Print Setup"));
    QPushButton* ok = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    EXPECT_EQ(ok->text(), QStringLiteral("OK"));

    // The printer list holds "Print to File (PDF)" with its file name box.
    QComboBox* printers = nullptr;
    // The printer list is whichever combo box offers the PDF entry. If several do, the last one
    // found is used.
    for (QComboBox* combo : dialog->findChildren<QComboBox*>())
        if (combo->findText(QStringLiteral("Print to File (PDF)")) >= 0) printers = combo;
    ASSERT_TRUE(printers);
    printers->setCurrentIndex(printers->findText(QStringLiteral("Print to File (PDF)")));
    auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
    // Choosing the PDF entry must enable the file name box, or the path cannot be typed in.
    ASSERT_TRUE(file && file->isEnabled());
    const QString pdf = dir.file(QStringLiteral("chosen.pdf"));
    file->setText(pdf);
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat);
    EXPECT_EQ(printer.outputFileName(), pdf);
    // Accepting sets the output format and file name on the printer but writes no file.
    EXPECT_FALSE(QFile::exists(pdf));
}
