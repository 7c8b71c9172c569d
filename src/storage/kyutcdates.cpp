/*
 * Builds and installs the SQL that keeps the date columns of nuitems as UTC text, with the same
 * conversion in C++ as toUtc. The column list and the empty-date rule feed small builders of SQL
 * fragments, from which come both the triggers for later writes and the update of rows already
 * stored. SQLite carries the conversion inline, PostgreSQL in a function that its trigger and
 * update call. The rules stand in sqliteUtcExpression, postgresStatements and toUtc alike, so a
 * change to one has to be made in the other two.
 */
#include "kyutcdates.h"

#include "kydebug.h"
#include "kyerrortext.h"
#include "kysqlrunner.h"

#include <QDateTime>
#include <QRegularExpression>

#include <iterator>

namespace {

// isInstalled looks for these names alone, not at the trigger bodies. A changed conversion
// therefore needs new names, with the present ones added to the old lists below; under the same
// names ensure would return early and leave the former triggers in place.
const char* const kInsertTrigger = "nuitems_stored_dates_insert";
const char* const kUpdateTrigger = "nuitems_stored_dates_update";
const char* const kPostgresTrigger = "nuitems_stored_dates";
const char* const kPostgresTriggerFunction = "merivon_nuitems_stored_dates";
// Earlier conversions, replaced where found: the first kept empty dates as they
// came, the second kept an open task's short completion text.
const char* const kOldInsertTriggers[] = { "nuitems_utc_dates_insert", "nuitems_dates_insert" };
const char* const kOldUpdateTriggers[] = { "nuitems_utc_dates_update", "nuitems_dates_update" };
const char* const kOldPostgresTriggers[] = { "nuitems_utc_dates", "nuitems_dates" };
// Paired by index with kOldPostgresTriggers, whose size sets the number of passes in
// postgresStatements.
const char* const kOldPostgresTriggerFunctions[] = { "merivon_nuitems_utc_dates", "merivon_nuitems_dates" };

const QString kCompletedColumn = QStringLiteral("completed_dt");

const QString kWallFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// A dated column that may need converting: a bare wall time, or a full text
// with an offset other than +0000.
QString needsConversion(const QString& column)
{
    // Length picks the candidates: 19 is the bare wall time, and 25 adds a space, a sign and four
    // digits. Other texts of these lengths pass too, and the conversion returns them unchanged. On
    // NULL the test gives NULL, which a where or when clause takes as not met.
    return QStringLiteral("(length(%1) in (19, 25) and %1 not like '%+0000')").arg(column);
}

// The prefix is empty for the update of stored rows and "new." inside a trigger. A row with its
// dates in UTC and its empty ones NULL does not meet the condition, so it is not written again.
QString anyNeedsConversion(const QString& prefix)
{
    QStringList tests;
    for (const QString& column : KyUtcDates::columns()) {
        tests << needsConversion(prefix + column);
        if (KyUtcDates::storesEmptyAsNull(column)) {
            tests << (column == kCompletedColumn
                          ? QStringLiteral("length(%1) <= %2").arg(prefix + column).arg(KyUtcDates::OpenCompletionLength)
                          : QStringLiteral("%1 = ''").arg(prefix + column));
        }
    }
    return tests.join(QStringLiteral(" or "));
}

// The stored value of a column from the expression of its text in UTC.
QString storedValue(const QString& column, const QString& utcExpression)
{
    if (!KyUtcDates::storesEmptyAsNull(column))
        return utcExpression;
    // A case without else yields NULL. '2011-06-08' has 10 characters and becomes NULL, while
    // '2011-06-08 12:00:00 +0200' arrives here converted, with 25 characters, and is kept.
    if (column == kCompletedColumn)
        return QStringLiteral("(case when length(%1) > %2 then %1 end)")
            .arg(utcExpression)
            .arg(KyUtcDates::OpenCompletionLength);
    return QStringLiteral("nullif(%1, '')").arg(utcExpression);
}

// SQLite: the column's text in UTC, or the text unchanged. A wall time that does
// not come back as written from the date functions (31 February, hour 24) is not
// a date; years 1 and 9999 stay as they are, so a shift never leaves the four digits.
QString sqliteUtcExpression(const QString& c)
{
    const QString digits4 = QStringLiteral("[0-9][0-9][0-9][0-9]");
    const QString wall = digits4 + QStringLiteral("-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]");
    // The first branch takes a text with an offset, the second a bare wall time, which only gains
    // the suffix. For '2024-05-01 09:00:00 +0200' the sign is turned round and 2 * 60 + 0 gives
    // the modifier '-120 minutes', so the result is '2024-05-01 07:00:00 +0000'. Should datetime
    // give NULL, coalesce returns the original text.
    return QStringLiteral(
               "(case when %1 glob '%2 [+-]%3' and substr(%1, 21, 5) <> '+0000'"
               " and cast(substr(%1, 22, 2) as integer) <= 18 and cast(substr(%1, 24, 2) as integer) <= 59"
               " and substr(%1, 1, 4) between '0002' and '9998'"
               " and datetime(julianday(substr(%1, 1, 19))) = substr(%1, 1, 19)"
               " then coalesce(datetime(substr(%1, 1, 19), (case substr(%1, 21, 1) when '-' then '+' else '-' end)"
               " || (cast(substr(%1, 22, 2) as integer) * 60 + cast(substr(%1, 24, 2) as integer)) || ' minutes')"
               " || ' +0000', %1)"
               " when %1 glob '%2' and datetime(julianday(%1)) = %1 then %1 || ' +0000'"
               " else %1 end)")
        .arg(c, wall, digits4);
}

// Lists every dated column, even when only one of them met the condition; a date already in UTC
// comes back unchanged from the expression, so assigning it again does no harm.
QString assignments(const std::function<QString(const QString&)>& expression)
{
    QStringList parts;
    for (const QString& column : KyUtcDates::columns())
        parts << QStringLiteral("%1 = %2").arg(column, storedValue(column, expression(column)));
    return parts.join(QStringLiteral(", "));
}

QString sqliteConversion()
{
    return QStringLiteral("update nuitems set %1 where %2").arg(assignments(sqliteUtcExpression),
                                                                 anyNeedsConversion(QString()));
}

QString postgresConversion()
{
    return QStringLiteral("update nuitems set %1 where %2")
        .arg(assignments([](const QString& c) { return QStringLiteral("merivon_utc_date(%1)").arg(c); }),
             anyNeedsConversion(QString()));
}

} // namespace

