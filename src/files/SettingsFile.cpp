/*
 * Maps the settings INI file onto the controls. layout() lists every section and key with its
 * value type and how it is recalled, and bind ties one of them to a Binding of callbacks that read
 * or change a control. Saving loads the existing file first, then writes each bound key from its
 * control and each unbound key carried from the last recall. Recall drives the controls in a fixed
 * order through the steps callbacks, from oscilloscope to recorder, spectrum, final device and
 * generator, and always ends with steps.finish, even when the file cannot be read. Section and key
 * names are matched without regard to letter case.
 */
#include "files/SettingsFile.h"

#include "base/Numbers.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace tarvik {

namespace settings {

namespace {

using enum Type;
using enum Recall;

// Recorder channels have no x1 and x10 keys: false gives 13 keys and true gives 11, each ending
// with Position as a slider.
std::vector<Key> channelKeys(bool recorder) {
    std::vector<Key> keys{{"On", Bool, Toggle}};
    if (!recorder) keys.insert(keys.end(), {{"x1", Bool, Written}, {"x10", Bool, Written}});
    for (const char* k : {"AC", "DC", "GND", "3V", "1V", "0.3V", "0.1V", "30mV", "10mV"})
        keys.push_back({k, Bool, Group});
    keys.push_back({"Position", Int, Slider});
    return keys;
}

// Every key built here shares the same type, recall kind and absent-key rule.
std::vector<Key> keysOf(std::initializer_list<const char*> names, Type type, Recall recall,
                        AbsentKey absent = AbsentKey::Current) {
    std::vector<Key> keys;
    for (const char* n : names) keys.push_back({n, type, recall, absent});
    return keys;
}

} // namespace

// Built once on first use and never changed afterwards, so the Key pointers that bind stores stay
// valid for the program's life.
const std::vector<Section>& layout() {
    static const std::vector<Section> sections = [] {
        std::vector<Section> s;
        s.push_back({"Persistence",
                     {{"NormalPersistence", Bool, Custom},
                      {"Persistence_with_Intensity_Grading", Bool, Custom},
                      {"VariablePersistence", Bool, Custom},
                      {"Number_of_Acquisitions", String, Custom},
                      {"LowColor", String, Custom},
                      {"HighColor", String, Custom},
                      {"Duration", Int, Custom},
                      {"Duration2", Int, Custom}}});
        s.push_back({"Interpolation", {{"Linear", Bool, Toggle}}});
        s.push_back({"CH1", channelKeys(false)});
        s.push_back({"CH2", channelKeys(false)});
        s.push_back({"Rec_CH1", channelKeys(true)});
        s.push_back({"Rec_CH2", channelKeys(true)});
        s.push_back({"Rec_Markers", keysOf({"Markers_1", "Markers_2"}, Bool, Check)});
        s.push_back({"DSO_Markers", keysOf({"Markers_1"}, Bool, Check)});
        s.push_back({"FFT_Markers", keysOf({"Markers_1", "Markers_2"}, Bool, Check)});
        Section math{"Math",
                     keysOf({"CH1+CH2", "CH1-CH2", "Multi", "Divi", "XY_Plot", "CH2_Invert"}, Bool, Check)};
        // Button gets State recall, apart from the six check keys, so recall can restore it last,
        // after the device has been chosen.
        math.keys.push_back({"Button", Bool, State});
        s.push_back(math);
        s.push_back({"Average", keysOf({"Off", "2", "4", "8", "16", "32", "64", "128"}, Bool, Check)});
        // Opposite makes a missing key flip the check on recall; the other two keep their current
        // state.
        s.push_back({"View",
                     {{"RMS_Value", Bool, Check},
                      {"dBm_Value", Bool, Check, AbsentKey::Opposite},
                      {"Sample_Rate", Bool, Check, AbsentKey::Opposite},
                      {"DotJoin", Bool, Check},
                      {"ClearDisplay", Bool, Check, AbsentKey::Opposite}}});
        s.push_back({"Time", keysOf({"500ms", "200ms", "100ms", "50ms",  "20ms",  "10ms",  "5ms",
                                     "2ms",   "1ms",   "0.5ms", "0.2ms", "0.1ms", "50us",  "20us",
                                     "10us",  "5us",   "2us",   "1us",   "0.5us", "0.2us", "0.1us"},
                                    Bool, Group)});
        s.push_back({"Rec_Time", keysOf({"2000s", "1000s", "500s", "200s", "100s", "50s", "20s", "10s", "5s",
                                         "2s", "1s", "0.5s", "0.2s", "0.1s", "50ms", "20ms"},
                                        Bool, Group)});
        // The FFT keys use State recall, so recall hands each value to the binding's set callback
        // instead of clicking.
        s.push_back(
            {"FFT", keysOf({"120Hz", "300Hz", "600Hz", "1.2kHz", "3kHz", "6kHz", "12kHz", "30kHz", "60kHz",
                            "120kHz", "300kHz", "0.6MHz", "1.2MHz", "3MHz", "6MHz", "12MHz", "25MHz"},
                           Bool, State)});
        s.push_back({"FFT_Lin_Log", keysOf({"Lin", "Log"}, Bool, Group)});
        s.push_back({"FFT_Zoom", keysOf({"x1", "x2", "x4", "x8"}, Bool, Group)});
        s.push_back(
            {"FFT_Window", keysOf({"Rectangle", "Bartlett", "Hamming", "Hanning", "Blackman"}, Bool, Check)});
        s.push_back({"FFT_Options", keysOf({"Maximum", "Average", "VectorAverage"}, Bool, Check)});
        s.push_back({"Trigger",
                     {{"On", Bool, Group},
                      {"Off", Bool, Group},
                      {"CH1", Bool, Group},
                      {"CH2", Bool, Group},
                      {"Ext", Bool, Written},
                      {"Up", Bool, Group},
                      {"Down", Bool, Group},
                      {"Position", Int, Slider},
                      {"Position_x", Int, Slider},
                      {"HF_Reject", Bool, Check}}});
        // The Device keys are read in recall with a default of false, not through recallKey.
        s.push_back(
            {"Device", keysOf({"Scope", "FFT", "Recorder", "Generator"}, Bool, Custom, AbsentKey::False)});
        s.push_back(
            {"Freq",
             keysOf({"500kHz", "50kHz", "5kHz", "500Hz", "50Hz", "5Hz", "0.5Hz", "0.05Hz"}, Bool, Group),
             true});
        Section wave{"Wave", keysOf({"Sine", "Square", "Triangle"}, Bool, Group), true};
        wave.keys.push_back({"LIB", Bool, Written});
        s.push_back(wave);
        s.push_back({"Signal",
                     {{"Offset", Int, Slider},
                      {"Symmetry", Int, Slider},
                      {"Amplitude_position", Int, Slider},
                      {"Frequency", Float, Custom},
                      {"Amplitude", Float, Custom}},
                     true});
        return s;
    }();
    return sections;
}

QString floatText(double value) {
    // Non-finite values are written as "0"; others with up to 15 significant digits, so 1000 gives
    // "1000" and 0.1 gives "0.1".
    return std::isfinite(value) ? QString::number(value, 'g', 15) : QStringLiteral("0");
}

double floatValue(const QString& text, double def) {
    // Text that parseNumber cannot read gives def.
    return parseNumber(text, true).value_or(def);
}

} // namespace settings

