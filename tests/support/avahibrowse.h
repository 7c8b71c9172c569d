#ifndef AVAHIBROWSE_H
#define AVAHIBROWSE_H

#include <QList>
#include <QString>

// What `avahi-browse -r -t -p <type>` lists as resolved services.
class AvahiBrowse
{
public:
    struct Service
    {
        QString name;   // with avahi-browse's \DDD escapes undone
        QString type;
        int port = 0;
    };
    // Runs avahi-browse; false with a reason naming what is missing.
    static bool resolved(const QString& type, QList<Service>* services, QString* why);
};

#endif // AVAHIBROWSE_H
