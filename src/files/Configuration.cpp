/*
 * Maps the program's settings onto sections and keys of an ini file held in m_ini. open() loads
 * the file; readAtCreation() and readDeferred() copy the stored values into the public option
 * structures, using the current values as defaults; markRunning() records a run in progress;
 * writeAtClose() writes everything back and clears that mark. When the file could not be read,
 * both writers refuse to save, so an unreadable file is left as it is rather than replaced with
 * defaults. On reading, a stored value out of range leaves the current value in place.
 */
#include "files/Configuration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace tarvik {

namespace {

const char* const kCalibration = "Calibration";
const char* const kMenu = "Menu";
const char* const kStatus = "Status";
const char* const kHardware = "Hardware";
const char* const kPersistence = "Persistence";
const char* const kColors = "Colors";

// `channel` counts from 0 and the key from 1: channelKey(1, "ad", 2) gives "Ch2_ad2".
QString channelKey(int channel, const char* table, int index) {
    return QStringLiteral("Ch%1_%2%3")
        .arg(QString::number(channel + 1), QLatin1String(table), QString::number(index));
}

// A linear search through a small fixed array of accepted values.
template <class T, std::size_t N> bool oneOf(T value, const T (&allowed)[N]) {
    return std::find(std::begin(allowed), std::end(allowed), value) != std::end(allowed);
}

} // namespace

// The names follow the order of colors.colors, whose index picks the key in the loops that read
// and write the colours.
const std::array<const char*, 8>& ColorOptions::keys() {
    static const std::array<const char*, 8> names{"Background", "Ch1",       "Ch2",         "Math1",
                                                  "Math2",      "Dark_Grid", "Bright_Grid", "Time_Marker"};
    return names;
}

Configuration::Configuration(QString path) : m_ini(std::move(path)) {}

bool Configuration::open(QString* error) {
    const QString folder = QFileInfo(m_ini.path()).absolutePath();
    // The ini file's folder is made first when missing; if that fails, the method returns before
    // loading and leaves m_leftUntouched as it was.
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
        if (error) *error = QStringLiteral("Cannot create the folder \"%1\".").arg(folder);
        return false;
    }
    // A failed load marks the file as not to be written; `error` is filled by load().
    m_leftUntouched = !m_ini.load(error);
    return !m_leftUntouched;
}

bool Configuration::refuseToWrite(QString* error) const {
    // Writing is refused only after a failed load.
    if (!m_leftUntouched) return false;
    if (error)
        *error =
            QStringLiteral("The file \"%1\" was not written: it could not be read, so it is left as it is.")
                .arg(m_ini.path());
    return true;
}

bool Configuration::readBool(const char* section, const char* key, bool def) const {
    // These helpers turn Latin-1 section and key names into QStrings for m_ini; a missing key
    // gives `def`.
    return m_ini.readBool(QString::fromLatin1(section), QString::fromLatin1(key), def);
}

int Configuration::readInt(const char* section, const char* key, int def) const {
    return m_ini.readInteger(QString::fromLatin1(section), QString::fromLatin1(key), def);
}

void Configuration::writeBool(const char* section, const char* key, bool value) {
    m_ini.writeBool(QString::fromLatin1(section), QString::fromLatin1(key), value);
}

void Configuration::writeInt(const char* section, const char* key, int value) {
    m_ini.writeInteger(QString::fromLatin1(section), QString::fromLatin1(key), value);
}

void Configuration::readGeometry(const char* section, WindowGeometry& g) const {
    g.top = readInt(section, "Top", g.top);
    g.left = readInt(section, "Left", g.left);
    // A stored negative size becomes 0: Width=-5 reads as 0, while Top and Left keep any sign.
    g.width = std::max(0, readInt(section, "Width", g.width));
    g.height = std::max(0, readInt(section, "Height", g.height));
}

