/*
 * Turns the front-end state into the 11-byte settings record and sends it, along with one-byte
 * acquisition commands, generator reports, the firmware query and power-off. Set_DACs derives each
 * channel's position and DAC bytes from the calibration inputs, then Set500 rebuilds the record
 * from the previous one. Senders fill the link's shared command buffer and write through
 * DeviceLink, most of them only while canSend() holds.
 */
#include "device/CommandSet.h"

#include <algorithm>

namespace tarvik {

int gainCode(std::uint8_t rangeKey) {
    switch (rangeKey) {
    case range::V5:
        return 6;
    case range::V2:
        return 5;
    case range::V1:
        return 4;
    case range::V05:
        return 3;
    case range::V02:
        return 2;
    case range::V01:
        return 1;
    default:
        return 0;
    }
}

int timebaseCode(std::uint8_t timebaseKey) {
    struct Row {
        std::uint8_t key;
        std::uint8_t code;
    };
    // Linear search where the first match wins. Keys 94 and 32 both give 15, and a key not listed
    // gives 0.
    static constexpr Row table[] = {{5, 1},   {2, 2},   {93, 3},  {64, 4},   {65, 5},  {66, 6},  {80, 7},
                                    {81, 8},  {82, 9},  {88, 10}, {89, 11},  {90, 12}, {92, 13}, {85, 14},
                                    {94, 15}, {32, 15}, {0, 17},  {153, 18}, {152, 19}};
    for (const Row& row : table)
        if (row.key == timebaseKey) return row.code;
    return 0;
}

bool usesRangeOffset(std::uint8_t rangeKey) {
    return rangeKey == range::V01 || rangeKey == range::V1;
}

int rangeOffset(std::uint8_t rangeKey, int calibratedRangeOffset) {
    return usesRangeOffset(rangeKey) ? calibratedRangeOffset : 0;
}

int positionByteFor(int zeroOffset, int rangeOffset, int position) {
    // The double modulo keeps base in 0..255 for negative sums too: a sum of -3 gives 253.
    const int base = ((zeroOffset + rangeOffset) % 256 + 256) % 256;
    // Clamps so that base + result stays in 0..255. For example, zero offset 130 and range offset
    // 0 give base 130, so position 127 becomes 125 and the DAC sum is 255. Base 4 with position
    // -10 gives -4.
    if (base + position >= 256) return 255 - base;
    if (base + position < 0) return -base;
    return position;
}

std::uint8_t dacSum(int zeroOffset, int rangeOffset, int positionByte) {
    return static_cast<std::uint8_t>((zeroOffset + rangeOffset + positionByte) & 0xFF);
}

SettingsRecord buildSettingsRecord(const FrontEndState& s, const SettingsRecord& previous, bool demo) {
    SettingsRecord r{};
    r[0] = static_cast<std::uint8_t>(gainCode(s.rangeKey[0]));
    r[1] = static_cast<std::uint8_t>(gainCode(s.rangeKey[1]));
    r[2] = static_cast<std::uint8_t>(255 - s.dacByte[0]);
    r[3] = static_cast<std::uint8_t>(255 - s.dacByte[1]);
    r[4] = demo ? static_cast<std::uint8_t>(255 - s.triggerLevel) : s.triggerLevel;
    r[5] = static_cast<std::uint8_t>(timebaseCode(s.timebaseKey));
    // Byte 6 is 0 for Ch1 and 1 for Ch2. Ext copies the previous record, which starts zero-filled,
    // so Ext chosen before any channel source sends 0.
    if (s.triggerSource == trig::SourceCh1)
        r[6] = 0;
    else if (s.triggerSource == trig::SourceCh2)
        r[6] = 1;
    else
        r[6] = previous[6]; // Ext: the instrument keeps its last channel source
    r[7] = s.triggerMode == trig::ModeOn ? 1 : 0;
    r[8] = s.triggerEdge == trig::EdgeRising ? 0 : 1;
    r[9] = s.acFlag[0];
    r[10] = s.acFlag[1];
    return r;
}

std::optional<std::uint8_t> resetCode(int state, int substate) {
    if (state == 0 && substate == 0) return cmd::Stop;
    if (state == 1 && substate == 0) return cmd::ReadFrame;
    if (state == 1 && substate == 1) return cmd::Arm;
    if (state == 2 && substate == 0) return cmd::Stream;
    return std::nullopt;
}

void CommandSet::Set500() {
    // The current record goes in as `previous`. In demo mode the record is still rebuilt; only the
    // send is skipped.
    m_record = buildSettingsRecord(frontEnd, m_record, m_link.demoMode());
    if (!m_link.demoMode()) asetus_1();
}

void CommandSet::asetus_1() {
    if (!m_link.canSend()) return;
    auto& buffer = m_link.commandBuffer;
    buffer.fill(0);
    buffer[0] = cmd::Settings;
    std::copy(m_record.begin(), m_record.end(), buffer.begin() + 1);
    m_link.USBWrite(buffer.data(), buffer.size());
}

void CommandSet::Set_DACs() {
    for (int ch = 0; ch < 2; ++ch) {
        const int offset = rangeOffset(frontEnd.rangeKey[ch], dac.rangeOffsetCal[ch]);
        // The position byte is kept for dacValue(), which adds it to the zero offset without the
        // range offset.
        m_positionByte[ch] = positionByteFor(dac.zeroOffset[ch], offset, dac.position[ch]);
        frontEnd.dacByte[ch] = dacSum(dac.zeroOffset[ch], offset, m_positionByte[ch]);
    }
    Set500();
}

void CommandSet::Reset_500(int state, int substate) {
    if (const auto code = resetCode(state, substate)) writeCommand(*code);
}

void CommandSet::writeCommand(std::uint8_t code) {
    if (!m_link.canSend()) return;
    auto& buffer = m_link.commandBuffer;
    buffer.fill(0);
    buffer[0] = code;
    m_link.USBWrite(buffer.data(), 1);
}

void CommandSet::writeReport(std::span<const std::uint8_t> head, std::span<const std::uint8_t> tail) {
    if (!m_link.canSend()) return;
    auto& buffer = m_link.commandBuffer;
    buffer.fill(0);
    const auto end = std::copy(head.begin(), head.end(), buffer.begin());
    // The tail is cut to the room left after head: the parameter report is 3 + 4 bytes and the
    // frequency report 3 + 19, with zeros after them.
    std::copy_n(tail.begin(), std::min(tail.size(), buffer.size() - head.size()), end);
    m_link.USBWrite(buffer.data(), buffer.size());
}

void CommandSet::sendGeneratorTable(std::span<const std::uint8_t, 512> waveform) {
    writeCommand(cmd::GeneratorLoad);
    // Eight 64-byte slices, bytes 0..63 through 448..511, each sent as a raw report with no
    // command byte in front.
    for (std::size_t r = 0; r < 8; ++r) writeReport(waveform.subspan(r * 64, 64), {});
}

void CommandSet::sendGeneratorParameters(std::span<const std::uint8_t, 4> parameters) {
    static constexpr std::uint8_t head[] = {cmd::Settings, 5, 4};
    writeReport(head, parameters);
}

void CommandSet::sendGeneratorFrequency(std::span<const std::uint8_t, 19> bytes) {
    static constexpr std::uint8_t head[] = {cmd::Settings, 2, 19};
    writeReport(head, bytes);
}

void CommandSet::sendTriggerReset() {
    // Each Set500 sends a whole record, so four sends are needed: on with Ch2 falling, off with
    // Ch1 rising, AC on both, then DC.
    frontEnd.triggerMode = trig::ModeOn;
    frontEnd.triggerSource = trig::SourceCh2;
    frontEnd.triggerEdge = trig::EdgeFalling;
    Set500();
    frontEnd.triggerMode = trig::ModeOff;
    frontEnd.triggerSource = trig::SourceCh1;
    frontEnd.triggerEdge = trig::EdgeRising;
    Set500();
    frontEnd.acFlag = {1, 1};
    Set500();
    frontEnd.acFlag = {0, 0};
    Set500();
}

std::optional<QString> CommandSet::queryFirmware() {
    if (!m_link.deviceOpened()) return std::nullopt;
    m_link.discardInput(); // the reply is the first report after the query
    const std::uint8_t code = cmd::Firmware;
    // Needs only deviceOpened(), not canSend(), so the query is written in demo mode too. A failed
    // write has already marked the link lost inside USBWrite.
    if (m_link.USBWrite(&code, 1) != IoStatus::Ok) return std::nullopt;
    Payload reply{};
    if (m_link.USBRead(reply, DeviceLink::kReplyTimeoutMs) != IoStatus::Ok) return std::nullopt;
    QString text;
    // Each of the first four reply bytes becomes one character by its Latin-1 code.
    for (int i = 0; i < 4; ++i) text += QChar(reply[i]);
    return text;
}

void CommandSet::powerOff() {
    if (m_poweredOff || !m_link.deviceOpened()) return;
    // The flag is set before the write, so a failed write is not retried by a later call.
    m_poweredOff = true;
    const std::uint8_t code = cmd::PowerOff;
    m_link.USBWrite(&code, 1);
}

} // namespace tarvik
