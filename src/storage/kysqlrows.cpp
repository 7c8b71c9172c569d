#include "kysqlrows.h"

#include "kycallertellsfailures.h"
#include "kydberrornotifier.h"
#include "kydriverhandle.h"
#include "kyintegritycheck.h"
#include "kystatementcache.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>

#include <sqlite3.h>

#include <limits>
#include <utility>

KySqlRows::KySqlRows() = default;

KySqlRows::KySqlRows(KySqlRows&& other) noexcept
    : m_query(std::move(other.m_query)),
      m_statement(std::exchange(other.m_statement, nullptr)),
      m_columns(other.m_columns),
      m_step(other.m_step),
      m_ok(std::exchange(other.m_ok, false)),
      m_errorText(std::move(other.m_errorText)),
      m_connectionName(std::move(other.m_connectionName)),
      m_cache(std::exchange(other.m_cache, nullptr)),
      m_sql(std::move(other.m_sql))
{
}

KySqlRows& KySqlRows::operator=(KySqlRows&& other) noexcept
{
    if (this != &other) {
        release();
        // The statement belongs to the query: both go together.
        m_statement = std::exchange(other.m_statement, nullptr);
        m_columns = other.m_columns;
        m_query = std::move(other.m_query);
        m_step = other.m_step;
        m_ok = std::exchange(other.m_ok, false);
        m_errorText = std::move(other.m_errorText);
        m_connectionName = std::move(other.m_connectionName);
        m_cache = std::exchange(other.m_cache, nullptr);
        m_sql = std::move(other.m_sql);
    }
    return *this;
}

KySqlRows::~KySqlRows()
{
    release();
}

void KySqlRows::release()
{
    m_statement = nullptr;
    // Rows that failed may have left the statement in any state: it is not used again.
    if (m_cache && m_ok && m_query)
        m_cache->give(m_sql, std::move(m_query));
    m_query.reset();
    m_cache = nullptr;
}

// Only Qt's SQLite driver hands out its statement as a sqlite3_stmt*.
void KySqlRows::adoptStatement()
{
    if (!m_query || !m_query->isSelect())
        return;
    m_statement = KyDriverHandle::statement(m_query->result());
    if (!m_statement)
        return;
    m_columns = sqlite3_column_count(m_statement);
    m_step = Step::First;
}

bool KySqlRows::next()
{
    if (!m_ok || !m_query)
        return false;
    if (m_statement)
        return stepStatement();
    if (m_query->next())
        return true;
    const QSqlError error = m_query->lastError();
    if (error.isValid())
        failRead(error);
    return false;
}

bool KySqlRows::stepStatement()
{
    if (m_step == Step::Done)
        return false;
    if (m_step == Step::First) {
        // The query's run took the first step: the statement is on its first row or
        // was reset after the last (stepping it again would run it again).
        m_step = sqlite3_data_count(m_statement) > 0 ? Step::Rows : Step::Done;
        return m_step == Step::Rows;
    }
    const int result = sqlite3_step(m_statement);
    if (result == SQLITE_ROW)
        return true;
    m_step = Step::Done;
    if (result == SQLITE_DONE)
        return false;
    const QString message = QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(m_statement)));
    sqlite3_reset(m_statement);
    failRead(QSqlError(QCoreApplication::translate("QSQLiteResult", "Unable to fetch row"), message,
                       QSqlError::ConnectionError, QString::number(result)));
    return false;
}

// A row that cannot be read (a damaged page met halfway) ends the rows as a
// failure, never as a shorter list.
void KySqlRows::failRead(const QSqlError& error)
{
    m_ok = false;
    const QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    // A damaged page says what a write after it says: the file, and what to do.
    m_errorText = KyIntegrityCheck::failureText(db, error);
    KyIntegrityCheck::holdWritesAfter(db, m_errorText);
    if (!KyCallerTellsFailures::isActive(m_connectionName)
        && KyDBErrorNotifier::instance()->reportsReadsOn(m_connectionName))
        KyDBErrorNotifier::instance()->reportReadFailure(m_errorText);
}

QVariant KySqlRows::value(int column) const
{
    if (!m_statement)
        return m_query ? m_query->value(column) : QVariant();
    if (m_step != Step::Rows || column < 0 || column >= sqlite3_data_count(m_statement))
        return QVariant();
    // The variants Qt's driver makes of each kind of value.
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(m_statement, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_statement, column));
    case SQLITE_BLOB: {
        const char* bytes = static_cast<const char*>(sqlite3_column_blob(m_statement, column));
        return QVariant(QByteArray(bytes, sqlite3_column_bytes(m_statement, column)));
    }
    default:
        return QVariant(text(column));
    }
}

