/*
 * Gathers one trace statement in a reference-counted Record shared by the copies of a KyDebug; the
 * last copy to go hands the text to Qt's message output.
 */
#include "kydebug.h"

namespace {
bool s_globallyEnabled = false;
}

// The switch is read once per record, so flipping it midway cannot cut a statement in two.
KyDebug::Record::Record(QtMsgType t)
    : stream(&buffer), type(t), enabled(s_globallyEnabled)
{
}

KyDebug::KyDebug(QtMsgType type)
    : m_record(new Record(type))
{
}

KyDebug::KyDebug(const KyDebug& other)
    : m_record(other.m_record)
{
    ++m_record->ref;
}

KyDebug& KyDebug::operator=(const KyDebug& other)
{
    // Without this test, self-assignment could delete the record it is about to share.
    if (m_record != other.m_record) {
        release();
        m_record = other.m_record;
        ++m_record->ref;
    }
    return *this;
}

KyDebug::~KyDebug()
{
    release();
}

void KyDebug::release()
{
    if (--m_record->ref > 0)
        return;
    if (m_record->enabled) {
        const QMessageLogContext context;
        qt_message_output(m_record->type, context, m_record->buffer.trimmed());
    }
    delete m_record;
    m_record = nullptr;
}

void KyDebug::setGloballyEnabled(bool enabled)
{
    s_globallyEnabled = enabled;
}

bool KyDebug::globallyEnabled()
{
    return s_globallyEnabled;
}

KyDebug kyDebug()
{
    return KyDebug(QtDebugMsg);
}
