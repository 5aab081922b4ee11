#pragma once
// Oscilloscope settings files (".set", and "settingsova.ini" for the last settings): a snapshot
// of the whole setup in INI form. The key tables are data, in the order a save writes them;
// each key is bound to the state it saves and the action its recall runs, so that a recall
// goes through the same action methods as the controls do and every change reaches the
// instrument as a click would.
//
// How a key is recalled:
//   Group   a group of buttons that keeps one choice: a key that reads true, or false while
//           its choice is the current one, runs that choice's action, in the table's order
//           (so the last true key decides and an all-false group applies its choice again).
//   Toggle  a value different from the state runs the action with the new value.
//   Check   a value different from the menu item's check runs the item's click.
//   Slider  the value clamped to the control's range, then its action even when unchanged.
//   State   the pressed state only: the binding's `set`, if it has one.
//   Written saved from the state, never read.
//   Custom  read by a step of its own (the persistence options, the generator values).
// An absent key reads as the current state, except where its table says otherwise. A key
// without a binding is carried: recall keeps its text, save writes it back, so a file of a
// newer or fuller program loses nothing here.

#include "files/IniFile.h"
#include "scope/ScopeState.h"

#include <QHash>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace tarvik {

namespace settings {

enum class Type { Bool, Int, String, Float };
enum class Recall { Group, Toggle, Check, Slider, State, Written, Custom };
enum class AbsentKey { Current, Opposite, False }; // what an absent key reads as

struct Key {
    const char* name;
    Type type;
    Recall recall;
    AbsentKey absent = AbsentKey::Current;
};

struct Section {
    const char* name;
    std::vector<Key> keys;
    bool generator = false; // written only while the generator is active
};

// Every section and key in the order a save writes them.
const std::vector<Section>& layout();

// The state a key saves and the action its recall runs.
struct Binding {
    std::function<bool()> down;                 // Bool: pressed or checked
    std::function<int()> value;                 // Int
    std::function<QString()> text;              // String, Float (a Float as written)
    std::function<void()> click;                // Group: the choice's action; Check: the item's click
    std::function<void(bool)> toggle;           // Toggle: the new state
    std::function<void(int)> move;              // Slider: the value, within range()
    std::function<std::pair<int, int>()> range; // Slider: the control's range
    std::function<void(bool)> set;              // State: the pressed state
};

// The generator's values as step 9 hands them on.
struct GeneratorValues {
    double frequency = 1000; // in the unit of the pressed range
    double amplitude = 5;    // volts peak-to-peak
};

// The text a floating-point value is written as: "." whatever the locale, 15 digits.
QString floatText(double value);
// A floating-point text as written by this or by an older program ("." or ","); `def` for
// anything else, nan and infinities included.
double floatValue(const QString& text, double def);

} // namespace settings

class SettingsFile {
public:
    static constexpr const char* kLastSettingsName = "settingsova.ini";

    // The mode passes and the steps that act on more than one key. Any may be empty.
    struct Steps {
        std::function<void()> oscilloscopeMode;   // back to the oscilloscope (leaving the recorder)
        std::function<void()> spectrumMode;       // "Spectrum Analyzer"
        std::function<void()> enterRecorder;      // "Transient Recorder"
        std::function<void()> recorderToSpectrum; // the recorder left through "Spectrum Analyzer"
        // The persistence options as read: the mode checks, the three texts and the durations
        // (a duration outside its choices comes as read: the action ignores it).
        std::function<void(const PersistenceSettings&)> persistence;
        std::function<bool()> generatorActive;
        std::function<void(const settings::GeneratorValues&)> generatorValues; // then the range again
        std::function<void()> generatorApply;                                  // apply now
        std::function<void()> finish; // always last: the math view, the grid, the big screen
    };

    Steps steps;

    // Binds a key of the layout; a binding for a key not in it is ignored.
    void bind(const char* section, const char* key, settings::Binding binding);
    bool bound(const QString& section, const QString& key) const;

    // Writes every key into `ini` from the current state: keys and sections it does not write
    // stay as they are, a fresh file gets them in the layout's order.
    void write(IniFile& ini) const;
    // Reads `path` (a missing file is an empty one), writes into it and saves it safely; false
    // with the user's message naming the file when it could not be read or written.
    bool save(const QString& path, QString* error = nullptr) const;

    // Opens and recalls `path`. A file that cannot be read changes nothing but the last step,
    // and gives false with the reason.
    bool recall(const QString& path, QString* error = nullptr);
    // The recall steps in order on a file already read; none: only the last step.
    void recall(const IniFile* ini);

private:
    struct Entry {
        const settings::Key* key = nullptr;
        settings::Binding binding;
    };
    static QString id(const QString& section, const QString& key);
    const Entry* entry(const QString& section, const QString& key) const;
    bool generatorActive() const { return steps.generatorActive && steps.generatorActive(); }

    void writeSection(IniFile& ini, const settings::Section& section) const;
    // Reads the keys of a section in the layout's order (all, or only those in `only`).
    void recallSection(const IniFile& ini, const char* section, std::initializer_list<const char*> only = {});
    void recallKey(const IniFile& ini, const QString& section, const Entry& e);
    void recallPersistence(const IniFile& ini);
    void recallGenerator(const IniFile& ini);
    void carry(const IniFile& ini);

    QHash<QString, Entry> m_entries;   // by section and key, lower case
    QHash<QString, QString> m_carried; // texts of unbound keys as last read
};

} // namespace tarvik
