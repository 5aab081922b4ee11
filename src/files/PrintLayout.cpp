/*
 * Computes where the image, caption and parameter list go, both on the preview's model of a page
 * and on the printer's page. previewLayout and paperLayout both go through layoutPage, which takes
 * the image rectangle from imageRect and places the caption and list relative to it. The preview
 * first shrinks the printer page to a fixed model width with previewPage and shifts it to (lm,
 * 10). Paper uses the printer page itself at (0, 0) with k = 5.
 */
#include "files/PrintLayout.h"

#include "base/Numbers.h"

#include <algorithm>

namespace tarvik {

namespace {

int rounded(double value) {
    return static_cast<int>(roundHalfEven(value));
}

constexpr int kPreviewTop = 10;           // the preview page starts 10 pixels down
constexpr QSize kPreviewCanvas{633, 584}; // the preview image as designed
constexpr int kPreviewMargin = 10;        // kept right of and below a page that needs more room
constexpr QLatin1Char kTab{'\t'};

// The common part of the preview and the paper: a page of P × Q whose origin is at (dx, dy).
std::optional<PageLayout> layoutPage(PrintKind kind, bool landscape, int P, int Q, int k, int dx, int dy,
                                     QSize source, const QStringList& parameterLines) {
    const std::optional<ImageRect> rect = imageRect(P, Q, source.width(), source.height(), landscape, k);
    if (!rect) return std::nullopt;
    PageLayout page;
    page.page = QRect(dx, dy, P, Q);
    page.image = {rect->l + dx, rect->t + dy, rect->r + dx, rect->b + dy};
    // The caption starts round(Q / 30) below the image's bottom edge; for Q = 600 that is 20
    // pixels.
    page.caption = QPoint(page.image.l, page.image.b + rounded(Q / 30.0));
    if (listsParameters(kind, landscape))
        page.list = parameterList(parameterLines, page.caption.x(), rounded(P / 5.0), page.caption.y(),
                                  rounded(Q / 50.0));
    return page;
}

} // namespace

std::optional<ImageRect> imageRect(int P, int Q, int srcW, int srcH, bool landscape, int k) {
    if (P <= 0 || Q <= 0 || srcW <= 0 || srcH <= 0 || k <= 0) return std::nullopt;
    ImageRect r;
    if (landscape) {
        // Landscape example: Q = 500 and k = 5 give t = 100 and b = 400, so the height is 300.
        // With P = 700 and a 640 × 480 source, the width is 400, l = 150 and r = 550.
        r.t = rounded(double(Q) / k);
        r.b = Q - r.t;
        const double height = Q - 2.0 * r.t;
        r.l = rounded(P / 2.0 - height * srcW / (2.0 * srcH));
        r.r = r.l + rounded(height * srcW / srcH);
    } else {
        // Portrait example: P = 500 gives l = 50, r = 450 and a width of 400. A 640 × 480 source
        // then gets a height of 300, so with Q = 700, t = 70 and b = 370.
        r.l = rounded(P / 10.0);
        r.r = P - r.l;
        r.t = rounded(Q / 10.0);
        r.b = r.t + rounded((P - 2.0 * r.l) * srcH / srcW);
    }
    return r;
}

std::optional<PreviewPage> previewPage(PrintKind kind, bool landscape, int W, int H) {
    if (W <= 0 || H <= 0) return std::nullopt;
    PreviewPage p;
    const bool scope = kind == PrintKind::Oscilloscope;
    if (landscape) {
        p.pw = scope ? 570 : 472;
        p.lm = 10;
    } else {
        p.pw = scope ? 428 : 354;
        p.lm = scope ? 81 : 64;
    }
    p.k = scope && landscape ? 4 : 5;
    // The model page keeps the printer page's aspect ratio; a 4960 × 7016 page at pw = 354 gives
    // round(500.74) = 501.
    p.ph = rounded(double(H) * p.pw / W);
    return p;
}

bool listsParameters(PrintKind kind, bool landscape) {
    return kind == PrintKind::Oscilloscope && !landscape;
}

std::vector<PlacedText> parameterList(const QStringList& lines, int x0, int column, int y0, int pitch) {
    std::vector<PlacedText> out;
    for (qsizetype k = 0; k < lines.size(); ++k) {
        const QString& line = lines[k];
        const QString f1 = line.section(kTab, 0, 0);
        const QString f2 = line.section(kTab, 1, 1);
        // Any further tabs stay inside field 3.
        const QString f3 = line.section(kTab, 2); // the rest of the line
        // Lines start one pitch below y0, so the first line does not overlap the caption at y0.
        const int y = y0 + int(k + 1) * pitch;
        if (!f1.isEmpty()) out.push_back({f1, x0, y});
        if (!f2.isEmpty()) out.push_back({f2, x0 + column, y});
        // With field 2 empty, field 3 takes field 2's column.
        if (!f3.isEmpty()) out.push_back({f3, x0 + (f2.isEmpty() ? 1 : 2) * column, y});
    }
    return out;
}

std::optional<PageLayout> previewLayout(PrintKind kind, bool landscape, QSize printerPage, QSize source,
                                        const QStringList& parameterLines) {
    const std::optional<PreviewPage> p =
        previewPage(kind, landscape, printerPage.width(), printerPage.height());
    if (!p) return std::nullopt;
    std::optional<PageLayout> page =
        layoutPage(kind, landscape, p->pw, p->ph, p->k, p->lm, kPreviewTop, source, parameterLines);
    if (page)
        page->canvas = QSize(std::max(kPreviewCanvas.width(), p->lm + p->pw + kPreviewMargin),
                             std::max(kPreviewCanvas.height(), kPreviewTop + p->ph + kPreviewMargin));
    return page;
}

std::optional<PageLayout> paperLayout(PrintKind kind, bool landscape, QSize printerPage, QSize source,
                                      const QStringList& parameterLines) {
    std::optional<PageLayout> page = layoutPage(kind, landscape, printerPage.width(), printerPage.height(), 5,
                                                0, 0, source, parameterLines);
    if (page) page->canvas = printerPage;
    return page;
}

QString defaultCaption(const QDateTime& now, const QLocale& locale) {
    return locale.toString(now.date(), QLocale::ShortFormat) + QStringLiteral("     ") +
           locale.toString(now.time(), QLocale::LongFormat);
}

} // namespace tarvik