bool KyUtcDates::storesEmptyAsNull(const QString& column)
{
    static const QStringList list = { QStringLiteral("start_dt"), QStringLiteral("end_dt"),
                                      QStringLiteral("review_dt"), QStringLiteral("completed_dt") };
    return list.contains(column);
}

const QStringList& KyUtcDates::columns()
{
    static const QStringList list = { QStringLiteral("start_dt"),     QStringLiteral("end_dt"),
                                      QStringLiteral("review_dt"),    QStringLiteral("completed_dt"),
                                      QStringLiteral("created_dt"),   QStringLiteral("deleted_dt") };
    return list;
}

QString KyUtcDates::toUtc(const QString& stored)
{
    static const QRegularExpression withOffset(
        QStringLiteral("^(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d) ([+-])(\\d\\d)(\\d\\d)$"));
    static const QRegularExpression bare(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"));
    const auto wallTime = [](const QString& text) {
        // The toolkit reads hour 24 as the next midnight; a stored date has hours 00 to 23.
        if (text.mid(11, 2).toInt() > 23)
            return QDateTime();
        // Qt::UTC keeps the machine's own zone out: in local time, an hour skipped by a clock
        // change would not be a valid time.
        return QDateTime(QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd")),
                         QTime::fromString(text.mid(11), QStringLiteral("HH:mm:ss")), Qt::UTC);
    };
    if (bare.match(stored).hasMatch())
        return wallTime(stored).isValid() ? stored + QStringLiteral(" +0000") : stored;
    const QRegularExpressionMatch m = withOffset.match(stored);
    if (!m.hasMatch() || stored.endsWith(QLatin1String(" +0000")))
        return stored;
    const int hours = m.captured(3).toInt();
    const int minutes = m.captured(4).toInt();
    const int year = stored.left(4).toInt();
    const QDateTime wall = wallTime(m.captured(1));
    // The same limits as in the SQL: an offset of at most 18 hours and 59 minutes, and years 2 to
    // 9998. +1830 is converted, +1900 leaves the text as it is.
    if (hours > 18 || minutes > 59 || year < 2 || year > 9998 || !wall.isValid())
        return stored;
    // Seconds ahead of UTC, to be taken off the wall time. '2024-01-01 22:00:00 -0330' gives -(3 *
    // 60 + 30) * 60 = -12600, and adding 12600 seconds gives '2024-01-02 01:30:00 +0000'.
    const int offset = (hours * 60 + minutes) * 60 * (m.captured(2) == QLatin1String("-") ? -1 : 1);
    return wall.addSecs(-offset).toString(kWallFormat) + QStringLiteral(" +0000");
}

QStringList KyUtcDates::sqliteStatements()
{
    // An SQLite trigger cannot assign to new, so it updates the row just written, found by its id.
    const QString action = QStringLiteral("begin update nuitems set %1 where id = new.id; end")
                               .arg(assignments(sqliteUtcExpression));
    const QString when = anyNeedsConversion(QStringLiteral("new."));
    QStringList statements;
    for (const char* name : kOldInsertTriggers)
        statements << QStringLiteral("drop trigger if exists %1").arg(QLatin1String(name));
    for (const char* name : kOldUpdateTriggers)
        statements << QStringLiteral("drop trigger if exists %1").arg(QLatin1String(name));
    // The old triggers are dropped ahead of these, so that two conversions never work on the same
    // write. The update trigger names its columns, and an update of other columns does not fire
    // it.
    return statements + QStringList {
             QStringLiteral("create trigger if not exists %1 after insert on nuitems when %2 %3")
                 .arg(QLatin1String(kInsertTrigger), when, action),
             QStringLiteral("create trigger if not exists %1 after update of %2 on nuitems when %3 %4")
                 .arg(QLatin1String(kUpdateTrigger), columns().join(QStringLiteral(", ")), when, action) };
}

QStringList KyUtcDates::postgresStatements()
{
    // A before trigger can change new itself, so the row is written once, without the second
    // update SQLite needs.
    QStringList assignmentsToNew;
    for (const QString& column : columns()) {
        assignmentsToNew << QStringLiteral("new.%1 := %2;")
                                .arg(column, storedValue(column, QStringLiteral("merivon_utc_date(new.%1)").arg(column)));
    }
    // In the conversion function the patterns check the shape, to_char checks that the date reads
    // back as written, and the exception block returns the text when a cast fails, as for 31
    // February. Hour 24, which PostgreSQL takes as the next midnight, fails the to_char
    // comparison. A NULL meets none of the conditions and comes out as NULL.
    QStringList statements = {
        QStringLiteral(
            "create or replace function merivon_utc_date(t text) returns text language plpgsql immutable as $$\n"
            "declare\n"
            "  wall timestamp;\n"
            "  shift integer;\n"
            "  result text;\n"
            "begin\n"
            "  if t ~ '^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$' then\n"
            "    if to_char(t::timestamp, 'YYYY-MM-DD HH24:MI:SS') = t then\n"
            "      return t || ' +0000';\n"
            "    end if;\n"
            "    return t;\n"
            "  end if;\n"
            "  if t !~ '^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d [+-]\\d{4}$' or right(t, 5) = '+0000'\n"
            "     or substr(t, 22, 2)::integer > 18 or substr(t, 24, 2)::integer > 59\n"
            "     or substr(t, 1, 4) not between '0002' and '9998' then\n"
            "    return t;\n"
            "  end if;\n"
            "  wall := substr(t, 1, 19)::timestamp;\n"
            "  if to_char(wall, 'YYYY-MM-DD HH24:MI:SS') <> substr(t, 1, 19) then\n"
            "    return t;\n"
            "  end if;\n"
            "  shift := substr(t, 22, 2)::integer * 60 + substr(t, 24, 2)::integer;\n"
            "  if substr(t, 21, 1) = '-' then\n"
            "    shift := -shift;\n"
            "  end if;\n"
            "  result := to_char(wall - make_interval(mins => shift), 'YYYY-MM-DD HH24:MI:SS') || ' +0000';\n"
            "  if length(result) <> 25 then\n"
            "    return t;\n"
            "  end if;\n"
            "  return result;\n"
            "exception when others then\n"
            "  return t;\n"
            "end\n"
            "$$"),
        QStringLiteral("create or replace function %1() returns trigger language plpgsql as $$\n"
                       "begin\n  %2\n  return new;\nend\n$$")
            .arg(QLatin1String(kPostgresTriggerFunction), assignmentsToNew.join(QStringLiteral("\n  "))),
    };
    // Each old trigger goes before its function, because PostgreSQL refuses to drop a function
    // that a trigger still uses.
    for (int i = 0; i < int(std::size(kOldPostgresTriggers)); ++i) {
        statements << QStringLiteral("drop trigger if exists %1 on nuitems").arg(QLatin1String(kOldPostgresTriggers[i]))
                   << QStringLiteral("drop function if exists %1()").arg(QLatin1String(kOldPostgresTriggerFunctions[i]));
    }
    // Dropping the trigger first lets the statements run again on a database that already has it;
    // create trigger alone would fail on the existing name.
    return statements + QStringList {
        QStringLiteral("drop trigger if exists %1 on nuitems").arg(QLatin1String(kPostgresTrigger)),
        QStringLiteral("create trigger %1 before insert or update on nuitems for each row when (%2) "
                       "execute function %3()")
            .arg(QLatin1String(kPostgresTrigger), anyNeedsConversion(QStringLiteral("new.")),
                 QLatin1String(kPostgresTriggerFunction)),
    };
}

// SQLite needs both triggers; with one alone the answer is false and ensure adds the other. On
// PostgreSQL to_regclass gives NULL when there is no nuitems table, so the count is 0 instead of
// an error.
bool KyUtcDates::isInstalled(const QSqlDatabase& db)
{
    KySqlRunner runner(db);
    if (runner.isPostgres()) {
        return runner.value(QStringLiteral("select count(*) from pg_trigger where tgname = ? "
                                           "and tgrelid = to_regclass('nuitems')"),
                            { QLatin1String(kPostgresTrigger) })
                   .toInt()
            == 1;
    }
    return runner.value(QStringLiteral("select count(*) from sqlite_master where type = 'trigger' and name in (?, ?)"),
                        { QLatin1String(kInsertTrigger), QLatin1String(kUpdateTrigger) })
               .toInt()
        == 2;
}

bool KyUtcDates::ensure(const QSqlDatabase& db, QString* errorText)
{
    kySetErrorText(errorText, QString());
    if (isInstalled(db))
        return true;
    KySqlRunner runner(db);
    const bool postgres = runner.isPostgres();
    QString failure;
    const bool ok = runner.transaction([&] {
        // Another program may be opening the same database at this moment. On
        // PostgreSQL both would replace the same functions side by side and the
        // second would fail ("tuple concurrently updated"): it waits here for the
        // first to commit instead (SQLite's write lock, taken at the start, does
        // the same), and then finds the conversion in place.
        if (postgres) {
            bool locked = false;
            runner.value(QStringLiteral("select pg_advisory_xact_lock(hashtext(?))"),
                         { QStringLiteral("merivon stored dates") }, &locked);
            if (!locked)
                return false;
        }
        // Asked again under the lock: the first check may have run before the other program
        // committed.
        if (isInstalled(db))
            return true;
        // These come before the update of the stored rows, which on PostgreSQL calls the function
        // created here.
        for (const QString& statement : postgres ? postgresStatements() : sqliteStatements()) {
            KySqlRows done = runner.select(statement);
            if (!done.ok()) {
                failure = done.errorText();
                return false;
            }
        }
        // The rows written before: the same instants, now in UTC. Their texts
        // change, not their dates, so sync partners are told nothing.
        KySqlRows converted = runner.select(postgres ? postgresConversion() : sqliteConversion());
        if (!converted.ok()) {
            failure = converted.errorText();
            return false;
        }
        return true;
    });
    if (!ok) {
        // No statement was refused, so the failure lies elsewhere, such as in the lock or the
        // commit, and the runner's last error is reported.
        if (failure.isEmpty())
            failure = runner.lastErrorText();
        kyDebug() << "KyUtcDates::ensure" << failure;
        kySetErrorText(errorText, failure);
    }
    return ok;
}
