#ifndef URLCATCHER_H
#define URLCATCHER_H

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

// Keeps the links the program hands to the desktop for one scheme instead of
// opening them, so tests can read them.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    UrlCatcher() = default;
    ~UrlCatcher() override;

    void catchScheme(const QString& scheme);
    void release();

    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened << url; }

private:
    QString m_scheme;
};

#endif // URLCATCHER_H
