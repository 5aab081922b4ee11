/*
 * Binds keys of a settings file to the live state of the oscilloscope, spectrum analyzer,
 * recorder, generator and mode switches, and adds the menu entries that save and recall such
 * files. Each binding tells SettingsFile how to read a key (down, value or text) and, for many
 * keys, how to apply it on recall (click, toggle, move or set). Keys bound with state only are
 * written but have no action of their own. Settings that need several keys at once, such as
 * persistence, the generator values and the mode switches, go through m_file.steps. The
 * constructor binds everything once, and bindModes needs the program's recorder mode to exist by
 * then.
 */
#include "app/gui/SettingsFiles.h"

#include "app/gui/Program.h"
#include "app/gui/RecorderMode.h"
#include "recorder/RecorderTables.h"
#include "ui/gui/BigScreenWindow.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <cstdio>

namespace tarvik {

using settings::Binding;

// Used by both the save and the recall dialogs; upper-case extensions match as well.
const QString SettingsFiles::kFilter = QStringLiteral("Setup file (*.set *.SET);;All files (*)");

namespace {

// The range keys of a channel, "5V" .. "0.1V" in the range table's order.
constexpr const char* kRangeKeys[kRanges] = {"3V", "1V", "0.3V", "0.1V", "30mV", "10mV"};
// Shared by the oscilloscope and recorder channels, in the same order in both.
constexpr std::pair<const char*, Coupling> kCouplingKeys[] = {
    {"AC", Coupling::AC}, {"DC", Coupling::DC}, {"GND", Coupling::GND}};

// A button of a group or a check item: down (checked) while `current` says so; `select` is its click.
template <class Current, class Select> Binding choice(Current current, Select select) {
    Binding b;
    b.down = current;
    b.click = select;
    return b;
}

// Only down is set, so the key is written from the state and gets no click, toggle or move.
Binding stateOnly(std::function<bool()> down) {
    Binding b;
    b.down = std::move(down);
    return b;
}

// For check items: toggle receives a bool, unlike the argument-less click of choice().
Binding toggleOf(std::function<bool()> down, std::function<void(bool)> toggle) {
    Binding b;
    b.down = std::move(down);
    b.toggle = std::move(toggle);
    return b;
}

// range is a function so that a slider's limits can follow the current state, as the horizontal
// trigger position's do.
Binding slider(std::function<int()> value, std::function<void(int)> move,
               std::function<std::pair<int, int>()> range) {
    Binding b;
    b.value = std::move(value);
    b.move = std::move(move);
    b.range = std::move(range);
    return b;
}

// The limits are captured by value; fixedRange(-128, 127) always returns {-128, 127}.
std::function<std::pair<int, int>()> fixedRange(int low, int high) {
    return [low, high] { return std::pair{low, high}; };
}

} // namespace

SettingsFiles::SettingsFiles(Program& program, Prompts& prompts, QString dataFolder, QString documentsFolder,
                             QString commandLineFile, QObject* parent)
    : QObject(parent), m_program(program), m_prompts(prompts), m_dataFolder(std::move(dataFolder)),
      m_documentsFolder(std::move(documentsFolder)), m_commandLineFile(std::move(commandLineFile)) {
    // bindModes calls m_program.recorderMode(), which dereferences the program's recorder mode, so
    // that object must exist before this one is built.
    bindScope();
    bindSpectrum();
    bindRecorder();
    bindGenerator();
    bindModes();
}

QString SettingsFiles::lastSettingsPath() const {
    // A data folder "/d" gives "/d/" followed by SettingsFile::kLastSettingsName.
    return m_dataFolder + QLatin1Char('/') + QLatin1String(SettingsFile::kLastSettingsName);
}

// ---------------------------------------------------------------- bindings

void SettingsFiles::bindScope() {
    ScopeController& scope = m_program.scope();
    ScopeScreen& screen = m_program.screen();
    const ScopeState& s = scope.state();
    SettingsFile& f = m_file;

    // Persistence: the state for saving; the recall is one step.
    f.bind("Persistence", "NormalPersistence", stateOnly([&s] { return s.persistence.mode == 1; }));
    f.bind("Persistence", "Persistence_with_Intensity_Grading",
           stateOnly([&s] { return s.persistence.mode == 2; }));
    f.bind("Persistence", "VariablePersistence", stateOnly([&s] { return s.persistence.mode == 3; }));
    // Binds a text key to one QString member of the current persistence settings through a pointer
    // to member, read afresh at each save.
    auto text = [&f](const char* key, QString PersistenceSettings::*field, ScopeController& scope) {
        Binding b;
        b.text = [&scope, field] { return scope.persistenceSettings().*field; };
        f.bind("Persistence", key, b);
    };
    text("Number_of_Acquisitions", &PersistenceSettings::acquisitions, scope);
    text("LowColor", &PersistenceSettings::low, scope);
    text("HighColor", &PersistenceSettings::high, scope);
    // One Binding is used for both durations; only its value reader changes between the two bind
    // calls.
    Binding duration;
    duration.value = [&s] { return s.persistence.variableDuration; };
    f.bind("Persistence", "Duration", duration);
    duration.value = [&s] { return s.persistence.gradedDuration; };
    f.bind("Persistence", "Duration2", duration);
    // On recall the persistence keys arrive together as one PersistenceSettings and are applied in
    // this order: mode, then acquisition count and colours, then the two durations.
    f.steps.persistence = [&scope](const PersistenceSettings& p) {
        scope.restorePersistenceMode(p); // none checked: the mode stays
        scope.persistenceOk(p.acquisitions, p.low, p.high);
        scope.setVariableDuration(p.variableDuration); // a value outside the choices is ignored
        scope.setGradedDuration(p.gradedDuration);
    };

    f.bind("Interpolation", "Linear",
           toggleOf([&s] { return s.linearInterpolation; },
                    [&scope](bool on) { scope.setLinearInterpolation(on); }));

    // Channel 0 uses section CH1 and channel 1 uses CH2.
    for (int ch = 0; ch < 2; ++ch) {
        const char* section = ch == 0 ? "CH1" : "CH2";
        f.bind(section, "On",
               toggleOf([&s, ch] { return s.channel[ch].on; },
                        [&scope, ch](bool on) { scope.setChannelOn(ch, on); }));
        // The probe buttons are hidden and do nothing: saved as they stand at start.
        f.bind(section, "x1", stateOnly([] { return true; }));
        f.bind(section, "x10", stateOnly([] { return false; }));
        // One key per coupling, each down only when the channel has that coupling, so at most one
        // of AC, DC and GND is written down.
        for (auto [key, coupling] : kCouplingKeys)
            f.bind(section, key,
                   choice([&s, ch, c = coupling] { return s.channel[ch].coupling == c; },
                          [&scope, ch, c = coupling] { scope.setCoupling(ch, c); }));
        // Key r is down when the channel's range index is r; range index 2, for example, writes
        // "0.3V" down.
        for (int r = 0; r < kRanges; ++r)
            f.bind(section, kRangeKeys[r],
                   choice([&s, ch, r] { return s.channel[ch].range == r; },
                          [&scope, ch, r] { scope.selectRange(ch, r); }));
        // Channel positions run from -128 to 127.
        f.bind(section, "Position",
               slider([&s, ch] { return s.channel[ch].position; },
                      [&scope, ch](int v) { scope.setPosition(ch, v); }, fixedRange(-128, 127)));
    }

    // The click flips the scope markers rather than setting them to a given state.
    f.bind("DSO_Markers", "Markers_1",
           choice([&screen] { return screen.scopeMarkers(); },
                  [&screen] { screen.setScopeMarkers(!screen.scopeMarkers()); }));

    const std::pair<const char*, MathView> math[] = {
        {"CH1+CH2", MathView::Sum},   {"CH1-CH2", MathView::Difference}, {"Multi", MathView::Product},
        {"Divi", MathView::Quotient}, {"XY_Plot", MathView::XY},         {"CH2_Invert", MathView::InvertCh2}};
    for (auto [key, view] : math)
        f.bind("Math", key,
               choice([&s, v = view] { return s.mathSelection == v; },
                      [&scope, v = view] { scope.selectMathView(v); }));
    // The math button is only noted here: set stores the file's value and raises m_mathButtonRead,
    // and steps.finish applies it.
    Binding button = stateOnly([&s] { return s.mathButtonDown; });
    button.set = [this](bool down) {
        m_mathButton = down;
        m_mathButtonRead = true;
    };
    f.bind("Math", "Button", button);

    // A count of 0 is written as "Off" and the others as their number, so 16 becomes key "16".
    for (int count : {0, 2, 4, 8, 16, 32, 64, 128}) {
        const QByteArray key = count ? QByteArray::number(count) : QByteArray("Off");
        f.bind("Average", key.constData(),
               choice([&s, count] { return s.acq.averaging == count; },
                      [&scope, count] { scope.setAveraging(count); }));
    }

    // Each readout click flips its own readout and passes the other unchanged.
    f.bind("View", "RMS_Value",
           choice([&s] { return s.rmsShown; },
                  [&scope, &s] { scope.setReadoutsShown(!s.rmsShown, s.dBmShown); }));
    f.bind("View", "dBm_Value",
           choice([&s] { return s.dBmShown; },
                  [&scope, &s] { scope.setReadoutsShown(s.rmsShown, !s.dBmShown); }));
    f.bind("View", "Sample_Rate",
           choice([&s] { return s.sampleRateShown; },
                  [&scope, &s] { scope.setSampleRateShown(!s.sampleRateShown); }));
    f.bind(
        "View", "DotJoin",
        choice([&screen] { return screen.dotJoin(); }, [&screen] { screen.setDotJoin(!screen.dotJoin()); }));
    f.bind("View", "ClearDisplay",
           choice([&s] { return s.acq.clearDisplayOnRun; },
                  [&scope, &s] { scope.setClearDisplayOnRun(!s.acq.clearDisplayOnRun); }));

    // The Time keys are taken from the "Time" section of the settings layout, each mapped to a
    // timebase row by its own name.
    for (const settings::Section& section : settings::layout()) {
        if (qstrcmp(section.name, "Time") != 0) continue;
        for (const settings::Key& k : section.keys) {
            const int row = timebaseRowIndex(k.name);
            f.bind("Time", k.name,
                   choice([&s, row] { return s.timebase.row == row; },
                          [&scope, row] { scope.selectTimebase(row); }));
        }
    }

    // On and Off are separate keys, and each click sets its own state.
    f.bind("Trigger", "On", choice([&s] { return s.trigger.on; }, [&scope] { scope.setTriggerOn(true); }));
    f.bind("Trigger", "Off", choice([&s] { return !s.trigger.on; }, [&scope] { scope.setTriggerOn(false); }));
    f.bind("Trigger", "CH1",
           choice([&s] { return s.trigger.source == trig::SourceCh1; },
                  [&scope] { scope.setTriggerSource(trig::SourceCh1); }));
    f.bind("Trigger", "CH2",
           choice([&s] { return s.trigger.source == trig::SourceCh2; },
                  [&scope] { scope.setTriggerSource(trig::SourceCh2); }));
    // The external source is only written; it has no recall action.
    f.bind("Trigger", "Ext", stateOnly([&s] { return s.trigger.source == trig::SourceExt; }));
    f.bind("Trigger", "Up",
           choice([&s] { return s.trigger.rising; }, [&scope] { scope.setTriggerEdge(true); }));
    f.bind("Trigger", "Down",
           choice([&s] { return !s.trigger.rising; }, [&scope] { scope.setTriggerEdge(false); }));
    // The trigger level runs from 0 to 255.
    f.bind("Trigger", "Position",
           slider([&s] { return s.trigger.level; }, [&scope](int v) { scope.setTriggerLevel(v); },
                  fixedRange(0, 255)));
    // The limits are read from the state when asked, so they follow the position range of the
    // current time base.
    f.bind("Trigger", "Position_x",
           slider([&s] { return s.timebase.position; }, [&scope](int v) { scope.setHorizontalPosition(v); },
                  [&s] {
                      return std::pair{s.timebase.positionRange.minimum, s.timebase.positionRange.maximum};
                  }));
    // The click flips the noise reject.
    f.bind("Trigger", "HF_Reject",
           choice([&s] { return s.trigger.noiseReject; },
                  [&scope, &s] { scope.setNoiseReject(!s.trigger.noiseReject); }));
}

void SettingsFiles::bindSpectrum() {
    SpectrumAnalyzer& analyzer = m_program.analyzer();
    ScopeScreen& screen = m_program.screen();
    const ScopeState& s = m_program.scope().state();
    SettingsFile& f = m_file;

    // The span buttons follow the time base (they share its rows): saved, never recalled.
    constexpr std::pair<const char*, const char*> spans[] = {
        {"120Hz", "120Hz"},   {"300Hz", "300Hz"},  {"600Hz", "125Hz"},    {"1.2kHz", "250Hz"},
        {"3kHz", "625Hz"},    {"6kHz", "1.25kHz"}, {"12kHz", "2.5kHz"},   {"30kHz", "6.25kHz"},
        {"60kHz", "12.5kHz"}, {"120kHz", "25kHz"}, {"300kHz", "62.5kHz"}, {"0.6MHz", "125kHz"},
        {"1.2MHz", "1.2M"},   {"3MHz", "3M"},      {"6MHz", "6M"},        {"12MHz", "12M"},
        {"25MHz", "25M"}};
    // A span key is down when the current time-base row's spectrumCaption equals the pair's second
    // string; a row captioned "125Hz" writes "600Hz" down.
    for (auto [key, caption] : spans)
        f.bind("FFT", key, stateOnly([&s, c = std::string_view(caption)] {
                   return timebaseTable()[s.timebase.row].spectrumCaption == c;
               }));

    // "Lin" has no action: the linear axis does not come back.
    f.bind("FFT_Lin_Log", "Lin", choice([&analyzer] { return !analyzer.spectrum().logAxis(); }, [] {}));
    f.bind("FFT_Lin_Log", "Log",
           choice([&analyzer] { return analyzer.spectrum().logAxis(); }, [&analyzer] { analyzer.Log(); }));
    // Zoom keys x1, x2, x4 and x8; key xN is down when zoomButtonDown() returns N.
    for (int factor : {1, 2, 4, 8}) {
        const QByteArray key = "x" + QByteArray::number(factor);
        f.bind("FFT_Zoom", key.constData(),
               choice([&analyzer, factor] { return analyzer.zoomButtonDown() == factor; },
                      [&analyzer, factor] { analyzer.zoomButton(factor); }));
    }
    // The sixth window has no key.
    const std::pair<const char*, SpectrumWindow> windows[] = {{"Rectangle", SpectrumWindow::Rectangle},
                                                              {"Bartlett", SpectrumWindow::Bartlett},
                                                              {"Hamming", SpectrumWindow::Hamming},
                                                              {"Hanning", SpectrumWindow::Hanning},
                                                              {"Blackman", SpectrumWindow::Blackman}};
    for (auto [key, window] : windows)
        f.bind("FFT_Window", key,
               choice([&analyzer, w = window] { return analyzer.spectrum().window() == w; },
                      [&analyzer, w = window] { analyzer.selectWindow(w); }));
    // Clicking an option already in force turns averaging off: clicking Maximum while Maximum is
    // on gives Off, and otherwise it selects Maximum.
    const std::pair<const char*, SpectrumAveraging> options[] = {
        {"Maximum", SpectrumAveraging::Maximum},
        {"Average", SpectrumAveraging::RmsAverage},
        {"VectorAverage", SpectrumAveraging::VectorAverage}};
    for (auto [key, mode] : options)
        f.bind("FFT_Options", key,
               choice([&analyzer, m = mode] { return analyzer.spectrum().averaging() == m; },
                      [&analyzer, m = mode] {
                          const bool on = analyzer.spectrum().averaging() == m;
                          analyzer.setAveraging(on ? SpectrumAveraging::Off : m);
                      }));
    // The markers follow the same rule: clicking the kind already shown switches the markers off.
    const std::pair<const char*, SpectrumMarkers> markers[] = {{"Markers_1", SpectrumMarkers::Level},
                                                               {"Markers_2", SpectrumMarkers::Difference}};
    for (auto [key, kind] : markers)
        f.bind("FFT_Markers", key,
               choice([&screen, k = kind] { return screen.spectrumMarkers() == k; },
                      [&screen, k = kind] {
                          const bool on = screen.spectrumMarkers() == k;
                          screen.setSpectrumMarkers(on ? SpectrumMarkers::Off : k);
                      }));
}

// Repeats the oscilloscope channel bindings under Rec_CH1 and Rec_CH2, then adds the recorder's
// time base and markers.
void SettingsFiles::bindRecorder() {
    RecorderController& recorder = m_program.recorder();
    RecorderScreen& screen = m_program.recorderScreen();
    const RecorderState& s = recorder.state();
    SettingsFile& f = m_file;
    for (int ch = 0; ch < 2; ++ch) {
        const char* section = ch == 0 ? "Rec_CH1" : "Rec_CH2";
        f.bind(section, "On",
               toggleOf([&s, ch] { return s.channel[ch].on; },
                        [&recorder, ch](bool on) { recorder.setChannelOn(ch, on); }));
        for (auto [key, coupling] : kCouplingKeys)
            f.bind(section, key,
                   choice([&s, ch, c = coupling] { return s.channel[ch].coupling == c; },
                          [&recorder, ch, c = coupling] { recorder.setCoupling(ch, c); }));
        for (int r = 0; r < kRanges; ++r)
            f.bind(section, kRangeKeys[r],
                   choice([&s, ch, r] { return s.channel[ch].range == r; },
                          [&recorder, ch, r] { recorder.selectRange(ch, r); }));
        f.bind(section, "Position",
               slider([&s, ch] { return s.channel[ch].position; },
                      [&recorder, ch](int v) { recorder.setPosition(ch, v); }, fixedRange(-128, 127)));
    }
    // One key per recorder time-base row, named after that row's label.
    for (int row = 0; row < kRecorderTimebaseRows; ++row) {
        const std::string_view label = recorderTimebaseTable()[row].label;
        f.bind("Rec_Time", QByteArray(label.data(), qsizetype(label.size())).constData(),
               choice([&s, row] { return s.timebaseRow == row; },
                      [&recorder, row] { recorder.selectTimebase(row); }));
    }
    using Markers = RecorderScreen::Markers;
    // Clicking the current marker kind switches the markers off; any other kind is selected.
    for (auto [key, kind] :
         {std::pair{"Markers_1", Markers::Time}, std::pair{"Markers_2", Markers::TimeDifference}})
        f.bind("Rec_Markers", key,
               choice([&screen, k = kind] { return screen.markers() == k; },
                      [&screen, k = kind] { screen.setMarkers(screen.markers() == k ? Markers::Off : k); }));
}

void SettingsFiles::bindGenerator() {
    GeneratorController& generator = m_program.generator();
    const GeneratorState& s = generator.state();
    SettingsFile& f = m_file;
    // Ranges 8 .. 1.
    constexpr const char* ranges[] = {"500kHz", "50kHz", "5kHz", "500Hz", "50Hz", "5Hz", "0.5Hz", "0.05Hz"};
    // The names run from the highest range down: i = 0 ("500kHz") binds range kFrequencyRanges,
    // and each later name binds the range one lower.
    for (int i = 0; i < kFrequencyRanges; ++i) {
        const int range = kFrequencyRanges - i;
        f.bind("Freq", ranges[i],
               choice([&s, range] { return s.range == range; },
                      [&generator, range] { generator.selectRange(range); }));
    }
    for (auto [key, kind] : {std::pair{"Sine", WaveKind::Sine}, std::pair{"Square", WaveKind::Square},
                             std::pair{"Triangle", WaveKind::Triangle}})
        f.bind("Wave", key,
               choice([&s, k = kind] { return s.isDown(k); },
                      [&generator, k = kind] { generator.selectKind(k); }));
    // LIB is only written; no library waveform is chosen from it.
    f.bind("Wave", "LIB", stateOnly([&s] { return s.moreDown(); }));
    // Offset runs 0 to 255, symmetry 10 to 90 and the amplitude slider 6 to 256.
    f.bind("Signal", "Offset",
           slider([&s] { return s.offsetSlider; }, [&generator](int v) { generator.setOffsetSlider(v); },
                  fixedRange(0, 255)));
    f.bind("Signal", "Symmetry",
           slider([&s] { return s.dutySlider; }, [&generator](int v) { generator.setDutySlider(v); },
                  fixedRange(10, 90)));
    f.bind("Signal", "Amplitude_position",
           slider([&s] { return s.amplitudeSlider; },
                  [&generator](int v) { generator.placeAmplitudeSlider(v); }, fixedRange(6, 256)));
    // Frequency and amplitude are written as text through settings::floatText; on recall they come
    // back together through steps.generatorValues.
    Binding value;
    value.text = [&s] { return settings::floatText(s.frequency); };
    f.bind("Signal", "Frequency", value);
    value.text = [&s] { return settings::floatText(s.amplitude); };
    f.bind("Signal", "Amplitude", value);
    // Hands the controller's startupDone() to the settings file as the generator's active flag.
    f.steps.generatorActive = [this] { return m_program.controller().startupDone(); };
    f.steps.generatorValues = [&generator, &s](const settings::GeneratorValues& v) {
        // set_fg gets the recalled amplitude and frequency, with 0 between them.
        generator.set_fg(v.amplitude, 0, v.frequency);
        generator.selectRange(s.range); // the pressed range's handler again
    };
    // The last generator step runs the generator's Timer8Timer handler once.
    f.steps.generatorApply = [&generator] { generator.Timer8Timer(); };
}

void SettingsFiles::bindModes() {
    ScopeController& scope = m_program.scope();
    RecorderMode& recorder = m_program.recorderMode();
    SettingsFile& f = m_file;
    // Leaves the recorder if it is active; otherwise runs the scope's own oscilloscope-button
    // handler.
    auto toOscilloscope = [&scope, &recorder] {
        if (recorder.active())
            recorder.leave(false);
        else
            scope.SpeedButton22Click();
    };
    f.steps.oscilloscopeMode = toOscilloscope;
    f.steps.enterRecorder = [&recorder] { recorder.enter(); };
    // The recorder screen is marked for cleaning before either path switches to the spectrum
    // analyzer.
    f.steps.recorderToSpectrum = [this, &recorder, &scope] {
        m_program.recorderScreen().setCleanPending();
        if (recorder.active())
            recorder.leave(true);
        else
            scope.fft1Click();
    };
    f.bind("Device", "Scope", choice([&recorder] { return !recorder.active(); }, toOscilloscope));
    // FFT is written down only while the spectrum is on and the recorder is not active.
    f.bind("Device", "FFT",
           choice([&scope, &recorder] { return scope.state().spectrumOn && !recorder.active(); },
                  [&scope, &recorder] {
                      if (recorder.active())
                          recorder.leave(true);
                      else
                          scope.fft1Click();
                  }));
    f.bind("Device", "Recorder",
           choice([&recorder] { return recorder.active(); }, [&recorder] { recorder.enter(); }));
    // Generator is written down once start-up is done and has no recall action.
    f.bind("Device", "Generator", stateOnly([this] { return m_program.controller().startupDone(); }));

    f.steps.finish = [this, &scope] {
        const ScopeState& s = scope.state();
        // A Button key read during this recall wins, and without one the current button state is
        // kept. The flag is cleared so that the next recall starts without it.
        const bool button = m_mathButtonRead ? m_mathButton : s.mathButtonDown;
        m_mathButtonRead = false;
        // The button is pressed only when a math view is selected and released only if it is down,
        // so nothing changes when it already matches.
        if (button && s.mathSelection != MathView::None)
            scope.setMathButton(true);
        else if (!button && s.mathButtonDown)
            scope.setMathButton(false);
        ScopeScreen& screen = m_program.screen();
        screen.setBrightGrid(screen.brightGrid()); // cleaned and drawn with its grid colour
        // The big screen window is refreshed so that it shows the recalled state.
        m_program.bigScreenWindow().refresh();
    };
}

// ---------------------------------------------------------------- entry points

void SettingsFiles::addMenuItems(QMenu& fileMenu) {
    // The new items go before the last action with this text ("&&" is Qt's escaped ampersand). If
    // none matches, before stays null and insertActions appends them at the end.
    QAction* before = nullptr;
    for (QAction* a : fileMenu.actions())
        if (a->text() == QLatin1String("Restore Default Settings && Exit")) before = a;
    auto* save = new QAction(QStringLiteral("Save Oscilloscope Settings..."), &fileMenu);
    auto* recall = new QAction(QStringLiteral("Recall Oscilloscope Settings..."), &fileMenu);
    auto* last = new QAction(QStringLiteral("Save/Recall Last Oscilloscope Settings"), &fileMenu);
    // Save and recall are created hidden; only the check item is shown.
    save->setVisible(false);
    recall->setVisible(false);
    last->setCheckable(true);
    MenuOptions& menu = m_program.configuration().menu;
    last->setChecked(menu.saveRecallLastSettings);
    fileMenu.insertActions(before, {save, recall, last});
    // The separator goes after the three new items, between them and the restore item.
    fileMenu.insertSeparator(before);
    connect(save, &QAction::triggered, this, &SettingsFiles::SaveSettings1Click);
    connect(recall, &QAction::triggered, this, &SettingsFiles::RecallSettings1Click);
    // The check item only changes the configuration, which startupRecall reads.
    connect(last, &QAction::toggled, this, [&menu](bool on) { menu.saveRecallLastSettings = on; });
}

void SettingsFiles::addRecorderItems(QMenu& recorderFileMenu) {
    const QList<QAction*> items = recorderFileMenu.actions();
    // The new items go before the menu's last action; on an empty menu that is null and they are
    // appended.
    QAction* exit = items.isEmpty() ? nullptr : items.last();
    auto* save = new QAction(QStringLiteral("Save Settings..."), &recorderFileMenu);
    auto* recall = new QAction(QStringLiteral("Recall Settings..."), &recorderFileMenu);
    save->setVisible(false);
    recall->setVisible(false);
    recorderFileMenu.insertActions(exit, {save, recall});
    connect(save, &QAction::triggered, this, &SettingsFiles::SaveSettings1Click);
    connect(recall, &QAction::triggered, this, &SettingsFiles::RecallSettings1Click);
}

void SettingsFiles::SaveSettings1Click() {
    FileQuestion q;
    q.caption = QStringLiteral("Save Oscilloscope Settings");
    q.folder = m_dataFolder;
    q.filter = kFilter;
    q.defaultSuffix = QStringLiteral("set");
    // "*.set" is put in the dialog's file-name field.
    q.presetName = QStringLiteral("*.set");
    const QString path = m_prompts.saveFileName(q);
    // An empty path means the dialog was cancelled, and nothing is written.
    if (path.isEmpty()) return;
    QString error;
    // When save fails it fills error, which is shown as a warning.
    if (!m_file.save(path, &error)) m_prompts.warning(error);
}

void SettingsFiles::RecallSettings1Click() {
    FileQuestion q;
    q.caption = QStringLiteral("Recall Oscilloscope Settings");
    q.folder = m_dataFolder;
    q.filter = kFilter;
    recallChosen(m_prompts.openFileName(q));
}

void SettingsFiles::RecallSettings2() {
    FileQuestion q;
    q.caption = QStringLiteral("Recall Oscilloscope Settings");
    q.folder = m_documentsFolder;
    q.filter = kFilter;
    // A relative name is taken from the folder the program was started in.
    q.presetName = QFileInfo(m_commandLineFile).absoluteFilePath();
    // A headless run takes the preset file instead of cancelling, so a settings file named on the
    // command line is recalled without a screen.
    q.headlessTakesPreset = true;
    recallChosen(m_prompts.openFileName(q));
}

void SettingsFiles::recallChosen(const QString& path) {
    if (path.isEmpty()) { // cancelled: only the last step
        m_file.recall(nullptr);
        return;
    }
    // The path is shown with native separators, such as backslashes on Windows.
    if (!m_file.recall(path))
        m_prompts.warning(QStringLiteral("Cannot open settings file ") + QDir::toNativeSeparators(path));
}

void SettingsFiles::RecallSettings() {
    m_file.recall(lastSettingsPath()); // a first run has none: nothing to say
}

void SettingsFiles::SaveSettings() {
    QString error;
    // A failure is reported only on standard error, with no prompt.
    if (!m_file.save(lastSettingsPath(), &error))
        std::fprintf(stderr, "tarvik: the last settings were not saved: %s\n", qPrintable(error));
}

void SettingsFiles::startupRecall() {
    // A file named on the command line comes first; the last settings are recalled only when there
    // is no such file and the menu option is checked.
    if (!m_commandLineFile.isEmpty())
        RecallSettings2();
    else if (m_program.configuration().menu.saveRecallLastSettings)
        RecallSettings();
}

} // namespace tarvik
