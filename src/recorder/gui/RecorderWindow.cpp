/*
 * Assembles the recorder's main window: the screen widget in a sunken frame, the page buttons and
 * scroll bar, a status label, the mode buttons, the control panel and the File, Edit, View,
 * Options and Help menus. Each widget or action that must be idle during a recording passes
 * through lockWhileRecording. It is kept in m_locked and disabled at once if a recording is
 * running, and syncRecording re-enables or disables all of them when recordingChanged arrives.
 * syncStatus copies the controller's caption, status text, page flags and Save Data state into the
 * window. Closing the window stops the recording and, unless closeForModeSwitch caused the close,
 * emits programCloseRequested.
 */
#include "recorder/gui/RecorderWindow.h"

#include "base/Prompts.h"
#include "files/Help.h"
#include "files/Images.h"
#include "files/gui/PrintPreview.h"
#include "recorder/RecorderScreen.h"
#include "recorder/gui/RecorderPanel.h"
#include "recorder/gui/RecorderScreenWidget.h"

#include <QActionGroup>
#include <QClipboard>
#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// Opening and saving images both use this filter, with PNG first and "png" as the default suffix.
const QString kImageFilter = QStringLiteral("PNG (*.PNG);;Bitmap file (*.bmp)");

// m_locked holds both widgets and menu actions, so both kinds are handled; any other object is
// left as it is.
void setLocked(QObject* item, bool locked) {
    if (auto* w = qobject_cast<QWidget*>(item))
        w->setEnabled(!locked);
    else if (auto* a = qobject_cast<QAction*>(item))
        a->setEnabled(!locked);
}

} // namespace

RecorderWindow::RecorderWindow(RecorderController& controller, RecorderScreen& screen, Prompts& prompts,
                               QWidget* parent)
    : QMainWindow(parent), m_controller(controller), m_screen(screen), m_prompts(prompts) {
    setObjectName(QStringLiteral("recorderWindow"));
    auto* central = new QWidget(this);
    auto* columns = new QHBoxLayout(central);
    auto* left = new QVBoxLayout;
    auto* frame = new QFrame(central);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Sunken);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(2, 2, 2, 2);
    m_screenWidget = new RecorderScreenWidget(m_screen, m_controller, frame);
    frameLayout->addWidget(m_screenWidget);
    left->addWidget(frame);

    auto* pager = new QHBoxLayout;
    m_previous = new QPushButton(QStringLiteral("<<"), central);
    m_next = new QPushButton(QStringLiteral(">>"), central);
    m_previous->setObjectName(QStringLiteral("previousPage"));
    m_next->setObjectName(QStringLiteral("nextPage"));
    m_scroll = new QScrollBar(Qt::Horizontal, central);
    m_scroll->setObjectName(QStringLiteral("recorderScroll"));
    // The scroll value goes unchanged to setScrollOffset, so this range bounds the offsets the
    // controller receives. An arrow step moves 10 and a page step 100.
    m_scroll->setRange(0, 2000);
    m_scroll->setSingleStep(10);
    m_scroll->setPageStep(100);
    for (QPushButton* b : {m_previous, m_next}) {
        b->setMaximumWidth(40);
        // The page buttons never take keyboard focus, so clicking them leaves focus where it was.
        b->setFocusPolicy(Qt::NoFocus);
    }
    pager->addWidget(m_previous);
    pager->addWidget(m_scroll, 1);
    pager->addWidget(m_next);
    left->addLayout(pager);
    m_status = new QLabel(central);
    m_status->setObjectName(QStringLiteral("recorderStatus"));
    m_status->setFrameShape(QFrame::Panel);
    m_status->setFrameShadow(QFrame::Sunken);
    m_status->setMinimumHeight(22);
    m_status->setAutoFillBackground(true);
    left->addWidget(m_status);
    left->addStretch(1);
    columns->addLayout(left);

    auto* right = new QVBoxLayout;
    right->addWidget(buildModeButtons());
    m_panel = new RecorderPanel(m_controller, m_screen, central);
    right->addWidget(m_panel);
    right->addStretch(1);
    columns->addLayout(right);
    setCentralWidget(central);
    buildMenus();
    // Locking needs m_panel and the menus to exist already, which is why this comes after
    // buildMenus and the panel's construction.
    for (QWidget* w : m_panel->lockedWhileRecording()) lockWhileRecording(w);
    lockWhileRecording(m_scroll);

    connect(m_scroll, &QScrollBar::valueChanged, &m_controller, &RecorderController::setScrollOffset);
    connect(m_previous, &QPushButton::clicked, &m_controller, &RecorderController::PreviousPage);
    connect(m_next, &QPushButton::clicked, &m_controller, &RecorderController::NextPage);
    connect(&m_controller, &RecorderController::recordingChanged, this, &RecorderWindow::syncRecording);
    connect(&m_controller, &RecorderController::statusChanged, this, &RecorderWindow::syncStatus);
    // controlsChanged can move the offset, and the blocker keeps setValue from emitting
    // valueChanged, which would call setScrollOffset with the value just read.
    connect(&m_controller, &RecorderController::controlsChanged, this, [this] {
        const QSignalBlocker block(m_scroll);
        m_scroll->setValue(m_controller.state().scrollOffset);
    });
    // While the file is read, the central widget and the menus are disabled and the status shows
    // the percentage. When reading ends, the status text returns to the controller's current
    // status.
    connect(&m_controller, &RecorderController::indexProgress, this, [this](bool shown, int percent) {
        // A large file is being read: the window waits for it.
        centralWidget()->setEnabled(!shown);
        menuBar()->setEnabled(!shown);
        m_status->setText(shown ? QStringLiteral("  Reading the file... %1%").arg(percent)
                                : m_controller.state().status);
    });
    // The window starts in the stopped look: every locked item enabled, the normal cursor, and
    // status, title and page buttons taken from the controller's state.
    syncRecording(false);
    syncStatus();
}

