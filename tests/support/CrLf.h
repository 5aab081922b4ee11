#pragma once
// The lines of a text file as the program writes them, each ended by CR LF.

#include <QByteArray>
#include <initializer_list>

namespace tarvik::test {

inline QByteArray crlf(std::initializer_list<const char*> lines) {
    QByteArray bytes;
    for (const char* line : lines) bytes.append(line).append("\r\n");
    return bytes;
}

} // namespace tarvik::test
