/*
 * Keeps the values of one attachment and announces changes to whoever is bound to them. Setters
 * that store a value return early when it is equal, so a binding that writes the same text back
 * sets off no further signal. They store before they emit, so a handler already reads the new
 * value. The preview kind is not stored but worked out from the URL at each read.
 */
#include "dataobject.h"

DataObject::DataObject(QObject* parent)
    : QObject(parent)
{
}

DataObject::DataObject(const QString& name, const QString& url, const QString& iconpath,
                       const QString& uid, const QString& att_type, QObject* parent)
    : QObject(parent)
    , m_name(name)
    , m_url(url)
    , m_iconpath(iconpath)
    , m_uid(uid)
    , m_att_type(att_type)
{
}

void DataObject::setName(const QString& name)
{
    if (name == m_name)
        return;
    m_name = name;
    emit nameChanged();
}

void DataObject::setURL(const QString& url)
{
    if (url == m_url)
        return;
    m_url = url;
    emit urlChanged();
}

QString DataObject::urlAllowsPreview() const
{
    if (m_url.length() <= 3)
        return QStringLiteral("0");

    // Without "://" the whole text counts as the scheme. This test precedes the extension, so a
    // png behind https answers "1", not "2".
    const int schemeEnd = m_url.indexOf(QLatin1String("://"));
    const QString scheme = schemeEnd >= 0 ? m_url.left(schemeEnd) : m_url;
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return QStringLiteral("1");

    const QString extension = m_url.mid(m_url.lastIndexOf(QLatin1Char('.')) + 1);
    if (extension == QLatin1String("jpg") || extension == QLatin1String("png")
        || extension == QLatin1String("gif") || extension == QLatin1String("jpeg"))
        return QStringLiteral("2");

    return QStringLiteral("0");
}

// The argument is dropped; the call only emits the signal, which makes bindings ask
// urlAllowsPreview() again.
void DataObject::setURLAllowsPreview(const QString& ignored)
{
    Q_UNUSED(ignored)
    emit urlAllowsPreviewChanged();
}

void DataObject::setIconpath(const QString& iconpath)
{
    if (iconpath == m_iconpath)
        return;
    m_iconpath = iconpath;
    emit iconpathChanged();
}

void DataObject::setUID(const QString& uid)
{
    if (uid == m_uid)
        return;
    m_uid = uid;
    emit uidChanged();
}

void DataObject::setAtt_type(const QString& att_type)
{
    if (att_type == m_att_type)
        return;
    m_att_type = att_type;
    emit att_typeChanged();
}

void DataObject::setColor(const QString& color)
{
    if (color == m_color)
        return;
    m_color = color;
    emit colorChanged();
}
