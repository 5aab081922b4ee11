/*
 * A text editor for wave library files, beside a preview picture. Preview parses the text into a
 * MasterTable, laske_1 turns that into the LibraryDisplayTable, and drawWavePreview renders it as
 * the image that is shown and saved as a bitmap. The text document's modified flag is the only
 * record of unsaved changes: Open and a successful save clear it, and New and closing ask before
 * dropping it. File dialogs start in the folder the callback returns, and the window title carries
 * the current file's name.
 */
#include "generator/gui/WaveEditorWindow.h"

#include "base/SafeFile.h"
#include "generator/WaveLibraryFiles.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>

namespace tarvik {

const QString WaveEditorWindow::kSaveQuestion = QStringLiteral("Save changes to file?");

WaveEditorWindow::WaveEditorWindow(Prompts& prompts, std::function<QString()> folder, QWidget* parent)
    : QWidget(parent, Qt::Window), m_prompts(prompts), m_folder(std::move(folder)),
      m_table(std::make_unique<MasterTable>()), m_display(std::make_unique<LibraryDisplayTable>()) {
    setObjectName(QStringLiteral("waveEditorWindow"));
    setWindowTitle(QStringLiteral("Wave Editor"));

    auto* bar = new QMenuBar(this);
    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    // Adds an action with an object name to a menu and connects it to a slot of any callable type.
    auto item = [this](QMenu* menu, const QString& text, const char* name, auto slot) {
        QAction* a = menu->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    item(file, QStringLiteral("New"), "newAction", [this] { NewClick(); });
    item(file, QStringLiteral("Open..."), "openAction", [this] { OpenClick(); });
    item(file, QStringLiteral("Save"), "saveAction", [this] { SaveClick(); });
    item(file, QStringLiteral("Save As..."), "saveAsAction", [this] { SaveAsClick(); });
    item(file, QStringLiteral("Save As Bitmap..."), "saveAsBitmapAction", [this] { SaveAsBitmapClick(); });
    file->addSeparator();
    item(file, QStringLiteral("Exit"), "exitAction", [this] { close(); });

    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("editorText"));
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setMinimumWidth(160);
    QMenu* edit = bar->addMenu(QStringLiteral("&Edit"));
    item(edit, QStringLiteral("Undo"), "undoAction", [this] { m_text->undo(); });
    item(edit, QStringLiteral("Cut"), "cutAction", [this] { m_text->cut(); });
    item(edit, QStringLiteral("Copy"), "copyAction", [this] { m_text->copy(); });
    m_paste = item(edit, QStringLiteral("Paste"), "pasteAction", [this] { m_text->paste(); });
    item(edit, QStringLiteral("Select All"), "selectAllAction", [this] { m_text->selectAll(); });
    // Paste is enabled only when the clipboard holds non-empty text. This is checked when the menu
    // opens, whenever the clipboard changes, and once at start.
    auto pasteEnabled = [this] {
        const QMimeData* data = QApplication::clipboard()->mimeData();
        m_paste->setEnabled(data && data->hasText() && !data->text().isEmpty());
    };
    connect(edit, &QMenu::aboutToShow, this, pasteEnabled);
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, pasteEnabled);
    pasteEnabled();

    m_image = new QLabel(this);
    m_image->setObjectName(QStringLiteral("previewImage"));
    m_image->setFixedSize(kPreviewWidth, kPreviewHeight);
    // The scale beside the preview, each mark level with its value (full scale is 3/4 of the half height).
    auto* scale = new QWidget(this);
    scale->setFixedSize(28, kPreviewHeight);
    // With the height of 256, +1 sits at 32, 0 at 128 and -1 at 224, each label centred on its
    // mark.
    const std::pair<const char*, double> marks[] = {{"+1", 0.125}, {"0", 0.5}, {"-1", 0.875}};
    for (auto [text, at] : marks) {
        auto* mark = new QLabel(QString::fromLatin1(text), scale);
        mark->adjustSize();
        mark->move(0, static_cast<int>(at * kPreviewHeight) - mark->height() / 2);
    }
    m_cycles = new QLabel(QStringLiteral("Two cycles of the wave "), this);
    m_cycles->setObjectName(QStringLiteral("cyclesLabel"));
    m_cycles->setVisible(false);

    auto* buttons = new QHBoxLayout;
    auto button = [this, buttons](const QString& text, const char* name, auto slot) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
    };
    button(QStringLiteral("Open..."), "openButton", [this] { OpenClick(); });
    button(QStringLiteral("Preview"), "previewButton", [this] { PreviewClick(); });
    button(QStringLiteral("Save"), "saveButton", [this] { SaveClick(); });
    button(QStringLiteral("Save As..."), "saveAsButton", [this] { SaveAsClick(); });
    button(QStringLiteral("Close"), "closeButton", [this] { close(); });

    auto* grid = new QGridLayout(this);
    grid->setMenuBar(bar);
    grid->addWidget(m_text, 0, 0, 3, 1);
    grid->addWidget(m_cycles, 0, 2);
    grid->addWidget(scale, 1, 1);
    grid->addWidget(m_image, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Data points max. 512"), this), 2, 2);
    grid->addLayout(buttons, 3, 0, 1, 3);
    grid->setColumnStretch(0, 1);

    // The first preview is drawn from a table filled with 127, the same fill New uses, without the
    // cycles label.
    m_display->fill(127);
    showPreview(false);
}

