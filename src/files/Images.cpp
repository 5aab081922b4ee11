/*
 * Saves and loads screen pictures and reaches the system clipboard. Saving encodes into a memory
 * buffer first, so an encoding failure never touches the file on disk; the bytes then go through
 * the atomic write. Loading lets QImageReader detect the format from the content. It checks the
 * size against kMaxSide both from the header and after decoding.
 */
#include "files/Images.h"

#include "base/SafeFile.h"

#include <QBuffer>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QMimeData>

namespace tarvik::images {

Format formatForName(const QString& path, const QString& pngSuffix) {
    // Only the last suffix counts: "shot.png.bmp" is a BMP, and a name with no suffix is a BMP
    // too.
    return QFileInfo(path).suffix().compare(pngSuffix, Qt::CaseInsensitive) == 0 ? Format::Png : Format::Bmp;
}

bool save(const QImage& image, const QString& path, QString* error, const QString& pngSuffix) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, formatForName(path, pngSuffix) == Format::Png ? "png" : "bmp");
    if (!writer.write(image)) {
        if (error)
            *error = QStringLiteral("The picture for \"%1\" could not be encoded: %2")
                         .arg(path, writer.errorString());
        return false;
    }
    const FileWriteResult written = writeFileSafely(path, bytes);
    if (!written && error) *error = fileWriteFailedMessage(path, written.reason);
    return written.ok;
}

std::optional<QImage> open(const QString& path, QString* error) {
    QImageReader reader(path);
    // The content decides the format, so a PNG saved under a ".bmp" name still opens as a PNG.
    reader.setDecideFormatFromContent(true);
    auto fail = [&](const QString& why) -> std::optional<QImage> {
        if (error) *error = QStringLiteral("The picture \"%1\" could not be opened: %2").arg(path, why);
        return std::nullopt;
    };
    const auto tooLarge = [](QSize size) { return size.width() > kMaxSide || size.height() > kMaxSide; };
    const auto refuseSize = [&](QSize size) {
        return fail(QStringLiteral("%1 x %2 pixels is larger than a screen picture can be")
                        .arg(size.width())
                        .arg(size.height()));
    };
    if (!reader.canRead()) return fail(reader.errorString());
    // The header's size refuses most large pictures before memory is taken for them; the size
    // read is checked too, as a header may not tell it (a top-down bitmap).
    if (const QSize size = reader.size(); size.isValid() && tooLarge(size)) return refuseSize(size);
    QImage image;
    if (!reader.read(&image)) return fail(reader.errorString());
    // A header that gives no size passes the first check; a decoded 9000 x 100 picture is then
    // refused here, since 9000 > kMaxSide.
    if (tooLarge(image.size())) return refuseSize(image.size());
    return image;
}

void copyToClipboard(const QImage& image) {
    // Each clipboard function checks for a null clipboard first, and then does nothing, reports no
    // image or returns a null image.
    if (QClipboard* c = QGuiApplication::clipboard()) c->setImage(image);
}

bool clipboardHasImage() {
    const QClipboard* c = QGuiApplication::clipboard();
    const QMimeData* data = c ? c->mimeData() : nullptr;
    return data && data->hasImage();
}

QImage clipboardImage() {
    const QClipboard* c = QGuiApplication::clipboard();
    return c ? c->image() : QImage();
}

} // namespace tarvik::images