void Configuration::writeGeometry(const char* section, const WindowGeometry& g) {
    if (!g.known()) return; // never replace a stored place with "as designed"
    writeInt(section, "Top", g.top);
    writeInt(section, "Left", g.left);
    writeInt(section, "Width", g.width);
    writeInt(section, "Height", g.height);
}

void Configuration::readAtCreation() {
    // Calibration and the main window's place come first, then the menu, persistence, hardware and
    // colour options.
    readCalibration();
    readGeometry("ScopeMainForm", windows.main);
    MenuOptions& m = menu;
    m.brightGridRec = readBool(kMenu, "BrightGrid_rec", m.brightGridRec);
    m.brightGridDso = readBool(kMenu, "BrightGrid_dso", m.brightGridDso);
    m.dotJoin = readBool(kMenu, "Dot_Join", m.dotJoin);
    m.hwDialog = readBool(kMenu, "HWdialog", m.hwDialog);
    m.hideScope = readBool(kMenu, "Hide_scope", m.hideScope); // written as "Hide_Scope"; found either way
    m.noScope = readBool(kMenu, "No_scope", m.noScope);
    m.rmsOn = readBool(kMenu, "RMS_on", m.rmsOn);
    m.dBmOn = readBool(kMenu, "dBm_on", m.dBmOn);
    m.rateOn = readBool(kMenu, "Rate_on", m.rateOn);
    m.noNote = readBool(kMenu, "NoNote", m.noNote);
    m.saveRecallLastSettings = readBool(kMenu, "SaveRecallLastSettings", m.saveRecallLastSettings);
    m.showHistoryHint = readBool(kMenu, "ShowHistoryHint", m.showHistoryHint);
    m.bodeHelp = readBool(kMenu, "Bodehelp", m.bodeHelp);
    m.phaseHelp = readBool(kMenu, "Phasehelp", m.phaseHelp);
    m.clearDisplay = readBool(kMenu, "ClearDisplay", m.clearDisplay);
    PersistenceOptions& p = persistence;
    p.normal = readBool(kPersistence, "NormalPersistence", p.normal);
    p.intensityGrading = readBool(kPersistence, "Persistence_with_Intensity_Grading", p.intensityGrading);
    p.variable = readBool(kPersistence, "VariablePersistence", p.variable);
    hardware.demoMode = readBool(kHardware, "DemoMode", hardware.demoMode);
    hardware.noPhase = readBool(kHardware, "NoPhase", hardware.noPhase);
    hardware.extendCalTime = readBool(kHardware, "ExtendCalTime", hardware.extendCalTime);
    colors.defaultColors = readBool(kColors, "DefaultColors", colors.defaultColors);
    for (std::size_t i = 0; i < colors.colors.size(); ++i) {
        const int v = readInt(kColors, ColorOptions::keys()[i], static_cast<int>(colors.colors[i]));
        // A stored colour outside 24 bits, such as -1 or 0x1000000, keeps the current colour.
        if (v >= 0 && v <= 0xFFFFFF)
            colors.colors[i] = static_cast<std::uint32_t>(v); // 24 bits, or the default
    }
}