WaveEditorWindow::~WaveEditorWindow() = default;

bool WaveEditorWindow::modified() const {
    return m_text->document()->isModified();
}

void WaveEditorWindow::showPreview(bool cycles) {
    // The image is kept in m_preview so Save As Bitmap writes exactly what was last shown.
    m_preview = drawWavePreview(*m_display, kPreviewWidth, kPreviewHeight);
    m_image->setPixmap(QPixmap::fromImage(m_preview));
    m_cycles->setVisible(cycles);
}

void WaveEditorWindow::PreviewClick() {
    // Refilling before parsing keeps values from an earlier preview out of this one.
    m_table->fill(127);
    const LibraryParse r = parseWaveLibrary(m_text->toPlainText().split(u'\n'), *m_table);
    // Too few points only leave the line flat; an unreadable item or too many points are told.
    if (r.unreadable || r.points > kMaxLibraryPoints)
        m_prompts.warning(QString::fromLatin1(kLibraryErrorText));
    // The preview is drawn even after a warning, from whatever the parse wrote.
    laske_1(*m_table, *m_display);
    showPreview(true);
}

void WaveEditorWindow::setFileName(const QString& path) {
    m_fileName = path;
    // For example, "lib/sine.lib" gives "Wave Editor sine.lib", and an empty path restores the
    // plain title.
    setWindowTitle(path.isEmpty() ? QStringLiteral("Wave Editor")
                                  : QStringLiteral("Wave Editor ") + QFileInfo(path).fileName());
}

void WaveEditorWindow::OpenClick() {
    FileQuestion q;
    q.caption = QStringLiteral("Open");
    q.folder = m_folder();
    q.filter = QStringLiteral("Library File (*.lib *.LIB);;All Files (*)");
    const QString path = m_prompts.openFileName(q);
    if (path.isEmpty()) return;
    const std::optional<QStringList> lines = WaveLibraryFiles::readLines(path, m_prompts);
    // When reading fails, nothing changes: the text, file name and preview stay as they were.
    if (!lines) return;
    m_text->setPlainText(lines->join(u'\n'));
    // Freshly loaded text counts as unmodified, so closing right after opening asks nothing.
    m_text->document()->setModified(false);
    PreviewClick();
    setFileName(path);
}

bool WaveEditorWindow::writeText(const QString& path) {
    // Only a successful write clears the modified flag and adopts the path as the current file; on
    // failure both stay as they were.
    if (!WaveLibraryFiles::writeLines(path, m_text->toPlainText().split(u'\n'), m_prompts)) return false;
    m_text->document()->setModified(false);
    setFileName(path);
    return true;
}

bool WaveEditorWindow::SaveClick() {
    // Without a file name, Save becomes Save As. The bool result tells queryClose whether the text
    // was saved.
    return m_fileName.isEmpty() ? SaveAsClick() : writeText(m_fileName);
}

bool WaveEditorWindow::SaveAsClick() {
    FileQuestion q;
    q.caption = QStringLiteral("Save As");
    q.folder = m_folder();
    q.filter = QStringLiteral("Library File (*.lib);;All files (*)");
    q.defaultSuffix = QStringLiteral("lib");
    q.presetName = m_fileName;
    const QString path = m_prompts.saveFileName(q);
    // Cancelling the dialog gives an empty path and so false, which the callers treat as staying
    // put.
    return !path.isEmpty() && writeText(path);
}

void WaveEditorWindow::NewClick() {
    if (modified()) {
        switch (m_prompts.yesNoCancel(kSaveQuestion)) {
        case YesNoCancel::Yes:
            // Here New always asks for a name through Save As, even when the text already has a
            // file, and stops if that save does not happen.
            if (!SaveAsClick()) return;
            break;
        case YesNoCancel::No:
            break;
        case YesNoCancel::Cancel:
            return;
        }
    }
    m_text->clear();
    m_text->document()->setModified(false);
    setFileName({});
    m_display->fill(127);
    showPreview(false);
}

void WaveEditorWindow::SaveAsBitmapClick() {
    FileQuestion q;
    q.caption = QStringLiteral("Save As Bitmap");
    q.folder = m_folder();
    q.filter = QStringLiteral("Bitmap (*.bmp);;All files (*)");
    q.defaultSuffix = QStringLiteral("bmp");
    const QString path = m_prompts.saveFileName(q);
    if (path.isEmpty()) return;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The picture is encoded as BMP in memory and written in one call; a failed write is shown as
    // a warning with its reason.
    m_preview.save(&buffer, "BMP");
    if (const FileWriteResult r = writeFileSafely(path, bytes); !r)
        m_prompts.warning(fileWriteFailedMessage(path, r.reason));
}

bool WaveEditorWindow::queryClose() {
    if (!modified()) return true;
    switch (m_prompts.yesNoCancel(kSaveQuestion)) {
    case YesNoCancel::Yes:
        return SaveClick();
    case YesNoCancel::No:
        // Clearing the flag means a later close does not ask again.
        m_text->document()->setModified(false); // discarded
        return true;
    case YesNoCancel::Cancel:
        break;
    }
    return false;
}

// The menu Exit, the Close button and the title bar all end here, so each of them gets the same
// save question.
void WaveEditorWindow::closeEvent(QCloseEvent* event) {
    if (queryClose())
        event->accept();
    else
        event->ignore();
}

} // namespace tarvik
