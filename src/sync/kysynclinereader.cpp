/*
 * Buffers incoming bytes and hands out complete lines, with two offsets marking what was delivered
 * and what was searched.
 */
#include "sync/kysynclinereader.h"

void KySyncLineReader::append(const QByteArray& data)
{
    // Drop the lines already handed out before the buffer grows again.
    if (m_start > 0 && m_start >= m_buffer.size() / 2) {
        m_buffer.remove(0, m_start);
        // m_scan is never below m_start, so it cannot turn negative.
        m_scan -= m_start;
        m_start = 0;
    }
    m_buffer.append(data);
}

bool KySyncLineReader::takeLine(QByteArray* line)
{
    const qsizetype end = m_buffer.indexOf('\n', m_scan);
    if (end < 0) {
        // Remembers the searched part, so a long line arriving in pieces is not rescanned from its
        // beginning.
        m_scan = m_buffer.size();
        return false;
    }
    qsizetype length = end - m_start;
    if (length > 0 && m_buffer.at(end - 1) == '\r')
        --length;
    *line = m_buffer.mid(m_start, length);
    m_start = end + 1;
    m_scan = m_start;
    if (m_start == m_buffer.size()) {
        m_buffer.clear();
        m_start = m_scan = 0;
    }
    return true;
}
