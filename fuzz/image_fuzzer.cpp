// Feeds arbitrary bytes to "Open Image..." as a file: decoding must never crash, hang or take
// more memory than a screen picture needs, a refused file is named in the message, and an
// accepted picture is drawn over the screen image as the program does.

#include "files/Images.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static int argc = 1;
    static char name[] = "image_fuzzer";
    static char* argv[] = {name, nullptr};
    static const bool platform = qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
    static QTemporaryDir dir;
    static QImage screen(672, 299, QImage::Format_RGB32);
    (void)platform;
    const QString path = dir.filePath(QStringLiteral("picture.png"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
        f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    QString error;
    const std::optional<QImage> picture = tarvik::images::open(path, &error);
    if (!picture) {
        if (!error.contains(QStringLiteral("picture.png"))) std::abort();
        return 0;
    }
    if (picture->width() > tarvik::images::kMaxSide || picture->height() > tarvik::images::kMaxSide)
        std::abort();
    QPainter(&screen).drawImage(0, 0, *picture);
    return 0;
}