RecorderWindow::~RecorderWindow() = default;

QWidget* RecorderWindow::buildModeButtons() {
    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(4, 4, 4, 4);
    struct Mode {
        const char* caption;
        const char* name;
    };
    const Mode modes[] = {{"Oscilloscope", "oscilloscopeButton"},
                          {"Spectrum Analyzer", "spectrumButton"},
                          {"Transient Recorder", "recorderButton"},
                          {"Circuit Analyzer", "analyzerButton"}};
    for (const Mode& m : modes) {
        auto* b = new QPushButton(QString::fromLatin1(m.caption), panel);
        b->setObjectName(QString::fromLatin1(m.name));
        b->setCheckable(true);
        b->setMinimumWidth(110);
        layout->addWidget(b);
        // The mode buttons are locked as well, so the mode cannot be switched during a recording.
        lockWhileRecording(b);
    }
    auto* recorder = panel->findChild<QPushButton*>(QStringLiteral("recorderButton"));
    recorder->setChecked(true);
    // A click on the current mode would uncheck the checkable button, so it checks itself again.
    connect(recorder, &QPushButton::clicked, recorder, [recorder] { recorder->setChecked(true); });
    panel->findChild<QPushButton*>(QStringLiteral("analyzerButton"))
        ->setVisible(false); // not in this configuration
    // The oscilloscope button emits leaveRequested(false) and the spectrum button
    // leaveRequested(true); the window itself switches nothing.
    connect(panel->findChild<QPushButton*>(QStringLiteral("oscilloscopeButton")), &QPushButton::clicked, this,
            [this](bool) { emit leaveRequested(false); });
    connect(panel->findChild<QPushButton*>(QStringLiteral("spectrumButton")), &QPushButton::clicked, this,
            [this](bool) { emit leaveRequested(true); });
    return panel;
}

