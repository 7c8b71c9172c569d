#ifndef TASKATTACHMENTSTORE_H
#define TASKATTACHMENTSTORE_H

#include "storage/kyseenrow.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

class QObject;

// The attachment rows of tasks, and the private folder that opened
// attachments are written to.
class TaskAttachmentStore
{
public:
    enum class Result { Stored, Refused, Failed };

    explicit TaskAttachmentStore(const QSqlDatabase& db);

    // A "file:" link stores the file's content, any other link the link alone,
    // for the task as the user saw it (taskSeen). Refused: the link is unfit
    // (errorText says why); Failed: the database refused the row, or the task
    // is no longer as seen (errorText holds the words). Joins an open transaction.
    // Either way errorText is one sentence that names the file or link once.
    Result store(const QString& link, const QString& taskUID, KySeenRow::State taskSeen);
    // Why the last store() did not store, in words for the user; empty after a success.
    QString errorText() const { return m_errorText; }

    int count(const QString& taskUID) const;
    // New DataObject records without parent; the caller owns them.
    QList<QObject*> records(const QString& taskUID) const;
    QString links(const QString& taskUID) const;
    QString link(const QString& attachmentUID) const;
    QVariant content(const QString& attachmentUID) const;
    // The decoded content written to a new file of the private folder; empty when
    // there is no such attachment, no content is stored with it (a web link, or a
    // file whose content never arrived), or the file could not be written.
    QString saveToTemporaryFile(const QString& attachmentUID) const;
    // False when the database refused; an attachment that is gone already is no failure.
    bool remove(const QString& attachmentUID);

    // Largest file that is taken in.
    static constexpr qint64 MaxFileSize = 64 * 1024 * 1024;

    // Made once per run, mode 0700.
    static QString temporaryFolder();
    // Removes it with every file in it; the next opening makes a new one.
    static void removeTemporaryFolder();

private:
    Result refuse(const QString& text);
    QSqlDatabase m_db;
    QString m_errorText;
};

#endif // TASKATTACHMENTSTORE_H
