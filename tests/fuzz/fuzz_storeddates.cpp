// Stored date text comes from the database and from sync partners; typed dates
// from the user. Each reader either answers a date or says why it cannot.
#include "storage/kyclock.h"
#include "storage/kystoreddates.h"

#include <QLocale>
#include <QTime>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // A zone with daylight saving, and a fixed now.
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    KyClock::setFixedDateTime(QDateTime(QDate(2026, 3, 10), QTime(14, 30), Qt::UTC));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte picks the locale whose formats typed dates are read in.
    static const QLocale locales[] = { QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates),
                                       QLocale(QLocale::German, QLocale::Germany),
                                       QLocale(QLocale::Hungarian, QLocale::Hungary),
                                       QLocale(QLocale::Japanese, QLocale::Japan),
                                       QLocale(QLocale::Arabic, QLocale::Egypt) };
    QLocale::setDefault(locales[data[0] % (sizeof(locales) / sizeof(locales[0]))]);
    // A date field's line, not a document: the typed-date reader tries every leading
    // run of words, so very long inputs only slow the search down.
    const size_t length = std::min<size_t>(size - 1, 256);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(length));

    QString error;
    const QDateTime read = KyStoredDates::read(text, &error);
    // A date, or no date with a reason (none only for empty text).
    if (read.isValid() != error.isEmpty() && !text.isEmpty())
        __builtin_trap();
    if (read.isValid() && (KyStoredDates::toLocalWallTime(text).isEmpty() || KyStoredDates::toLocaleText(text).isEmpty()))
        __builtin_trap();

    // What fromTyped stores must read back as a date.
    const QString stored = KyStoredDates::fromTyped(text, &error);
    if (!stored.isEmpty()) {
        if (!error.isEmpty() || stored.size() != 25)
            __builtin_trap();
        QString readError;
        if (!KyStoredDates::read(stored, &readError).isValid() || !readError.isEmpty())
            __builtin_trap();
    } else if (!text.trimmed().isEmpty() && error.isEmpty()) {
        __builtin_trap();
    }

    const QString time = KyStoredDates::typedTimeToIso(text);
    if (!time.isEmpty() && !QTime::fromString(time, QStringLiteral("HH:mm:ss")).isValid())
        __builtin_trap();
    KyStoredDates::typedDateToIso(text);
    KyStoredDates::localOffsetAt(text);
    return 0;
}
