#pragma once
// Where things go on a printed page and on the print preview's model of it: the stretched
// screen image, the one-line caption under it and, on the oscilloscope's portrait page, the
// waveform-parameter list. Every value is a whole pixel of the page it is for (printer pixels
// on paper, image pixels on the preview), rounded halves to even.

#include <QDateTime>
#include <QLocale>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <optional>
#include <vector>

namespace tarvik {

// Which window prints: their previews differ in size and margins.
enum class PrintKind { Oscilloscope, Recorder };

// The image rectangle: left l, top t, right r, bottom b; the source fills l..r−1, t..b−1.
struct ImageRect {
    int l = 0;
    int t = 0;
    int r = 0;
    int b = 0;
    int width() const { return r - l; }
    int height() const { return b - t; }
    bool operator==(const ImageRect&) const = default;
};

// The image rectangle for a source of srcW × srcH on a page of P × Q.
// Landscape: a top and bottom margin of round(Q / k), the image centred and keeping its aspect
// ratio; it is not limited to the page, so a wide source runs off both sides. Portrait: a tenth
// of the page on the left, right and top, the height from the aspect ratio.
// None when the page or the source has no size.
std::optional<ImageRect> imageRect(int P, int Q, int srcW, int srcH, bool landscape, int k = 5);

// The preview's model of a printer page of W × H printer pixels: page width pw and height
// ph = round(H × pw / W), left offset lm, and the landscape top-margin divisor k.
struct PreviewPage {
    int pw = 0;
    int ph = 0;
    int lm = 0;
    int k = 5;
};
std::optional<PreviewPage> previewPage(PrintKind kind, bool landscape, int W, int H);

// True when the page carries the waveform-parameter list: the oscilloscope's portrait page.
bool listsParameters(PrintKind kind, bool landscape);

// A text placed by the top-left corner of its first line.
struct PlacedText {
    QString text;
    int x = 0;
    int y = 0;
    bool operator==(const PlacedText&) const = default;
};

// The lines of a parameter text, each split at tabs into three fields: field 1 at x0, field 2
// at x0 + column, field 3 at x0 + 2 × column, or at x0 + column when field 2 is empty. Line k
// (from 0) at y0 + (k + 1) × pitch. Empty fields are left out.
std::vector<PlacedText> parameterList(const QStringList& lines, int x0, int column, int y0, int pitch);

// Everything on one page, in that page's pixels.
struct PageLayout {
    QRect page;                   // the page: (lm, 10, pw, ph) on the preview, (0, 0, W, H) on paper
    ImageRect image;              // where the source is stretched
    QPoint caption;               // the caption's top-left corner
    std::vector<PlacedText> list; // the waveform-parameter list, where the page has one
    QSize canvas; // the preview image: 633 × 584, larger when the page needs it (paper: the page)
};

// The preview of a printer page (W × H in `printerPage`) for a source of `source`'s size:
// the page from (lm, 10), the image rectangle of the preview page shifted by (lm, 10), the
// caption at (l + lm, round(ph / 30) + b + 10), the list lines from there round(ph / 50) apart
// with columns round(pw / 5) wide. None when the page or the source has no size.
std::optional<PageLayout> previewLayout(PrintKind kind, bool landscape, QSize printerPage, QSize source,
                                        const QStringList& parameterLines = {});
// The same on paper: the image rectangle with k = 5, the caption at (l, b + round(H / 30)),
// the list lines from there round(H / 50) apart with columns round(W / 5) wide.
std::optional<PageLayout> paperLayout(PrintKind kind, bool landscape, QSize printerPage, QSize source,
                                      const QStringList& parameterLines = {});

// The caption a preview starts with: the local short date, five blanks and the long time.
QString defaultCaption(const QDateTime& now, const QLocale& locale = QLocale());

} // namespace tarvik