void RecorderWindow::buildMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    m_fileMenu = file;
    lockWhileRecording(file->addAction(QStringLiteral("&Open Image..."), this, &RecorderWindow::openImage));
    lockWhileRecording(
        file->addAction(QStringLiteral("Open Da&ta..."), &m_controller, &RecorderController::OpenDataFile));
    file->addSeparator();
    lockWhileRecording(file->addAction(QStringLiteral("&Save Image..."), this, &RecorderWindow::saveImage));
    // m_saveData is kept for two uses: syncStatus enables it from saveDataEnabled, and the print
    // items are inserted before it.
    m_saveData =
        file->addAction(QStringLiteral("Save &Data..."), &m_controller, &RecorderController::N1Click);
    lockWhileRecording(m_saveData);
    // "&Print..." and "P&rint Setup..." come before "Save &Data...", idle while recording.
    m_print = new PrintPreview(PrintKind::Recorder, m_prompts, this);
    m_print->setSource([this] { return m_screen.canvas().image(); });
    m_print->addMenuItems(*file, m_saveData, QStringLiteral("&Print..."), QStringLiteral("P&rint Setup..."));
    // The print items were inserted just before Save Data, so they are the two actions at
    // saveDataAt - 1 and saveDataAt - 2. Locking them by position depends on that insertion.
    const QList<QAction*> fileItems = file->actions();
    const qsizetype saveDataAt = fileItems.indexOf(m_saveData);
    lockWhileRecording(fileItems.at(saveDataAt - 1));
    lockWhileRecording(fileItems.at(saveDataAt - 2));
    lockWhileRecording(
        file->addAction(QStringLiteral("&AutoSave Data..."), &m_controller, &RecorderController::N2Click));
    file->addSeparator();
    file->addAction(QStringLiteral("E&xit"), this, &QWidget::close);

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    edit->addAction(QStringLiteral("&Copy"), this, &RecorderWindow::copyImage);
    m_paste = edit->addAction(QStringLiteral("&Paste"), this, &RecorderWindow::pasteImage);
    // Paste is enabled only while the clipboard holds an image. This is checked again when the
    // menu opens and whenever the clipboard changes.
    auto syncPaste = [this] { m_paste->setEnabled(images::clipboardHasImage()); };
    connect(edit, &QMenu::aboutToShow, this, syncPaste);
    // Without a clipboard, Paste is still checked each time the Edit menu opens.
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        connect(clipboard, &QClipboard::dataChanged, this, syncPaste);
    syncPaste();
    // Disabling the menu's own action disables the whole Edit menu, Copy included.
    lockWhileRecording(edit->menuAction());

    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    auto* markers = new QActionGroup(view);
    // At most one marker item is checked, and the checked one can be unchecked to leave none.
    markers->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    const std::pair<const char*, RecorderScreen::Markers> items[] = {
        {"&Markers  dV && t", RecorderScreen::Markers::Time},
        {"M&arkers  dV && dt", RecorderScreen::Markers::TimeDifference}};
    for (auto [caption, kind] : items) {
        QAction* a = view->addAction(QString::fromLatin1(caption));
        a->setCheckable(true);
        markers->addAction(a);
        connect(a, &QAction::toggled, this, [this, kind = kind](bool on) {
            // Unchecking sets Off only if the screen still shows that kind. When the other item is
            // chosen, its check has set the new kind, so the old item's toggled(false) leaves it
            // alone in either signal order.
            if (on)
                m_screen.setMarkers(kind);
            else if (m_screen.markers() == kind)
                m_screen.setMarkers(RecorderScreen::Markers::Off);
        });
    }
    view->addSeparator();
    QAction* bright = view->addAction(QStringLiteral("Bright &Grid"));
    bright->setCheckable(true);
    bright->setChecked(m_screen.brightGrid());
    connect(bright, &QAction::toggled, this, [this](bool on) { m_screen.BrightGrid1Click(on); });
    QAction* rate = view->addAction(QStringLiteral("Sample &Rate"));
    rate->setCheckable(true);
    rate->setChecked(m_screen.sampleRateShown());
    connect(rate, &QAction::toggled, this, [this](bool on) { m_screen.SampleRate1Click(on); });
    // The screen's settings can change outside this menu, so the checks are read again each time
    // it opens. The marker items are blocked so that re-checking them does not call setMarkers.
    connect(view, &QMenu::aboutToShow, this, [this, bright, rate, markers] {
        bright->setChecked(m_screen.brightGrid());
        rate->setChecked(m_screen.sampleRateShown());
        const QList<QAction*> items = markers->actions(); // the markers may have been recalled
        for (int i = 0; i < items.size(); ++i) {
            const QSignalBlocker block(items[i]);
            items[i]->setChecked(m_screen.markers() == (i == 0 ? RecorderScreen::Markers::Time
                                                               : RecorderScreen::Markers::TimeDifference));
        }
    });
    lockWhileRecording(view->menuAction());

    QMenu* options = menuBar()->addMenu(QStringLiteral("&Options"));
    // Colors only emits colorsRequested; the window opens no dialog itself.
    options->addAction(QStringLiteral("&Colors..."), this, &RecorderWindow::colorsRequested);
    lockWhileRecording(options->menuAction());

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->addAction(QStringLiteral("Transient Recorder Help"), this,
                    [this] { openHelpPage(QStringLiteral("recorder.html"), m_prompts); });
    help->addAction(QStringLiteral("&About..."), this, &RecorderWindow::aboutRequested);
    lockWhileRecording(help->menuAction());
}

