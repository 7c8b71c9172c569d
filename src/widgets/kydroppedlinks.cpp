/*
 * Turns the urls of a drop into links, each named by the first non-empty part of the plain text,
 * or by its own url when there is none.
 */
#include "widgets/kydroppedlinks.h"

#include "widgets/kydragpayload.h"

#include <QMimeData>
#include <QRegularExpression>
#include <QUrl>

KyDroppedLinks::KyDroppedLinks(const QMimeData* mime)
{
    if (!mime || !mime->hasUrls())
        return;
    const QStringList textParts = split(KyDragPayload::plainText(mime));
    for (const QUrl& url : mime->urls()) {
        Link link;
        link.text = url.toString();
        link.title = textParts.isEmpty() ? link.text : textParts.first();
        link.pieces = split(link.text);
        // A url with empty text yields no pieces and is left out.
        if (!link.pieces.isEmpty())
            m_links << link;
    }
}

QStringList KyDroppedLinks::split(const QString& text)
{
    // \W must see letters of every script as word characters.
    static const QRegularExpression lineBreak(QStringLiteral("\\n\\W?"),
                                              QRegularExpression::UseUnicodePropertiesOption);
    // "a\n-b" gives "a" and "b"; so does "a\n\nb", where the second line feed is the non-word
    // character.
    QStringList parts = text.split(lineBreak);
    parts.removeAll(QString());
    return parts;
}
