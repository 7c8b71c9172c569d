#ifndef KYDEBUG_H
#define KYDEBUG_H

#include <QDebug>
#include <QString>
#include <QtGlobal>

// The program's trace stream. Every function traces its signature and values
// through kyDebug(); while the switch is off (the default) a statement writes
// nothing at all, whatever the type of its items.
class KyDebug
{
public:
    explicit KyDebug(QtMsgType type = QtDebugMsg);
    KyDebug(const KyDebug& other);
    KyDebug& operator=(const KyDebug& other);
    ~KyDebug();

    template <typename T>
    KyDebug& operator<<(const T& value)
    {
        if (m_record->enabled)
            m_record->stream << value;
        return *this;
    }

    // The toolkit stream's formatting switches, so statements read as with QDebug.
    KyDebug& nospace() { m_record->stream.nospace(); return *this; }
    KyDebug& noquote() { m_record->stream.noquote(); return *this; }

    bool isEnabled() const { return m_record->enabled; }

    // The process-wide switch; off unless a developer turns it on.
    static void setGloballyEnabled(bool enabled);
    static bool globallyEnabled();

private:
    struct Record
    {
        explicit Record(QtMsgType t);
        QString buffer;
        QDebug stream;
        QtMsgType type;
        bool enabled;
        int ref = 1;
    };
    Record* m_record;
    void release();
};

KyDebug kyDebug();

#endif // KYDEBUG_H
