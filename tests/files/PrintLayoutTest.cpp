// Where the image, the caption and the parameter list go on paper and on the preview's page.

#include "files/PrintLayout.h"

#include <gtest/gtest.h>

using namespace tarvik;

namespace {

// The source picture size passed to every layout call below: 672 by 299 pixels.
constexpr QSize kRecorderScreen{672, 299};

} // namespace

TEST(PrintLayout, ImageRectangles) {
    struct Case {
        const char* what;
        int P, Q;
        bool landscape;
        int k;
        ImageRect expected;
    };
    // From the expected values: in portrait, l = round(P/10), t = round(Q/10), r = P - l and b = t
    // + round((r - l) * 299 / 672), so 428 by 554 gives 43, 55, 385 and 55 + 152 = 207. In
    // landscape, t = round(Q/k), b = Q - t and the width follows the source's shape, centered: 570
    // by 440 with k 4 gives a height of 220, a width of 494 and l = 38.
    const Case cases[] = {
        // Wider than the page: the rectangle is not limited and runs off both sides.
        {"landscape paper", 3300, 2550, true, 5, {-69, 510, 3370, 2040}},
        {"portrait paper", 2550, 3300, false, 5, {255, 330, 2295, 1238}},
        {"oscilloscope landscape preview", 570, 440, true, 4, {38, 110, 532, 330}},
        {"recorder landscape preview", 472, 365, true, 5, {-10, 73, 482, 292}},
        {"oscilloscope portrait preview", 428, 554, false, 5, {43, 55, 385, 207}},
        // Halves to even: 252.5 -> 252, 253.5 -> 254.
        {"portrait P = 2525", 2525, 3300, false, 5, {252, 330, 2273, 330 + 899}},
        {"portrait P = 2535", 2535, 3300, false, 5, {254, 330, 2281, 330 + 902}},
    };
    for (const Case& c : cases) {
        const auto r =
            imageRect(c.P, c.Q, kRecorderScreen.width(), kRecorderScreen.height(), c.landscape, c.k);
        ASSERT_TRUE(r) << c.what;
        EXPECT_EQ(*r, c.expected) << c.what << ": " << r->l << " " << r->t << " " << r->r << " " << r->b;
    }
}

TEST(PrintLayout, PreviewPagesOfBothWindows) {
    struct Case {
        PrintKind kind;
        bool landscape;
        int W, H;
        PreviewPage expected;
    };
    // The page height follows the paper's shape, round(H * pw / W): 554 for 428 wide portrait.
    // Landscape oscilloscope pages use k = 4 and the others 5.
    const Case cases[] = {
        {PrintKind::Oscilloscope, true, 3300, 2550, {570, 440, 10, 4}},
        {PrintKind::Recorder, true, 3300, 2550, {472, 365, 10, 5}},
        {PrintKind::Oscilloscope, false, 2550, 3300, {428, 554, 81, 5}},
        {PrintKind::Recorder, false, 2550, 3300, {354, 458, 64, 5}},
    };
    for (const Case& c : cases) {
        const auto p = previewPage(c.kind, c.landscape, c.W, c.H);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->pw, c.expected.pw);
        EXPECT_EQ(p->ph, c.expected.ph);
        EXPECT_EQ(p->lm, c.expected.lm);
        EXPECT_EQ(p->k, c.expected.k);
    }
    // The oscilloscope's preview page, shifted to (lm, 10), with the caption and its list.
    const QStringList lines{QStringLiteral(" \tCH1\tCH2"), QStringLiteral("Max:\t1.00 V\t2.00 V")};
    // The layout moves the preview page to (lm, 10) and shifts every position on it by that same
    // offset.
    const auto page = previewLayout(PrintKind::Oscilloscope, false, {2550, 3300}, kRecorderScreen, lines);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->page, QRect(81, 10, 428, 554));
    EXPECT_EQ(page->image, (ImageRect{43 + 81, 55 + 10, 385 + 81, 207 + 10}));
    const int captionTop = 207 + 10 + 18; // round(554 / 30) = 18
    EXPECT_EQ(page->caption, QPoint(43 + 81, captionTop));
    const int column = 86, pitch = 11; // round(428 / 5), round(554 / 50)
    // Each parameter line is split at its tabs. A field holding just a blank is still placed as
    // text in the first column.
    const std::vector<PlacedText> list{{QStringLiteral(" "), 124, captionTop + pitch},
                                       {QStringLiteral("CH1"), 124 + column, captionTop + pitch},
                                       {QStringLiteral("CH2"), 124 + 2 * column, captionTop + pitch},
                                       {QStringLiteral("Max:"), 124, captionTop + 2 * pitch},
                                       {QStringLiteral("1.00 V"), 124 + column, captionTop + 2 * pitch},
                                       {QStringLiteral("2.00 V"), 124 + 2 * column, captionTop + 2 * pitch}};
    EXPECT_EQ(page->list, list);
    // The designed preview image, grown where a page needs more room.
    EXPECT_EQ(page->canvas, QSize(633, 584));
    const auto tall = previewLayout(PrintKind::Oscilloscope, false, {2550, 4200}, kRecorderScreen);
    ASSERT_TRUE(tall);
    // Here the page needs 725 pixels of height, more than 584, so the canvas grows in height while
    // its width stays 633.
    EXPECT_EQ(tall->canvas, QSize(633, 10 + 705 + 10)); // ph = round(4200 × 428 / 2550)
}