void Configuration::readDeferred() {
    readGeometry("Big_Screen", windows.bigScreen);
    PersistenceOptions& p = persistence;
    // The persistence texts are read as strings and left unchecked here.
    p.numberOfAcquisitions = m_ini.readString(
        QStringLiteral("Persistence"), QStringLiteral("Number_of_Acquisitions"), p.numberOfAcquisitions);
    p.lowColor = m_ini.readString(QStringLiteral("Persistence"), QStringLiteral("LowColor"), p.lowColor);
    p.highColor = m_ini.readString(QStringLiteral("Persistence"), QStringLiteral("HighColor"), p.highColor);
    static constexpr int kDurations[] = {7, 15, 31};
    static constexpr int kDurations2[] = {0, 31, 63, 127, 255};
    // A stored duration is accepted only from the same values as the option buttons' ids; a stored
    // "Duration" of 8 keeps the current p.duration.
    if (const int d = readInt(kPersistence, "Duration", p.duration); oneOf(d, kDurations)) p.duration = d;
    if (const int d = readInt(kPersistence, "Duration2", p.duration2); oneOf(d, kDurations2)) p.duration2 = d;
    // A skin outside 1..8 keeps the current one.
    if (const int skin = readInt(kMenu, "Skin", menu.skin); skin >= 1 && skin <= 8) menu.skin = skin;
    readGeometry("Big_Screen_ctrl", windows.bigScreenCtrl);
    windows.bigScreenVisible = readBool("Big_Screen", "Visible", windows.bigScreenVisible);
    windows.editFormWidth = std::max(0, readInt("EditForm", "Width", windows.editFormWidth));
    windows.editFormHeight = std::max(0, readInt("EditForm", "Height", windows.editFormHeight));
    windows.editFormRecWidth = std::max(0, readInt("EditForm_rec", "Width", windows.editFormRecWidth));
    windows.editFormRecHeight = std::max(0, readInt("EditForm_rec", "Height", windows.editFormRecHeight));
    readGeometry("Wave_Parameters", windows.waveParameters);
}

bool Configuration::markRunning(QString* error) {
    // The old flag is read before it is set, so previousRunStillRunning is true when the last run
    // never reached writeAtClose, which writes it back as false.
    previousRunStillRunning = readBool(kStatus, "Running", false);
    if (refuseToWrite(error)) return false;
    writeBool(kStatus, "Running", true);
    // Saved at once, so the mark is on disk while the program runs.
    return m_ini.save(error);
}

bool Configuration::writeAtClose(QString* error, bool mainGeometryKnown) {
    if (refuseToWrite(error)) return false;
    // The main window's place and both editor sizes are written only when the caller knows the
    // main geometry.
    if (mainGeometryKnown) {
        writeGeometry("ScopeMainForm", windows.main);
        // An editor size is written only when both sides are positive, so a stored size is never
        // replaced by 0.
        if (windows.editFormWidth > 0 && windows.editFormHeight > 0) {
            writeInt("EditForm", "Width", windows.editFormWidth);
            writeInt("EditForm", "Height", windows.editFormHeight);
        }
        if (windows.editFormRecWidth > 0 && windows.editFormRecHeight > 0) {
            writeInt("EditForm_rec", "Width", windows.editFormRecWidth);
            writeInt("EditForm_rec", "Height", windows.editFormRecHeight);
        }
    }
    // These are always passed on; writeGeometry itself skips a place that is not known.
    writeGeometry("Big_Screen", windows.bigScreen);
    writeGeometry("Big_Screen_ctrl", windows.bigScreenCtrl);
    writeBool("Big_Screen", "Visible", windows.bigScreenVisible);
    writeGeometry("Wave_Parameters", windows.waveParameters);
    writeCalibration();
    const MenuOptions& m = menu;
    writeBool(kMenu, "BrightGrid_rec", m.brightGridRec);
    writeBool(kMenu, "BrightGrid_dso", m.brightGridDso);
    writeBool(kMenu, "Dot_Join", m.dotJoin);
    writeBool(kMenu, "HWdialog", m.hwDialog);
    writeBool(kMenu, "Hide_Scope", m.hideScope);
    writeBool(kMenu, "RMS_on", m.rmsOn);
    writeBool(kMenu, "dBm_on", m.dBmOn);
    writeBool(kMenu, "Rate_on", m.rateOn);
    writeBool(kMenu, "NoNote", m.noNote);
    writeBool(kMenu, "SaveRecallLastSettings", m.saveRecallLastSettings);
    writeBool(kMenu, "ShowHistoryHint", m.showHistoryHint);
    writeBool(kMenu, "Bodehelp", m.bodeHelp);
    writeBool(kMenu, "Phasehelp", m.phaseHelp);
    writeBool(kMenu, "ClearDisplay", m.clearDisplay);
    writeBool(kStatus, "Running", false);
    writeInt(kMenu, "Skin", m.skin);
    const PersistenceOptions& p = persistence;
    writeBool(kPersistence, "NormalPersistence", p.normal);
    writeBool(kPersistence, "Persistence_with_Intensity_Grading", p.intensityGrading);
    writeBool(kPersistence, "VariablePersistence", p.variable);
    m_ini.writeString(QStringLiteral("Persistence"), QStringLiteral("Number_of_Acquisitions"),
                      p.numberOfAcquisitions);
    m_ini.writeString(QStringLiteral("Persistence"), QStringLiteral("LowColor"), p.lowColor);
    m_ini.writeString(QStringLiteral("Persistence"), QStringLiteral("HighColor"), p.highColor);
    writeInt(kPersistence, "Duration", p.duration);
    writeInt(kPersistence, "Duration2", p.duration2);
    writeInt("ScopeMainForm", "Status", 1);
    writeBool(kHardware, "DemoMode", hardware.demoMode);
    writeBool(kHardware, "NoPhase", hardware.noPhase);
    writeBool(kColors, "DefaultColors", colors.defaultColors);
    for (std::size_t i = 0; i < colors.colors.size(); ++i)
        writeInt(kColors, ColorOptions::keys()[i], static_cast<int>(colors.colors[i]));
    // Everything set above reaches the disk only here; a failed save is reported through `error`.
    return m_ini.save(error);
}

