#pragma once
// Takes the place of the desktop's web browser for file addresses while it lives: the pages
// the program asks the desktop to open are collected instead of shown.

#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QUrl>

namespace tarvik::test {

class Browser : public QObject {
    Q_OBJECT
public:
    Browser() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~Browser() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

} // namespace tarvik::test