// A null item is ignored. The item's enabled state follows whether the controller is recording at
// the moment it is added.
void RecorderWindow::lockWhileRecording(QObject* item) {
    if (!item) return;
    m_locked << item;
    setLocked(item, m_controller.recording());
}

void RecorderWindow::syncRecording(bool recording) {
    // Items destroyed since they were added leave a null QPointer and are skipped.
    for (const QPointer<QObject>& item : m_locked)
        if (item) setLocked(item, recording);
    // The window is busy while recording, except for the button that stops it.
    if (recording) {
        // The busy cursor is inherited by every child of the central widget, so Run and Single set
        // the arrow back, since one of them stops the recording.
        centralWidget()->setCursor(Qt::BusyCursor);
        m_panel->runButton()->setCursor(Qt::ArrowCursor);
        m_panel->singleButton()->setCursor(Qt::ArrowCursor);
    } else {
        centralWidget()->unsetCursor();
    }
    syncStatus();
}

void RecorderWindow::syncStatus() {
    const RecorderState& s = m_controller.state();
    setWindowTitle(s.caption);
    m_status->setText(s.status);
    QFont font = m_status->font();
    font.setBold(!s.stopped);
    m_status->setFont(font);
    QPalette palette = centralWidget()->palette();
    // The palette starts from the central widget's, so when stopped the status label gets the
    // normal background again instead of keeping the red.
    if (!s.stopped) palette.setColor(QPalette::Window, QColor(255, 0, 0));
    m_status->setPalette(palette);
    // The page buttons work only when stopped, not reading a file, and allowed by the state's
    // previous or next flag.
    const bool idle = s.stopped && !m_controller.indexing();
    m_previous->setEnabled(idle && s.previousEnabled);
    m_next->setEnabled(idle && s.nextEnabled);
    m_saveData->setEnabled(m_controller.saveDataEnabled());
}

// close() runs closeEvent before returning, and closeEvent reads m_modeSwitch to leave out
// programCloseRequested. The flag is cleared afterwards so that a later close ends the program
// again.
void RecorderWindow::closeForModeSwitch() {
    m_modeSwitch = true;
    close();
    m_modeSwitch = false;
}

void RecorderWindow::closeEvent(QCloseEvent* event) {
    // Any close stops the recording first, whether it ends the program or switches mode.
    m_controller.stopRecording();
    event->accept();
    if (!m_modeSwitch) emit programCloseRequested();
}

// ---------------------------------------------------------------- images and help

void RecorderWindow::copyImage() {
    images::copyToClipboard(m_screen.canvas().image());
}

// A clipboard without an image gives a null picture, which is ignored.
void RecorderWindow::pasteImage() {
    const QImage picture = images::clipboardImage();
    if (!picture.isNull()) m_screen.drawPicture(picture);
}

void RecorderWindow::saveImage() {
    const QString path = m_prompts.saveFileName({QStringLiteral("Save Image"),
                                                 m_controller.documentsFolder,
                                                 kImageFilter,
                                                 QStringLiteral("png"),
                                                 {}});
    // An empty path means the dialog was cancelled.
    if (path.isEmpty()) return;
    QString error;
    if (!images::save(m_screen.canvas().image(), path, &error)) m_prompts.fileError(error);
}

void RecorderWindow::openImage() {
    const QString path = m_prompts.openFileName({QStringLiteral("Open Image"),
                                                 m_controller.documentsFolder,
                                                 kImageFilter,
                                                 QStringLiteral("png"),
                                                 {}});
    if (path.isEmpty()) return;
    QString error;
    // open returns no picture on failure and fills error, which is then shown.
    if (const auto picture = images::open(path, &error))
        m_screen.drawPicture(*picture);
    else
        m_prompts.fileError(error);
}

} // namespace tarvik
