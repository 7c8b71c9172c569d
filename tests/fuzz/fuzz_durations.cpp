// Durations typed by the user and stored by sync partners as "D:H:M".
#include "storage/kydurations.h"

#include <QRegularExpression>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));

    // Stored text of any shape: read without a crash, short and long forms alike.
    QString error;
    KyDurations::toReadable(text, true, &error);
    KyDurations::toReadable(text, false, &error);
    const int days = KyDurations::days(text, &error);
    // A value out of range makes the whole duration 0.
    if (error.contains(QStringLiteral("out of range"))
        && (days != 0 || KyDurations::hours(text) != 0 || KyDurations::minutes(text) != 0))
        __builtin_trap();

    // Typed text gives stored text that reads back as the same numbers, or a reason.
    const QString stored = KyDurations::fromReadable(text, &error);
    if (stored.isEmpty()) {
        if (error.isEmpty())
            __builtin_trap();
        return 0;
    }
    static const QRegularExpression form(QStringLiteral("^(\\d+):(\\d+):(\\d+)$"));
    const QRegularExpressionMatch match = form.match(stored);
    if (!error.isEmpty() || !match.hasMatch())
        __builtin_trap();
    QString readError;
    if (KyDurations::days(stored, &readError) != match.captured(1).toInt()
        || KyDurations::hours(stored, &readError) != match.captured(2).toInt()
        || KyDurations::minutes(stored, &readError) != match.captured(3).toInt() || !readError.isEmpty())
        __builtin_trap();
    // Its readable form reads again.
    QString again;
    if (KyDurations::fromReadable(KyDurations::toReadable(stored, true), &again).isEmpty() || !again.isEmpty())
        __builtin_trap();
    return 0;
}