int KySqlRows::columnCount() const
{
    return m_query ? m_query->record().count() : 0;
}

bool KySqlRows::isNull(int column) const
{
    if (!m_statement)
        return value(column).isNull();
    if (m_step != Step::Rows || column < 0 || column >= sqlite3_data_count(m_statement))
        return true;
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

QString KySqlRows::text(int column) const
{
    if (!m_statement || m_step != Step::Rows || column < 0 || column >= sqlite3_data_count(m_statement)) {
        // A NULL number's variant would read as "0".
        const QVariant read = value(column);
        return read.isNull() ? QString() : read.toString();
    }
    sqlite3_value* read = sqlite3_column_value(m_statement, column);
    const int type = sqlite3_value_type(read);
    if (type == SQLITE_NULL)
        return QString();
    if (type != SQLITE_TEXT)
        return value(column).toString();
    const char* bytes = reinterpret_cast<const char*>(sqlite3_value_text(read));
    return QString::fromUtf8(bytes, sqlite3_value_bytes(read));
}

QString KySqlRows::text(int column, const QString& previous) const
{
    if (previous.isNull() || isNull(column))
        return text(column);
    if (m_statement && sqlite3_column_type(m_statement, column) == SQLITE_TEXT) {
        // The bytes first, then their length, as SQLite asks.
        const char* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
        return textSharing(QByteArrayView(bytes, sqlite3_column_bytes(m_statement, column)), previous);
    }
    const QString made = text(column);
    return made == previous ? previous : made;
}

QString KySqlRows::textSharing(QByteArrayView utf8, const QString& previous)
{
    if (previous.isNull())
        return QString::fromUtf8(utf8);
    if (utf8.size() == previous.size()) {
        // Compared as stored, without making the text: most texts that repeat are ASCII.
        const auto* bytes = reinterpret_cast<const uchar*>(utf8.data());
        const ushort* units = previous.utf16();
        qsizetype i = 0;
        while (i < utf8.size() && bytes[i] < 0x80 && units[i] == bytes[i])
            ++i;
        if (i == utf8.size())
            return previous;
    }
    const QString made = QString::fromUtf8(utf8);
    return made == previous ? previous : made;
}

bool KySqlRows::integer(int column, qint64* value) const
{
    if (m_statement) {
        if (m_step != Step::Rows || column < 0 || column >= sqlite3_data_count(m_statement))
            return false;
        sqlite3_value* read = sqlite3_column_value(m_statement, column);
        if (sqlite3_value_type(read) != SQLITE_INTEGER)
            return false;
        *value = sqlite3_value_int64(read);
        return true;
    }
    const QVariant read = this->value(column);
    if (read.isNull())
        return false;
    switch (read.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        *value = read.toLongLong();
        return true;
    case QMetaType::ULongLong:
        if (read.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            return false;
        *value = read.toLongLong();
        return true;
    default:
        return false;
    }
}

QByteArrayView KySqlRows::utf8(int column) const
{
    if (m_statement && m_step == Step::Rows && column >= 0 && column < sqlite3_data_count(m_statement)) {
        const int type = sqlite3_column_type(m_statement, column);
        if (type == SQLITE_NULL)
            return QByteArrayView();
        if (type == SQLITE_TEXT) {
            const char* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
            return QByteArrayView(bytes, sqlite3_column_bytes(m_statement, column));
        }
    } else if (isNull(column)) {
        return QByteArrayView();
    }
    m_utf8 = text(column).toUtf8();
    return m_utf8;
}

KySqlRows::Stored KySqlRows::stored(int column) const
{
    Stored value;
    if (!m_statement || m_step != Step::Rows || column < 0 || column >= m_columns)
        return value;
    // One look at the column, then its value read as it is: each sqlite3_column_*
    // call finds the column anew. The value is read by the thread that steps the
    // statement, while it stands on the row.
    sqlite3_value* stored = sqlite3_column_value(m_statement, column);
    switch (sqlite3_value_type(stored)) {
    case SQLITE_NULL:
        value.kind = Stored::Null;
        break;
    case SQLITE_INTEGER:
        value.kind = Stored::Integer;
        value.integer = sqlite3_value_int64(stored);
        break;
    case SQLITE_TEXT: {
        // The bytes first, then their length, as SQLite asks.
        const char* bytes = reinterpret_cast<const char*>(sqlite3_value_text(stored));
        // No bytes (out of memory making them) leaves the kind unknown for text() to try.
        if (bytes) {
            value.kind = Stored::Text;
            value.utf8 = QByteArrayView(bytes, sqlite3_value_bytes(stored));
        }
        break;
    }
    default:
        break;
    }
    return value;
}