using namespace settings;

namespace {

// An unset step is skipped, so every steps callback is optional.
void call(const std::function<void()>& f) {
    if (f) f();
}

} // namespace

QString SettingsFile::id(const QString& section, const QString& key) {
    // Lower-cased and joined by a newline, so "CH1"/"Position" and "ch1"/"position" share the id
    // "ch1\nposition".
    return section.toLower() + QLatin1Char('\n') + key.toLower();
}

// A section or key missing from layout() is ignored, and binding the same key again replaces the
// earlier binding.
void SettingsFile::bind(const char* section, const char* key, Binding binding) {
    for (const Section& s : layout()) {
        if (qstricmp(s.name, section) != 0) continue;
        for (const Key& k : s.keys)
            if (qstricmp(k.name, key) == 0) {
                // The entry points at the Key inside layout(), which recallKey reads for the
                // recall kind and absent-key rule.
                m_entries.insert(id(QLatin1String(section), QLatin1String(key)),
                                 Entry{&k, std::move(binding)});
                return;
            }
    }
}

const SettingsFile::Entry* SettingsFile::entry(const QString& section, const QString& key) const {
    const auto it = m_entries.constFind(id(section, key));
    return it == m_entries.constEnd() ? nullptr : &*it;
}

bool SettingsFile::bound(const QString& section, const QString& key) const {
    return entry(section, key) != nullptr;
}

// ---------------------------------------------------------------- save

void SettingsFile::write(IniFile& ini) const {
    for (const Section& s : layout()) writeSection(ini, s);
}

