#pragma once
// Wave library files on disk: the user's folder (the documents folder + "/lib", created when
// missing, where the dialogs start) and the folder of the files the program ships. A name
// without a folder is looked up in the user's folder, then in the shipped one; "\" separates
// folders as "/" does.

#include "base/Prompts.h"
#include "generator/WaveLibrary.h"

namespace tarvik {

class WaveLibraryFiles final : public WaveLibraryLoader {
public:
    static constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024; // larger files are not read

    // The program's folders (the user's as it is when asked: "My Tarvik" is made on a first run).
    explicit WaveLibraryFiles(Prompts& prompts);
    WaveLibraryFiles(Prompts& prompts, QString userFolder, QString shippedFolder);

    bool file1_count(MasterTable& master, QString& name) override;
    bool file3_count(const QString& path, MasterTable& master, bool tell) override;

    // The user's folder, created when missing.
    QString userFolder() const;
    const QString& shippedFolder() const { return m_shipped; }
    // The path a name stands for.
    QString resolve(const QString& name) const;
    // The lines of a text file (without the end of the last line); none, with the reason in
    // `error`, when it cannot be read.
    static std::optional<QStringList> readLines(const QString& path, QString* error);
    // The same, telling the user why a file cannot be read.
    static std::optional<QStringList> readLines(const QString& path, Prompts& prompts);
    // Writes `lines` with CR LF as the whole file; false, after telling the user, on failure.
    static bool writeLines(const QString& path, const QStringList& lines, Prompts& prompts);

    static QString defaultUserFolder();    // documents folder + "/lib"
    static QString defaultShippedFolder(); // the shipped files' "lib"
    static const QString kFilter;          // "Library File (*.lib *.LIB);;All Files (*)"

private:
    bool read(const QString& path, MasterTable& master, bool tell);
    void tellUser(const QString& text, bool tell);

    Prompts& m_prompts;
    QString m_user; // empty: the program's
    QString m_shipped;
    QString user() const { return m_user.isEmpty() ? defaultUserFolder() : m_user; }
};

} // namespace tarvik
