#pragma once
// The "Wave Editor" window (form TWave_editor1): edits the text of a wave library file and
// previews two periods of the waveform it describes. The result is not sent to the
// instrument: saved as a library file, it is played with "Library Waveform".

#include "base/Prompts.h"
#include "generator/WaveLibrary.h"

#include <QWidget>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QPlainTextEdit;

namespace tarvik {

class WaveEditorWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPreviewWidth = 400;
    static constexpr int kPreviewHeight = 256;
    static const QString kSaveQuestion; // "Save changes to file?"

    // `folder`: where the file dialogs start (the user's library folder).
    WaveEditorWindow(Prompts& prompts, std::function<QString()> folder, QWidget* parent = nullptr);
    ~WaveEditorWindow() override;

    // Before the window or the program closes: false when the user chose to stay (Cancel, or
    // a save that did not happen). Nothing is asked without unsaved text.
    bool queryClose();
    bool modified() const;
    const QImage& preview() const { return m_preview; }
    const MasterTable& table() const { return *m_table; }

    void PreviewClick();
    void OpenClick();
    bool SaveClick();
    bool SaveAsClick();
    void NewClick();
    void SaveAsBitmapClick();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool writeText(const QString& path);
    void setFileName(const QString& path);
    void showPreview(bool cycles);

    Prompts& m_prompts;
    std::function<QString()> m_folder;
    QString m_fileName; // empty until opened or saved
    std::unique_ptr<MasterTable> m_table;
    std::unique_ptr<LibraryDisplayTable> m_display;
    QImage m_preview;
    QPlainTextEdit* m_text;
    QLabel* m_image;
    QLabel* m_cycles; // "Two cycles of the wave ", after a preview
    QAction* m_paste;
};

} // namespace tarvik
