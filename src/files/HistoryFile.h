#pragma once
// The history file ("Save History", "Open History"): the 1001 stored frames, oldest first,
// 8193 bytes each in the display record's layout (channel 2, channel 1, the spare point), no
// header: exactly 8 201 193 bytes.

#include "base/SafeFile.h"
#include "display/TraceHistory.h"

#include <QIODevice>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace tarvik {

inline constexpr qint64 kHistoryFileBytes = TraceHistory::kBytes;

// Writes the history, oldest frame first, through the checked atomic write.
FileWriteResult writeHistoryFile(const QString& path, const TraceHistory& history);

// The file's frames, oldest first; none, with a message naming the file, when it cannot be
// read or is not exactly kHistoryFileBytes long.
std::optional<std::vector<std::uint8_t>> readHistoryFile(const QString& path, QString* error);
// The same from an open device; `name` names it in the message.
std::optional<std::vector<std::uint8_t>> readHistoryFile(QIODevice& device, const QString& name,
                                                         QString* error);

} // namespace tarvik
