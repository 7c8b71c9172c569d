#ifndef KYDROPPEDLINKS_H
#define KYDROPPEDLINKS_H

#include <QList>
#include <QString>
#include <QStringList>

class QMimeData;

// The links of a drop, read the one way every drop target reads them: a text is
// split at each line feed together with at most one non-word character after
// it, empty parts dropped. Each part of a link's text becomes a task or an
// attachment of its own; the first part of the drag's plain text, when there
// is one, names every task made from the drop, else a link's own text does.
class KyDroppedLinks
{
public:
    struct Link
    {
        QString text;        // the link's full text form
        QString title;       // the name of a task made from it
        QStringList pieces;  // as a rule one: the text itself
    };

    explicit KyDroppedLinks(const QMimeData* mime);

    bool isEmpty() const { return m_links.isEmpty(); }
    const QList<Link>& links() const { return m_links; }

    static QStringList split(const QString& text);

private:
    QList<Link> m_links;
};

#endif // KYDROPPEDLINKS_H
