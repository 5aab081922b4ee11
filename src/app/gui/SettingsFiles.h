#pragma once
// The oscilloscope settings files of the whole program: every key of the settings file bound
// to the state of the oscilloscope, its screen, the spectrum analyzer, the recorder and the
// generator and to their action methods; the File menu's "Save Oscilloscope Settings...",
// "Recall Oscilloscope Settings..." (both hidden) and "Save/Recall Last Oscilloscope
// Settings"; the file named on the command line and the last settings, recalled at start-up
// and saved at close.

#include "files/SettingsFile.h"

#include <QObject>
#include <QString>

class QMenu;

namespace tarvik {

class Program;
class Prompts;

class SettingsFiles : public QObject {
    Q_OBJECT
public:
    static const QString kFilter; // the open and save dialogs' filter

    // `dataFolder` holds the last settings and is where the dialogs start; `documentsFolder`
    // is where the dialog for a command-line file starts; `commandLineFile`: the first
    // argument (empty: none).
    SettingsFiles(Program& program, Prompts& prompts, QString dataFolder, QString documentsFolder,
                  QString commandLineFile, QObject* parent = nullptr);

    SettingsFile& file() { return m_file; }
    QString lastSettingsPath() const;

    // The three items, before "Restore Default Settings && Exit".
    void addMenuItems(QMenu& fileMenu);
    // The recorder's "Save Settings..." and "Recall Settings..." (hidden, before "E&xit"),
    // which do what the main window's items do.
    void addRecorderItems(QMenu& recorderFileMenu);

    void SaveSettings1Click();   // "Save Oscilloscope Settings..."
    void RecallSettings1Click(); // "Recall Oscilloscope Settings..."
    // The command-line file, through the open dialog preset with its name (headless: taken
    // as it is).
    void RecallSettings2();
    void RecallSettings(); // the last settings, silently
    void SaveSettings();   // the last settings at close; a failure goes to standard error
    // Start-up: the command-line file, or the last settings while the option is checked.
    void startupRecall();

private:
    void bindScope();
    void bindSpectrum();
    void bindRecorder();
    void bindGenerator();
    void bindModes();
    void recallChosen(const QString& path); // a file the user named: a failure is told

    Program& m_program;
    Prompts& m_prompts;
    QString m_dataFolder;
    QString m_documentsFolder;
    QString m_commandLineFile;
    SettingsFile m_file;
    bool m_mathButton = false; // the view button as recalled, acted on in the last step
    bool m_mathButtonRead = false;
};

} // namespace tarvik
