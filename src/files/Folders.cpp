/*
 * Builds the program's folder paths from the Qt standard locations. The writable config location
 * plus "/Kandor/Tarvik" holds the ini file. The documents folder plus "/My Tarvik" is preferred
 * when it exists. The shipped files come from the install's share folder. The ensure functions
 * create a folder only when it is not already a directory, and turn a failure into a message
 * naming the path.
 */
#include "files/Folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace tarvik::folders {

namespace {

// True when the path is already a folder or mkpath makes it with its missing parents; otherwise
// the message names the path.
bool makeFolder(const QString& path, QString* error) {
    if (QFileInfo(path).isDir() || QDir().mkpath(path)) return true;
    if (error) *error = QStringLiteral("Cannot create the folder \"%1\".").arg(path);
    return false;
}

QString systemDocumentsFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString myTarvikFolder() {
    return systemDocumentsFolder() + QStringLiteral("/My Tarvik");
}

} // namespace

QString dataFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Kandor/Tarvik");
}

bool ensureDataFolder(QString* error) {
    return makeFolder(dataFolder(), error);
}

QString configurationFilePath() {
    return dataFolder() + QStringLiteral("/Tarvik.ini");
}

QString documentsFolder() {
    const QString mine = myTarvikFolder();
    // Checked on every call, so a folder made during the run by ensureMyTarvikFolder is picked up
    // at once.
    return QFileInfo(mine).isDir() ? mine : systemDocumentsFolder();
}

bool ensureMyTarvikFolder(QString* error) {
    return makeFolder(myTarvikFolder(), error);
}

QString shippedFilesFolder() {
    // Without an application object the program folder is empty, which skips the search beside the
    // program and goes straight to the build's prefix.
    return shippedFilesFolderFor(QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                              : QString());
}

QString shippedFilesFolderFor(const QString& programFolder) {
#if defined(TARVIK_DATA_DIR) && defined(TARVIK_DATA_DIR_FROM_BIN)
    // Where the install put the files relative to the program (bin/../share/tarvik): a package
    // built with another prefix than the build's, or unpacked elsewhere, finds its own files.
    if (!programFolder.isEmpty()) {
        const QString beside = QDir::cleanPath(programFolder + QLatin1Char('/') + TARVIK_DATA_DIR_FROM_BIN);
        if (QFileInfo(beside).isDir()) return beside;
    }
    return QStringLiteral(TARVIK_DATA_DIR);
#else
    Q_UNUSED(programFolder);
    return QStringLiteral("/usr/local/share/tarvik");
#endif
}

} // namespace tarvik::folders
