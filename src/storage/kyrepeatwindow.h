#ifndef KYREPEATWINDOW_H
#define KYREPEATWINDOW_H

#include "kyrepeatrules.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QHash>
#include <QString>

#include <memory>
#include <string>

// Whether repeating series occur within one window, for the many series of one list
// or count. Qt reads the time zone again for every local-time conversion, which costs
// more than the test itself; so the stored dates are read as instants and given their
// local wall times from the C library's tables, and the candidates' moments, which the
// series of a list share, are remembered by what they were asked. The answers are
// those of KyRepeatRules::occursWithin.
class KyRepeatWindow
{
public:
    // The window includes both bounds; an invalid till leaves it open.
    KyRepeatWindow(const QDateTime& from, const QDateTime& till);
    // Its look-ups call back into it.
    KyRepeatWindow(const KyRepeatWindow&) = delete;
    KyRepeatWindow& operator=(const KyRepeatWindow&) = delete;

    // The series of stored start and due date texts and a rule text.
    bool occurs(const QString& storedStart, const QString& storedDue, const QString& rule);
    // The same series as the database stores its texts, in UTF-8 (empty for NULL): a list
    // tests thousands of series, and most share their rule and many their start. The
    // answers for series in the database's own date form are kept for the next window
    // of the same bounds in the same zone (the next load of the list, the next count),
    // in this process: an answer depends on nothing else.
    bool occurs(QByteArrayView storedStart, QByteArrayView storedDue, QByteArrayView rule);

    // Lets go of every kept answer, as a new process starts without them (for timing the
    // first load of a window).
    static void forgetAnswers();

    // Windows whose answers are kept, and the answers kept for all of them at most.
    static constexpr int WindowsKept = 16;
    static constexpr qsizetype AnswersKept = 200000;

    struct Answers;

private:
    bool keptAnswer(QByteArrayView storedStart, QByteArrayView storedDue, QByteArrayView rule);
    bool answerFor(QByteArrayView rule, const KyRepeatRules::Instant& start, const KyRepeatRules::Instant& due);
    // The moment of UTC seconds read from the database's own date form.
    KyRepeatRules::Instant readUtcSeconds(qint64 seconds);
    KyRepeatRules::Instant read(const QString& stored);
    KyRepeatRules::Instant read(QByteArrayView stored);
    KyRepeatRules::Instant localInstant(const QDate& date, const QTime& time);

    KyRepeatRules::Instant m_from;
    KyRepeatRules::Instant m_till;
    QHash<QString, KyRepeatRules::Instant> m_read;
    // By day and time of day as one number.
    QHash<qint64, KyRepeatRules::Instant> m_local;
    // Each rule text is read once: a list's series share a few rules.
    QHash<QString, KyRepeatRules::Rule> m_rules;
    // The same by stored bytes.
    QHash<QByteArray, KyRepeatRules::Instant> m_readBytes;
    QHash<qint64, KyRepeatRules::Instant> m_readSeconds;
    QHash<QByteArray, KyRepeatRules::Rule> m_rulesBytes;
    KyRepeatRules::LocalInstant m_localInstant;
    std::shared_ptr<Answers> m_answers;
    // The last series asked as stored bytes and its answer: a list reads its series in
    // the order of their index, where those of equal dates and rule follow each other.
    std::string m_lastStart;
    std::string m_lastDue;
    std::string m_lastRule;
    bool m_lastAnswer = false;
    bool m_hasLast = false;
};

#endif // KYREPEATWINDOW_H