bool Configuration::removeFile(QString* error) {
    QFile file(m_ini.path());
    // A file that does not exist counts as removed.
    if (!file.exists() || file.remove()) return true;
    if (error)
        *error = QStringLiteral("Cannot delete the file \"%1\": %2").arg(m_ini.path(), file.errorString());
    return false;
}

void Configuration::readCalibration() {
    CalibrationValues& c = calibration;
    c.offs_1 = readInt(kCalibration, "offs_1", c.offs_1);
    c.offs_2 = readInt(kCalibration, "offs_2", c.offs_2);
    c.v5_offs1 = readInt(kCalibration, "v5_offs1", c.v5_offs1);
    c.v5_offs2 = readInt(kCalibration, "v5_offs2", c.v5_offs2);
    // Two channels, each with three "pos" and three "ad" entries, under the same keys that
    // writeCalibration uses.
    for (int ch = 0; ch < 2; ++ch) {
        ChannelCalibration& table = c.channel[ch];
        for (int i = 0; i < 3; ++i)
            table.pos[i] =
                m_ini.readInteger(QString::fromLatin1(kCalibration), channelKey(ch, "pos", i), table.pos[i]);
        for (int i = 0; i < 3; ++i)
            table.ad[i] =
                m_ini.readInteger(QString::fromLatin1(kCalibration), channelKey(ch, "ad", i), table.ad[i]);
    }
}

// The order of a fresh file: offs_1, offs_2, v5_offs1, v5_offs2, Ch1_pos0..2, Ch1_ad0..2,
// Ch2_pos0..2, Ch2_ad0..2.
void Configuration::writeCalibration() {
    const CalibrationValues& c = calibration;
    writeInt(kCalibration, "offs_1", c.offs_1);
    writeInt(kCalibration, "offs_2", c.offs_2);
    writeInt(kCalibration, "v5_offs1", c.v5_offs1);
    writeInt(kCalibration, "v5_offs2", c.v5_offs2);
    // Channel 1's six keys come before channel 2's, each channel's pos entries before its ad
    // entries.
    for (int ch = 0; ch < 2; ++ch) {
        const ChannelCalibration& table = c.channel[ch];
        for (int i = 0; i < 3; ++i)
            m_ini.writeInteger(QString::fromLatin1(kCalibration), channelKey(ch, "pos", i), table.pos[i]);
        for (int i = 0; i < 3; ++i)
            m_ini.writeInteger(QString::fromLatin1(kCalibration), channelKey(ch, "ad", i), table.ad[i]);
    }
}

} // namespace tarvik
