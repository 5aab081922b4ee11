/*
 * Carries out the oscilloscope's file and clipboard commands: each asks for a path through the
 * prompts, reads or writes the whole file, and shows any failure in the file error window. A data
 * file is saved from shownFrame, which gathers the frame's captions, zero levels, display record
 * and shown annotation. Opening one reads and checks the bytes first, then load puts the frame
 * into the controller's records and controls and starts a replayed Single. replayed moves m_stage
 * from Oscilloscope to Spectrum as each Single ends, and finishLoading returns it to Idle, leaves
 * the spectrum it visited, presses the math button again if needed and emits loaded.
 */
#include "files/ScopeFiles.h"

#include "base/SafeFile.h"
#include "files/HistoryFile.h"
#include "files/Images.h"
#include "files/SpectrumDataFile.h"

#include <QFileInfo>
#include <algorithm>

namespace tarvik {

namespace {

// Both letter cases of each pattern: names from other systems are often upper case.
const QString kTextFilter = QStringLiteral("Text file (*.txt *.TXT);;All files (*)");
const QString kLibraryFilter = QStringLiteral("Library file (*.lib *.LIB);;All files (*)");
const QString kHistoryFilter = QStringLiteral("History file (*.hst *.HST);;All files (*)");
const QString kSaveImageFilter = QStringLiteral("PNG (*.png *.PNG);;Bitmap file (*.bmp *.BMP)");
// The open filter differs from the save filter only in the bitmap entry's caption.
const QString kOpenImageFilter = QStringLiteral("PNG (*.png *.PNG);;Bitmap (*.bmp *.BMP)");

} // namespace

// Only references are kept, so the controller, screen, history, spectrum and prompts must outlive
// this object.
ScopeFiles::ScopeFiles(ScopeController& scope, ScopeScreen& screen, TraceHistory& history,
                       const Spectrum& spectrum, Prompts& prompts, QObject* parent)
    : QObject(parent), m_scope(scope), m_screen(screen), m_history(history), m_spectrum(spectrum),
      m_prompts(prompts) {}

// In spectrum mode this is false even with a frame shown, and saveFftDataEnabled is true instead.
bool ScopeFiles::saveDsoDataEnabled() const {
    return !m_scope.state().spectrumOn && m_scope.state().acq.frameShown;
}

bool ScopeFiles::saveFftDataEnabled() const {
    return m_scope.state().spectrumOn;
}

bool ScopeFiles::pasteEnabled() {
    return images::clipboardHasImage();
}

// Every caller takes an empty path as no choice and returns without doing anything.
QString ScopeFiles::askSave(const QString& caption, const QString& filter, const QString& suffix) {
    return m_prompts.saveFileName({caption, documentsFolder, filter, suffix, {}});
}

QString ScopeFiles::askOpen(const QString& caption, const QString& filter, const QString& suffix) {
    return m_prompts.openFileName({caption, documentsFolder, filter, suffix, {}});
}

void ScopeFiles::write(const QString& path, QByteArrayView bytes) {
    // A failed write is only reported, so callers need no check of their own.
    const FileWriteResult written = writeFileSafely(path, bytes);
    if (!written) m_prompts.fileError(fileWriteFailedMessage(path, written.reason));
}

// ---------------------------------------------------------------- data files

ScopeDataFrame ScopeFiles::shownFrame() const {
    const ScopeState& s = m_scope.state();
    ScopeDataFrame f;
    // The captions kept with the frame, not the controls' (which may have moved on since);
    // before any capture (a frame from a history file) the controls' own.
    const FrameCaptions& c = s.frameCaptions;
    // Precedence: the caption kept with the frame, else "5us" when the timebase value is 500, else
    // the timebase control's caption.
    f.timeDiv = !c.timeDiv.isEmpty()      ? c.timeDiv
                : s.timebase.value == 500 ? QStringLiteral("5us")
                                          : s.timebase.timeDivText;
    // Each channel falls back to its control's label on its own, so one kept caption and one
    // control label can be mixed.
    f.ranges = {c.ch1.isEmpty() ? s.channel[0].label : c.ch1, c.ch2.isEmpty() ? s.channel[1].label : c.ch2};
    // The file stores 255 minus the position value; a position of 128 is written as 127.
    f.zeroLevels = std::array<int, 2>{255 - s.zeroPositionValue(0), 255 - s.zeroPositionValue(1)};
    const auto& display = m_scope.records().display;
    // Only the first 2 x kChannelPoints values are taken, in the display record's order.
    f.record.assign(display.begin(), display.begin() + 2 * kChannelPoints);
    const ScopeScreen::Annotation& a = m_screen.annotation();
    // A single empty line counts as no text, so a shown but cleared annotation is not saved.
    const bool hasText = !(a.lines.isEmpty() || (a.lines.size() == 1 && a.lines.front().isEmpty()));
    if (a.shown && hasText) f.annotation = DataFileAnnotation{a.lines, a.x, a.y, a.transparent};
    return f;
}

void ScopeFiles::saveDsoData() {
    // The enable rule is checked again, so the command does nothing when its menu item would be
    // greyed.
    if (!saveDsoDataEnabled()) return;
    const QString path = askSave(QStringLiteral("Save DSO Data"), kTextFilter, QStringLiteral("txt"));
    if (path.isEmpty()) return;
    write(path, writeScopeData(shownFrame()));
}

void ScopeFiles::openDsoData() {
    // A second open during a replay is ignored; load would otherwise restart the stages while a
    // Single is still pending.
    if (loading()) return;
    const QString path = askOpen(QStringLiteral("Open DSO Data"), kTextFilter, QStringLiteral("txt"));
    if (path.isEmpty()) return;
    const QString name = QFileInfo(path).fileName();
    // The whole file is read and checked before anything changes.
    QString error;
    const std::optional<QByteArray> bytes = readFileBytes(path, kMaxScopeDataFileBytes, &error);
    if (!bytes) {
        m_prompts.fileError(error);
        return;
    }
    const ScreenGeometry& g = m_screen.geometry();
    // An annotation whose x or y is not a number is placed at the graticule's top-left corner.
    const ScopeDataReadResult read = readScopeData(*bytes, name, QPoint(g.left, g.top));
    if (!read.frame) {
        m_prompts.fileError(read.error);
        return;
    }
    load(*read.frame, name);
}

void ScopeFiles::load(const ScopeDataFrame& frame, const QString& fileName) {
    m_scope.stopAcquisition();
    m_mathWasDown = m_scope.state().mathButtonDown;
    // The math button is released for the replay; finishLoading presses it again when
    // m_mathWasDown is set.
    m_scope.setMathButton(false);
    // The captions name the file from now on, also on the way through the spectrum below.
    m_scope.setDataFileName(fileName);
    // Leaving the spectrum restores the record it saved: the file's frame comes after that.
    if (m_scope.state().spectrumOn) m_scope.SpeedButton22Click();

    FrameRecords& records = m_scope.records();
    // std::copy does not check sizes: the frame's record must not be longer than the display and
    // raw records. The display record is filled before the timebase and ranges change, and the raw
    // record after.
    std::copy(frame.record.begin(), frame.record.end(), records.display.begin());
    // A file with no GND line passes on no zero levels.
    m_scope.setStoredZeroLevels(frame.zeroLevels);
    m_scope.selectTimebase(frame.timeDiv);
    for (int ch = 0; ch < 2; ++ch)
        m_scope.selectRange(ch, rangeIndexForCaption(frame.ranges[ch].toStdString()));
    std::copy(frame.record.begin(), frame.record.end(), records.raw.begin());

    // Starting from the current annotation keeps its text and position when the frame has none; it
    // is only hidden.
    ScopeScreen::Annotation a = m_screen.annotation();
    a.shown = frame.annotation.has_value();
    if (frame.annotation) {
        a.lines = frame.annotation->lines;
        a.x = frame.annotation->x;
        a.y = frame.annotation->y;
        a.transparent = frame.annotation->transparent;
    }
    m_screen.setAnnotation(a);

    m_stage = Stage::Oscilloscope;
    m_scope.setFileReplay(true);
    // The callback is told whether the Single ended with a frame, and replayed decides the next
    // stage from that.
    m_scope.SingleClick([this](bool f) { replayed(f); });
}

void ScopeFiles::replayed(bool frame) {
    if (!frame) { // a capture of the user's took over
        finishLoading(false);
        return;
    }
    // The first replayed frame is followed by one Single in the spectrum, and that second frame
    // completes the load.
    if (m_stage == Stage::Oscilloscope) {
        // The spectrum of the frame once, then back.
        m_stage = Stage::Spectrum;
        m_scope.fft1Click();
        m_scope.SingleClick([this](bool f) { replayed(f); });
        return;
    }
    finishLoading(true);
}

void ScopeFiles::finishLoading(bool complete) {
    // Read before m_stage is reset: spectrum mode is left here only when the load reached the
    // Spectrum stage and it is still on.
    const bool spectrumVisit = m_stage == Stage::Spectrum;
    m_stage = Stage::Idle;
    m_scope.setFileReplay(false);
    if (spectrumVisit && m_scope.state().spectrumOn) m_scope.SpeedButton22Click();
    // Measurements run only after a complete replay and only when a measure consumer is set.
    if (complete && m_scope.consumers.measure) m_scope.consumers.measure(true); // readouts and parameters
    if (m_mathWasDown) m_scope.setMathButton(true);
    emit loaded(complete);
}

void ScopeFiles::saveFftData() {
    if (!saveFftDataEnabled()) return;
    const QString path = askSave(QStringLiteral("Save FFT Data"), kTextFilter, QStringLiteral("txt"));
    if (path.isEmpty()) return;
    const ScopeState& s = m_scope.state();
    const int channel = m_scope.spectrumChannel();
    const SpectrumFileView view{
        m_spectrum.levels(channel),         s.timebase.value, s.channel[channel].range, m_spectrum.logAxis(),
        std::max(1, s.timebase.startIndex), s.spectrumZoom,   s.spectrumPoints};
    write(path, spectrumDataText(view));
}

void ScopeFiles::exportWaveform(int channel) {
    // A channel outside 0..1 is ignored.
    if (channel < 0 || channel > 1) return;
    const QString path =
        askSave(QStringLiteral("Export Waveform %1").arg(channel + 1), kLibraryFilter, QStringLiteral("lib"));
    if (path.isEmpty()) return;
    const auto& display = m_scope.records().display;
    write(path, tarvik::exportWaveform(std::span<const std::int32_t>(
                    display.data() + (channel == 0 ? kCh1Base : 0), kChannelPoints)));
}

// ---------------------------------------------------------------- history

void ScopeFiles::SaveHistory1Click() {
    const QString path = askSave(QStringLiteral("Save History"), kHistoryFilter, QStringLiteral("hst"));
    if (path.isEmpty()) return;
    // History has its own writer, but a failure is reported just as write() does.
    const FileWriteResult written = writeHistoryFile(path, m_history);
    if (!written) m_prompts.fileError(fileWriteFailedMessage(path, written.reason));
}

void ScopeFiles::OpenHistory1Click() {
    const QString path = askOpen(QStringLiteral("Open History"), kHistoryFilter, QStringLiteral("hst"));
    if (path.isEmpty()) return;
    QString error;
    const auto records = readHistoryFile(path, &error);
    if (!records) {
        m_prompts.fileError(error);
        return;
    }
    // replaceAll runs only after the whole file has been read, so a bad file leaves the history
    // unchanged.
    m_history.replaceAll(*records);
}

// ---------------------------------------------------------------- images

void ScopeFiles::saveImage() {
    const QString path = askSave(QStringLiteral("Save Image"), kSaveImageFilter, QStringLiteral("png"));
    if (path.isEmpty()) return;
    QString error;
    if (!images::save(m_screen.canvas().image(), path, &error)) m_prompts.fileError(error);
}

void ScopeFiles::openImage() {
    const QString path = askOpen(QStringLiteral("Open Image"), kOpenImageFilter, QStringLiteral("png"));
    if (path.isEmpty()) return;
    QString error;
    const std::optional<QImage> picture = images::open(path, &error);
    if (!picture) {
        m_prompts.fileError(error);
        return;
    }
    m_scope.stopAcquisition(); // a frame would draw over the picture
    m_screen.showPicture(*picture);
}

void ScopeFiles::copyImage() {
    images::copyToClipboard(m_screen.canvas().image());
}

void ScopeFiles::pasteImage() {
    // The clipboard is checked again, since it may have changed after the menu was opened.
    if (!pasteEnabled()) return;
    m_screen.showPicture(images::clipboardImage());
}

} // namespace tarvik
