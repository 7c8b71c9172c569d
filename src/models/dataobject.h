/*
 * Declares a QObject whose seven text properties can be read, written and watched from QML. Six
 * are backed by a member of their own, while urlAllowsPreview is derived from the URL. The change
 * signals carry no value, so a receiver reads the property again after one arrives.
 */
#ifndef DATAOBJECT_H
#define DATAOBJECT_H

#include <QObject>
#include <QString>

// One attachment of a task as the attachment preview's panel sees it.
class DataObject : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString url READ url WRITE setURL NOTIFY urlChanged)
    Q_PROPERTY(QString urlAllowsPreview READ urlAllowsPreview WRITE setURLAllowsPreview NOTIFY urlAllowsPreviewChanged)
    Q_PROPERTY(QString iconpath READ iconpath WRITE setIconpath NOTIFY iconpathChanged)
    Q_PROPERTY(QString uid READ uid WRITE setUID NOTIFY uidChanged)
    Q_PROPERTY(QString att_type READ att_type WRITE setAtt_type NOTIFY att_typeChanged)
    Q_PROPERTY(QString color READ color WRITE setColor NOTIFY colorChanged)

public:
    explicit DataObject(QObject* parent = nullptr);
    // The colour is not among the arguments: it starts empty and is set through setColor(). A
    // parent, when given, deletes this object along with itself, so nothing else may own it then.
    DataObject(const QString& name, const QString& url, const QString& iconpath,
               const QString& uid, const QString& att_type, QObject* parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString& name);

    QString url() const { return m_url; }
    void setURL(const QString& url);

    // "1": a web page the panel may show, "2": a picture it may show, "0": neither.
    QString urlAllowsPreview() const;
    // Gives the property its WRITE side, but a value written through it does not change what the
    // getter answers.
    void setURLAllowsPreview(const QString& ignored);

    QString iconpath() const { return m_iconpath; }
    void setIconpath(const QString& iconpath);

    QString uid() const { return m_uid; }
    void setUID(const QString& uid);

    QString att_type() const { return m_att_type; }
    void setAtt_type(const QString& att_type);

    QString color() const { return m_color; }
    void setColor(const QString& color);

signals:
    void nameChanged();
    void urlChanged();
    void urlAllowsPreviewChanged();
    void iconpathChanged();
    void uidChanged();
    void att_typeChanged();
    void colorChanged();

private:
    QString m_name;
    QString m_url;
    QString m_iconpath;
    QString m_uid;
    QString m_att_type;
    QString m_color;
};

#endif // DATAOBJECT_H
