#pragma once
// The "Print Preview" window of the oscilloscope or of the recorder, and the printer that window
// prints on. "Print..." prepares a small model of the page (the screen image, the caption under
// it and, on the oscilloscope's portrait page, the waveform-parameter list) and shows the window
// modally; its tool bar has "Print", "Close" and the "Caption:" box, whose every change shows on
// the model at once. "Print" prints one page with the caption as the box holds it and leaves the
// window open. "Print Setup..." chooses printer (printing to a PDF file among them), paper and
// orientation for the same printer, which is kept while the program runs.
//
// The window knows nothing of the screen it prints: the image comes through a callback, so the
// oscilloscope can hand over the big screen's image while that window is shown.

#include "files/PrintLayout.h"

#include <QDialog>
#include <QImage>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPrintDialog;
class QPrinter;

namespace tarvik {

class Prompts;

class PrintPreview : public QDialog {
    Q_OBJECT
public:
    // The screen image to print; a null image means the screen has no picture yet.
    using Source = std::function<QImage()>;
    // The waveform-parameter text after a measurement pass; empty when there is none.
    using ParameterText = std::function<QStringList()>;

    PrintPreview(PrintKind kind, Prompts& prompts, QWidget* parent = nullptr);
    ~PrintPreview() override;

    PrintKind kind() const { return m_kind; }
    void setSource(Source source) { m_source = std::move(source); }
    void setParameterText(ParameterText text) { m_parameterText = std::move(text); }
    // Where the caption's date and time come from.
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };

    // Puts the window's two commands into `menu` before `before` (at the end when null):
    // `printCaption` opens the preview, `setupCaption` the printer setup.
    void addMenuItems(QMenu& menu, QAction* before, const QString& printCaption, const QString& setupCaption);

    // "Print...": when the screen has a picture, prepare the preview and show this window
    // modally. A page without a printable area gives a message instead.
    void printPreview();
    // "Print Setup...": the printer setup dialog for this window's printer; prints nothing.
    void printSetup();
    // "Print": one page on the printer; false, after a message, when nothing was printed.
    bool printPage();

    QPrinter& printer() { return *m_printer; }
    QLineEdit* captionBox() const { return m_captionBox; }
    QLabel* captionLabel() const { return m_captionLabel; }
    const QImage& previewImage() const { return m_preview; }
    const std::optional<PageLayout>& previewPageLayout() const { return m_layout; }

private:
    bool landscape() const;
    QSize printerPage() const;
    QStringList parameterLines(bool landscape) const;
    void drawPreview(const QImage& source);
    QString failureText() const;
    void renewPrinter();

    PrintKind m_kind;
    Prompts& m_prompts;
    Source m_source;
    ParameterText m_parameterText;
    std::unique_ptr<QPrinter> m_printer;
    QLineEdit* m_captionBox = nullptr;
    QLabel* m_captionLabel = nullptr; // on the model page
    QLabel* m_page = nullptr;         // shows m_preview
    QImage m_preview;
    std::optional<PageLayout> m_layout;
};

// The printer setup dialog: every printer and "Print to File (PDF)" with its file name, and
// under "Properties" the paper and the orientation. Its accepting button reads "OK", since
// accepting prints nothing.
std::unique_ptr<QPrintDialog> makePrintSetupDialog(QPrinter& printer, QWidget* parent = nullptr);

} // namespace tarvik
