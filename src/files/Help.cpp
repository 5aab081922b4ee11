/*
 * Resolves a help page to a file in the shipped Info folder and hands it to the desktop as a file
 * URL, warning through Prompts when the file is missing or nothing opens it.
 */
#include "files/Help.h"

#include "base/Prompts.h"
#include "files/Folders.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace tarvik {

QString helpFolder() {
    return folders::shippedFilesFolder() + QStringLiteral("/Info");
}

bool openHelpPage(const QString& page, Prompts& prompts, const QString& section, const QString& folder) {
    const QString path = QDir(folder.isEmpty() ? helpFolder() : folder).filePath(page);
    if (!QFileInfo(path).isFile()) {
        prompts.warning(QStringLiteral("The help file \"%1\" was not found.").arg(path));
        return false;
    }
    QUrl url = QUrl::fromLocalFile(path);
    // The anchor becomes the URL fragment: section "trigger" on "oscilloscope.html" opens
    // ".../oscilloscope.html#trigger".
    if (!section.isEmpty()) url.setFragment(section);
    if (QDesktopServices::openUrl(url)) return true;
    prompts.warning(
        QStringLiteral("The help file \"%1\" could not be opened: no web browser was found.").arg(path));
    return false;
}

} // namespace tarvik