void SettingsFile::writeSection(IniFile& ini, const Section& section) const {
    const QString name = QLatin1String(section.name);
    // Outside generator sections the controls always supply the values; a generator section uses
    // them only while the generator is active.
    const bool fromState = !section.generator || generatorActive();
    for (const Key& k : section.keys) {
        const QString key = QLatin1String(k.name);
        const Entry* e = entry(name, key);
        const Binding* b = e ? &e->binding : nullptr;
        // A bound key with no getter for its type falls through to its carried value; a key with
        // neither is not written, so it keeps what was loaded.
        if (fromState && b) {
            if (k.type == Bool && b->down) {
                ini.writeBool(name, key, b->down());
                continue;
            }
            if (k.type == Int && b->value) {
                ini.writeInteger(name, key, b->value());
                continue;
            }
            if ((k.type == String || k.type == Float) && b->text) {
                ini.writeString(name, key, b->text());
                continue;
            }
        }
        if (const auto it = m_carried.constFind(id(name, key)); it != m_carried.constEnd())
            ini.writeString(name, key, *it);
    }
}

bool SettingsFile::save(const QString& path, QString* error) const {
    IniFile ini(path);
    if (!ini.load(error)) return false; // what is in it now would be lost
    write(ini);
    return ini.save(error);
}

// ---------------------------------------------------------------- recall

bool SettingsFile::recall(const QString& path, QString* error) {
    IniFile ini(path);
    QString why;
    if (!QFileInfo(path).isFile()) {
        why = QStringLiteral("The file \"%1\" does not exist.").arg(path);
    } else if (ini.load(&why)) {
        recall(&ini);
        return true;
    }
    if (error) *error = why;
    recall(nullptr);
    return false;
}

void SettingsFile::recall(const IniFile* file) {
    if (file) {
        const IniFile& ini = *file;
        // The order below is part of the rules: each group of sections is recalled after the step
        // that enters its mode.
        call(steps.oscilloscopeMode);
        recallPersistence(ini);
        for (const char* s : {"Interpolation", "CH1", "CH2", "Time"}) recallSection(ini, s);
        // Trigger is split around Average, and Position_x waits until the end, after the final
        // device is chosen.
        recallSection(ini, "Trigger", {"On", "Off", "CH1", "CH2", "Up", "Down", "Position"});
        recallSection(ini, "Average");
        recallSection(ini, "Trigger", {"HF_Reject"});
        recallSection(ini, "DSO_Markers");
        recallSection(ini, "Math", {"CH1+CH2", "CH1-CH2", "Multi", "Divi", "XY_Plot", "CH2_Invert"});
        recallSection(ini, "View", {"RMS_Value", "dBm_Value", "Sample_Rate", "ClearDisplay"});
        call(steps.enterRecorder);
        for (const char* s : {"Rec_CH1", "Rec_CH2", "Rec_Time", "Rec_Markers"}) recallSection(ini, s);
        call(steps.recorderToSpectrum);
        for (const char* s : {"FFT", "FFT_Lin_Log", "FFT_Zoom", "FFT_Window", "FFT_Options", "FFT_Markers"})
            recallSection(ini, s);
        recallSection(ini, "View", {"DotJoin"});
        // The last true one selects the final mode; with none the spectrum analyzer stays.
        for (const char* key : {"Scope", "FFT", "Recorder"}) {
            const Entry* e = entry(QStringLiteral("Device"), QLatin1String(key));
            // Only a key that reads true clicks; a missing Device key reads false.
            if (e && e->binding.click && ini.readBool(QStringLiteral("Device"), QLatin1String(key), false))
                e->binding.click();
        }
        // Generator keys are recalled only when the file says the generator was on.
        if (ini.readBool(QStringLiteral("Device"), QStringLiteral("Generator"), false)) recallGenerator(ini);
        recallSection(ini, "Math", {"Button"});
        recallSection(ini, "Trigger", {"Position_x"});
        // Carrying comes last, from the same file, so unbound keys survive the next save.
        carry(ini);
    }
    call(steps.finish);
}

void SettingsFile::recallSection(const IniFile& ini, const char* section,
                                 std::initializer_list<const char*> only) {
    const QString name = QLatin1String(section);
    for (const Section& s : layout()) {
        if (qstricmp(s.name, section) != 0) continue;
        for (const Key& k : s.keys) {
            // An empty list takes every key; listed names are compared with case, unlike the
            // section name.
            if (only.size() && std::none_of(only.begin(), only.end(),
                                            [&](const char* o) { return qstrcmp(o, k.name) == 0; }))
                continue;
            if (const Entry* e = entry(name, QLatin1String(k.name))) recallKey(ini, name, *e);
        }
    }
}