TEST(PrintLayout, CaptionAndParameterListOnPaper) {
    const QSize page{2550, 3300};
    const QStringList lines{QStringLiteral("a\tb\tc"), QStringLiteral("a\t\tc"), QStringLiteral("x")};
    const auto p = paperLayout(PrintKind::Oscilloscope, false, page, kRecorderScreen, lines);
    ASSERT_TRUE(p);
    // The caption sits at the image's left edge, round(3300 / 30) = 110 below its bottom, and each
    // list line is one pitch further down.
    const int l = 255, top = 1238 + 110, column = 510, pitch = 66; // round(3300/30), round(W/5), round(H/50)
    EXPECT_EQ(p->caption, QPoint(l, top));
    const std::vector<PlacedText> expected{
        {QStringLiteral("a"), l, top + pitch},
        {QStringLiteral("b"), l + column, top + pitch},
        {QStringLiteral("c"), l + 2 * column, top + pitch},
        {QStringLiteral("a"), l, top + 2 * pitch},
        {QStringLiteral("c"), l + column, top + 2 * pitch}, // field 2 empty: field 3 moves left
        {QStringLiteral("x"), l, top + 3 * pitch},
    };
    EXPECT_EQ(p->list, expected);

    // Only the oscilloscope's portrait page lists the parameters.
    EXPECT_TRUE(paperLayout(PrintKind::Recorder, false, page, kRecorderScreen, lines)->list.empty());
    EXPECT_TRUE(
        paperLayout(PrintKind::Oscilloscope, true, {3300, 2550}, kRecorderScreen, lines)->list.empty());
    // In landscape the caption starts at the image's left edge, even when that is off the paper at
    // -69. It sits round(2550 / 30) = 85 below the image.
    EXPECT_EQ(paperLayout(PrintKind::Recorder, true, {3300, 2550}, kRecorderScreen)->caption,
              QPoint(-69, 2040 + 85));
}

TEST(PrintLayout, NoSizeNeverDividesByZero) {
    // Any zero page or source side gives an empty result instead of a division by zero.
    EXPECT_FALSE(imageRect(0, 3300, 672, 299, false));
    EXPECT_FALSE(imageRect(2550, 0, 672, 299, true));
    EXPECT_FALSE(imageRect(2550, 3300, 0, 299, true));
    EXPECT_FALSE(imageRect(2550, 3300, 672, 0, false));
    EXPECT_FALSE(previewPage(PrintKind::Oscilloscope, true, 0, 2550));
    // A negative page height is refused the same way.
    EXPECT_FALSE(previewLayout(PrintKind::Recorder, false, {2550, -5}, kRecorderScreen));
    // An empty source size also gives no layout.
    EXPECT_FALSE(paperLayout(PrintKind::Oscilloscope, false, {2550, 3300}, {}));
    // A page so flat that its preview has no height.
    EXPECT_FALSE(previewLayout(PrintKind::Oscilloscope, false, {20000, 10}, kRecorderScreen));
}

TEST(PrintLayout, DefaultCaptionIsShortDateFiveBlanksLongTime) {
    const QDateTime when(QDate(2024, 3, 5), QTime(14, 7, 9));
    const QLocale german(QLocale::German, QLocale::Germany);
    const QString caption = defaultCaption(when, german);
    // Only the start is checked: German short date, five blanks, long time. Whatever the long time
    // format adds after the seconds is not compared.
    EXPECT_TRUE(caption.startsWith(QStringLiteral("05.03.24     14:07:09"))) << caption.toStdString();
}
