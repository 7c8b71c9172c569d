#ifndef KYREVIEWDATEBARSETTING_H
#define KYREVIEWDATEBARSETTING_H

#include <QSettings>
#include <QString>

// The review date bar the preferences choose, read by the task pane, its date bar
// and drops, and the preferences page alike. The layouts are stored by number, in
// the order of the page's entries.
namespace KyReviewDateBarSetting {

// No bar, the short bar (its days today and tomorrow) or the long bar (yesterday,
// today and the four days after).
enum Layout : int { NoBar = 0, Short = 1, Long = 2 };

// The layout shown while the settings hold none.
inline constexpr Layout Default = Long;

inline QString key()
{
    return QStringLiteral("reviewTimeSelection");
}

// The layout a stored number stands for: any number but those of no bar and the
// short bar gives the long bar.
inline Layout fromStored(int value)
{
    if (value == NoBar)
        return NoBar;
    return value == Short ? Short : Long;
}

// The stored layout, or the default.
inline Layout stored()
{
    return fromStored(QSettings().value(key(), Default).toInt());
}

} // namespace KyReviewDateBarSetting

#endif // KYREVIEWDATEBARSETTING_H
