/*
 * Finds, reads and writes wave library and sequence text files, and feeds the lines read to
 * parseWaveLibrary. Failures are reported in a dialog through Prompts or on standard error.
 * file1_count asks the user for a file, starting in the user's folder; file3_count turns a given
 * name into a path with resolve. Both go through read, which chains readLines, parseWaveLibrary
 * and tellUser. The user's folder comes from user() at each use, so an empty m_user follows
 * defaultUserFolder().
 */
#include "generator/WaveLibraryFiles.h"

#include "base/SafeFile.h"
#include "files/Folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace tarvik {

const QString WaveLibraryFiles::kFilter = QStringLiteral("Library File (*.lib *.LIB);;All Files (*)");

WaveLibraryFiles::WaveLibraryFiles(Prompts& prompts)
    : WaveLibraryFiles(prompts, QString(), defaultShippedFolder()) {}

WaveLibraryFiles::WaveLibraryFiles(Prompts& prompts, QString userFolder, QString shippedFolder)
    : m_prompts(prompts), m_user(std::move(userFolder)), m_shipped(std::move(shippedFolder)) {}

QString WaveLibraryFiles::defaultUserFolder() {
    return folders::documentsFolder() + QStringLiteral("/lib");
}

QString WaveLibraryFiles::defaultShippedFolder() {
    return folders::shippedFilesFolder() + QStringLiteral("/lib");
}

QString WaveLibraryFiles::userFolder() const {
    const QString folder = user();
    QDir().mkpath(folder); // a folder that cannot be made shows as a failed open later
    return folder;
}

QString WaveLibraryFiles::resolve(const QString& name) const {
    QString path = name;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A name with any folder part is used as it stands, whether relative or absolute.
    if (path.contains(QLatin1Char('/'))) return path;
    // The exact name first, then one that differs only in case (names typed on other systems).
    const QString mine = user();
    for (const QString& folder : {mine, m_shipped}) {
        const QString candidate = folder + QLatin1Char('/') + path;
        if (QFileInfo(candidate).isFile()) return candidate;
    }
    for (const QString& folder : {mine, m_shipped}) {
        const QStringList entries = QDir(folder).entryList(QDir::Files);
        for (const QString& entry : entries)
            if (entry.compare(path, Qt::CaseInsensitive) == 0) return folder + QLatin1Char('/') + entry;
    }
    // When nothing matches, the path in the user's folder is returned, so the later read reports
    // that the file does not exist.
    return mine + QLatin1Char('/') + path;
}

std::optional<QStringList> WaveLibraryFiles::readLines(const QString& path, QString* error) {
    QFile file(path);
    // Checked before opening, so that a missing file gets its own message, apart from a file that
    // exists but cannot be opened.
    if (!QFileInfo(path).isFile()) {
        *error = QStringLiteral("The file \"%1\" cannot be opened: it does not exist.").arg(path);
        return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("The file \"%1\" cannot be opened: %2.").arg(path, file.errorString());
        return std::nullopt;
    }
    if (file.size() > kMaxFileBytes) {
        *error = QStringLiteral("The file \"%1\" is too large to be a wave library file.").arg(path);
        return std::nullopt;
    }
    // Reading at most kMaxFileBytes + 1 bytes bounds the memory used, even if the file grew after
    // the size check.
    const QByteArray bytes = file.read(kMaxFileBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        *error = QStringLiteral("The file \"%1\" cannot be read: %2.").arg(path, file.errorString());
        return std::nullopt;
    }
    QStringList lines = libraryLines(bytes);
    // Text that ends with a line end splits into an extra empty element, which is dropped. An
    // empty file still gives one empty line.
    if (lines.size() > 1 && lines.last().isEmpty()) lines.removeLast(); // the last line's end
    return lines;
}

std::optional<QStringList> WaveLibraryFiles::readLines(const QString& path, Prompts& prompts) {
    QString error;
    std::optional<QStringList> lines = readLines(path, &error);
    if (!lines) prompts.warning(error);
    return lines;
}

bool WaveLibraryFiles::writeLines(const QString& path, const QStringList& lines, Prompts& prompts) {
    QByteArray bytes;
    // Every line, the last one included, ends with CR LF.
    for (const QString& line : lines) bytes += line.toUtf8() + "\r\n";
    if (const FileWriteResult r = writeFileSafely(path, bytes); !r) {
        prompts.warning(fileWriteFailedMessage(path, r.reason));
        return false;
    }
    return true;
}

void WaveLibraryFiles::tellUser(const QString& text, bool tell) {
    if (tell) {
        m_prompts.warning(text);
        return;
    }
    // No dialog may be shown, so the text goes to standard error, flushed so it appears at once.
    std::fprintf(stderr, "tarvik: %s\n", qPrintable(displayText(text)));
    std::fflush(stderr);
}

bool WaveLibraryFiles::read(const QString& path, MasterTable& master, bool tell) {
    QString error;
    const std::optional<QStringList> lines = readLines(path, &error);
    if (!lines) {
        tellUser(error, tell);
        return false;
    }
    const LibraryParse r = parseWaveLibrary(*lines, master);
    // With a dialog the plain message is enough. On standard error the path is added, because
    // nothing else shows which file was meant.
    if (r.warn())
        tellUser(tell ? QString::fromLatin1(kLibraryErrorText)
                      : QStringLiteral("%1: \"%2\"").arg(QLatin1String(kLibraryErrorText), path),
                 tell);
    // A file with unreadable items still counts as loaded when the table was written, after the
    // warning.
    return r.written();
}

bool WaveLibraryFiles::file1_count(MasterTable& master, QString& name) {
    FileQuestion q;
    q.caption = QStringLiteral("Library Waveform");
    q.folder = userFolder();
    q.filter = kFilter;
    const QString path = m_prompts.openFileName(q);
    if (path.isEmpty() || !read(path, master, true)) return false;
    // Only the file name, without its folder, is handed back for the caption.
    name = QFileInfo(path).fileName();
    return true;
}

bool WaveLibraryFiles::file3_count(const QString& path, MasterTable& master, bool tell) {
    return read(resolve(path), master, tell);
}

} // namespace tarvik