void SettingsFile::recallKey(const IniFile& ini, const QString& section, const Entry& e) {
    const Key& k = *e.key;
    const Binding& b = e.binding;
    const QString key = QLatin1String(k.name);
    switch (k.recall) {
    case Group:
        // Clicks when the file says true, or when the button is already down; a missing key reads
        // as the current state, so a down button is clicked again and an up one is left alone.
        if (b.down && b.click) {
            const bool current = b.down();
            if (ini.readBool(section, key, current) || current) b.click();
        }
        break;
    case Toggle:
        // Only a change is applied, with the new value passed to toggle.
        if (b.down && b.toggle) {
            const bool current = b.down();
            const bool value = ini.readBool(section, key, current);
            if (value != current) b.toggle(value);
        }
        break;
    case Check:
        if (b.down && b.click) {
            const bool current = b.down();
            const bool value =
                ini.readBool(section, key, k.absent == AbsentKey::Opposite ? !current : current);
            if (value != current) b.click();
        }
        break;
    case Slider:
        if (b.value && b.move) {
            // The file's value is clamped to the binding's range, so 300 with a range of 0..255
            // moves to 255; the move is made even when the value is unchanged.
            int value = ini.readInteger(section, key, b.value());
            if (b.range) {
                const auto [low, high] = b.range();
                value = std::clamp(value, low, high);
            }
            b.move(value);
        }
        break;
    case State:
        // set is called on every recall, with the current state as the default, or false when
        // there is no down getter.
        if (b.set) b.set(ini.readBool(section, key, b.down ? b.down() : false));
        break;
    case Written:
    // Written and Custom keys are never recalled here; Custom ones are handled by
    // recallPersistence, the Device loop and recallGenerator.
    case Custom:
        break;
    }
}

// Every field's default is the bound control's current value when it has a getter, else the
// PersistenceSettings default; the whole set is handed over in one call.
void SettingsFile::recallPersistence(const IniFile& ini) {
    if (!steps.persistence) return;
    const QString section = QStringLiteral("Persistence");
    auto flag = [&](const char* key, bool def) {
        const Entry* e = entry(section, QLatin1String(key));
        return ini.readBool(section, QLatin1String(key), e && e->binding.down ? e->binding.down() : def);
    };
    auto text = [&](const char* key, const QString& def) {
        const Entry* e = entry(section, QLatin1String(key));
        return ini.readString(section, QLatin1String(key), e && e->binding.text ? e->binding.text() : def);
    };
    auto number = [&](const char* key, int def) {
        const Entry* e = entry(section, QLatin1String(key));
        return ini.readInteger(section, QLatin1String(key), e && e->binding.value ? e->binding.value() : def);
    };
    PersistenceSettings p;
    p.normal = flag("NormalPersistence", p.normal);
    p.graded = flag("Persistence_with_Intensity_Grading", p.graded);
    p.variable = flag("VariablePersistence", p.variable);
    p.acquisitions = text("Number_of_Acquisitions", p.acquisitions);
    p.low = text("LowColor", p.low);
    p.high = text("HighColor", p.high);
    p.variableDuration = number("Duration", p.variableDuration);
    p.gradedDuration = number("Duration2", p.gradedDuration);
    steps.persistence(p);
}

// Order: frequency range and wave shape, then the frequency and amplitude values, amplitude
// position and symmetry, then generatorApply, and Offset only after that.
void SettingsFile::recallGenerator(const IniFile& ini) {
    recallSection(ini, "Freq");
    recallSection(ini, "Wave", {"Sine", "Square", "Triangle"});
    const QString signal = QStringLiteral("Signal");
    GeneratorValues values;
    // A text that is not a number takes the default, and the recall goes on.
    values.frequency =
        floatValue(ini.readString(signal, QStringLiteral("Frequency"), QStringLiteral("1000")), 1000);
    values.amplitude =
        floatValue(ini.readString(signal, QStringLiteral("Amplitude"), QStringLiteral("5")), 5);
    if (steps.generatorValues) steps.generatorValues(values);
    recallSection(ini, "Signal", {"Amplitude_position"});
    recallSection(ini, "Signal", {"Symmetry"});
    call(steps.generatorApply);
    recallSection(ini, "Signal", {"Offset"});
}

void SettingsFile::carry(const IniFile& ini) {
    for (const Section& s : layout()) {
        const QString section = QLatin1String(s.name);
        for (const Key& k : s.keys) {
            const QString key = QLatin1String(k.name);
            // Every layout key with no binding that the file holds is kept as text and written
            // back by writeSection.
            if (!bound(section, key) && ini.hasKey(section, key))
                m_carried.insert(id(section, key), ini.readString(section, key));
        }
    }
}

} // namespace tarvik
