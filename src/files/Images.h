#pragma once
// Screen images as files and on the clipboard. Saving picks PNG or BMP by the chosen name's
// suffix and goes through the atomic write; opening decides the format from the file's
// content, never from its name, and refuses pictures too large to be a screen image.

#include <QImage>
#include <QString>
#include <optional>

namespace tarvik::images {

enum class Format { Png, Bmp };

// PNG when the name ends in ".<pngSuffix>" (letter case ignored: "shot.PNG" is a PNG),
// BMP for any other name.
Format formatForName(const QString& path, const QString& pngSuffix = QStringLiteral("png"));

// False, with a message naming the file, when it could not be encoded or written.
bool save(const QImage& image, const QString& path, QString* error = nullptr,
          const QString& pngSuffix = QStringLiteral("png"));

// The largest picture open() accepts, in pixels each way.
inline constexpr int kMaxSide = 8192;
// None, with a message naming the file, when it is missing, not a picture, or too large.
std::optional<QImage> open(const QString& path, QString* error = nullptr);

// The clipboard (the program's picture goes on it as an image).
void copyToClipboard(const QImage& image);
bool clipboardHasImage();
QImage clipboardImage(); // a null image when the clipboard holds none

} // namespace tarvik::images
