#ifndef KYSYNCLINEREADER_H
#define KYSYNCLINEREADER_H

#include <QByteArray>

// Splits the bytes a sync peer sends into lines. A line is complete only when
// its line feed has arrived; the line feed and a carriage return before it are
// not part of the line. Bytes of an unfinished line wait for the next read.
class KySyncLineReader
{
public:
    void append(const QByteArray& data);
    // The next complete line, or false when none has arrived yet.
    bool takeLine(QByteArray* line);
    // Bytes received that belong to no complete line yet.
    qsizetype pendingSize() const { return m_buffer.size() - m_start; }

private:
    QByteArray m_buffer;
    qsizetype m_start = 0;   // first byte not yet handed out
    qsizetype m_scan = 0;    // no line feed before this position
};

#endif // KYSYNCLINEREADER_H
