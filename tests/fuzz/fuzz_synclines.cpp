// The line reader gets a peer's bytes in pieces of any size.
#include "sync/kysynclinereader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const int piece = 1 + data[0] % 17;
    KySyncLineReader reader;
    QByteArray joined;
    QByteArray line;
    for (qsizetype at = 0; at < input.size(); at += piece) {
        reader.append(input.mid(at, piece));
        while (reader.takeLine(&line)) {
            if (line.contains('\n'))
                __builtin_trap();
            joined += line;
            joined += '\n';
        }
    }
    // Every complete line came out once, in order; the rest waits.
    const qsizetype lastEnd = input.lastIndexOf('\n');
    if (reader.pendingSize() != input.size() - (lastEnd + 1))
        __builtin_trap();
    QByteArray expected = input.left(lastEnd + 1);
    expected.replace("\r\n", "\n");
    if (joined.size() > expected.size() || joined.size() < expected.size() - input.count('\r'))
        __builtin_trap();
    return 0;
}
