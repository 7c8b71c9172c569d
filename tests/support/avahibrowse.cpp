/*
 * Runs avahi-browse for one service type and turns its semicolon-separated output into services,
 * undoing the escapes in their names. Results are appended to the caller's list, so it should come
 * in empty: the final check for "nothing found" looks at the whole list.
 */
#include "avahibrowse.h"

#include <QProcess>
#include <QStringList>

namespace {

QString unescaped(const QString& text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The three digits are decimal: \032 becomes character 32, a space. The loop's own
        // increment steps over the fourth character.
        if (text.at(i) == QLatin1Char('\\') && i + 3 < text.size() && text.at(i + 1).isDigit()
            && text.at(i + 2).isDigit() && text.at(i + 3).isDigit()) {
            out += QChar(text.mid(i + 1, 3).toInt());
            i += 3;
        } else if (text.at(i) == QLatin1Char('\\') && i + 1 < text.size()) {
            out += text.at(++i);
        } else {
            out += text.at(i);
        }
    }
    return out;
}

} // namespace

bool AvahiBrowse::resolved(const QString& type, QList<Service>* services, QString* why)
{
    QProcess browse;
    browse.start(QStringLiteral("avahi-browse"), { QStringLiteral("-r"), QStringLiteral("-t"), QStringLiteral("-p"), type });
    if (!browse.waitForStarted(5000)) {
        *why = QStringLiteral("avahi-browse (package avahi-utils) is missing");
        return false;
    }
    // A service that another test withdraws while avahi-browse resolves it can
    // keep the browser waiting: what it printed by then still counts.
    const bool finished = browse.waitForFinished(15000);
    if (!finished) {
        browse.kill();
        browse.waitForFinished(5000);
    }
    const QString listing = QString::fromUtf8(browse.readAllStandardOutput());
    // =;interface;protocol;name;type;domain;host;address;port;txt
    for (const QString& line : listing.split(QLatin1Char('\n'))) {
        const QStringList f = line.split(QLatin1Char(';'));
        // Port is field 8, hence at least nine fields. Splitting comes before unescaping, so a
        // semicolon escaped as \059 stays inside its name.
        if (f.size() >= 9 && f.at(0) == QLatin1String("="))
            services->append({ unescaped(f.at(3)), f.at(4), f.at(8).toInt() });
    }
    if (services->isEmpty()) {
        *why = (finished ? QStringLiteral("avahi-browse found nothing: ")
                         : QStringLiteral("avahi-browse did not finish and found nothing: "))
            + listing + QString::fromUtf8(browse.readAllStandardError());
        // A run that ended by itself without services still counts as success, with *why filled
        // in; only a timeout gives false.
        return finished;
    }
    return true;
}
