/*
 * Turns the outcome of a failed cloud run into sentences for the user. Each public text joins up
 * to three parts: the failure as the service or the database worded it, what was kept or lost, and
 * what the next sync does about it. Table names and attachment ids are first put into words the
 * user knows. Nothing here changes the sync state: the caller passes in what happened, and the
 * promises about the next sync hold only while the controller keeps the matching debts.
 */
#include "sync/kycloudruntexts.h"

#include "storage/dbhandler.h"
#include "storage/kycallertellsfailures.h"
#include "storage/kyfilelink.h"
#include "storage/kysqlrunner.h"

#include <QHash>
#include <QLocale>
#include <QSqlDatabase>

namespace {

// Ends foreign text with a full stop so that a sentence can follow it. Empty text stays empty, and
// text that already ends with a stop gets no second one.
QString withStop(QString text)
{
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    return text;
}

} // namespace

// An empty stored list means the first table failed already. With nucontexts and nuprojects stored
// and nuitems failed, the text names contexts and projects as stored and tasks as still to come.
QString KyCloudRunTexts::downloadFailed(const QString& why, const QStringList& stored, const QString& table,
                                        bool answered)
{
    QString text = withStop(why);
    QStringList storedWhat;
    for (const QString& each : stored)
        storedWhat << tableWords(each);
    text += QLatin1Char(' ')
        + (stored.isEmpty() ? tr("Nothing of the cloud's changes was stored, and nothing of this device was sent; they go "
                            "with the next sync.")
                       : tr("The cloud's changes to %1 were stored; its changes to %2 and the rest come with the next "
                            "sync. Nothing of this device was sent.")
                             .arg(QLocale().createSeparatedList(storedWhat), tableWords(table)));
    // The service may count a table it has answered for as delivered, so only a full redelivery
    // brings its changes back. Without an answer the table is still due and this sentence would be
    // wrong.
    if (answered)
        text += QLatin1Char(' ') + tr("The next sync asks the cloud to send all its data again, so that its changes "
                                      "to %1 are not lost; changes made here and not yet sent are kept.")
                                       .arg(tableWords(table));
    return text;
}

QString KyCloudRunTexts::downloadsNotStored(QString why, bool databaseRefused)
{
    QString text = tr("The changes from the cloud could not be stored. %1 Nothing of them was kept, and "
                      "nothing of this device was sent.").arg(withStop(why));
    if (databaseRefused)
        text += QLatin1Char(' ') + refusalAdvice(tr("them"), tr("that row"));
    // The service counts them as delivered: a redelivery of all it holds is owed.
    return text + QLatin1Char(' ')
        + (databaseRefused ? tr("Once it takes them, the next sync asks the cloud to send them again.")
                           : tr("The next sync asks the cloud to send them again."));
}

QString KyCloudRunTexts::attachmentNotFetched(const QString& uid, const QString& why)
{
    QString text = tr("%1 could not be fetched.").arg(attachmentSubject(uid));
    if (!why.isEmpty())
        text += QLatin1Char(' ') + why;
    // The cloud lists every attachment whose content it holds, and one whose
    // content is not here is fetched.
    return withStop(text) + QLatin1Char(' ') + tr("The next sync fetches it again.");
}

QString KyCloudRunTexts::attachmentNotStored(const QString& uid, QString why)
{
    return tr("%1 from the cloud could not be stored. %2").arg(attachmentSubject(uid), withStop(why))
        + QLatin1Char(' ') + refusalAdvice(tr("it"), tr("that attachment")) + QLatin1Char(' ')
        + tr("Once the database takes it, the next sync fetches it again.");
}

// Words for a synchronised table; a table without an entry comes back under its own name. A new
// synchronised table needs an entry here to be shown in words.
QString KyCloudRunTexts::tableWords(const QString& table)
{
    // Built once, so it holds the marked source texts; tr() runs at each lookup and follows the
    // language in use then.
    static const QHash<QString, const char*> words {
        { QStringLiteral("nucontexts"), QT_TR_NOOP("contexts") },
        { QStringLiteral("nuprojects"), QT_TR_NOOP("projects") },
        { QStringLiteral("nuitems"), QT_TR_NOOP("tasks") },
        { QStringLiteral("nuprojectcontext"), QT_TR_NOOP("the contexts of projects") },
        { QStringLiteral("nuitemcontext"), QT_TR_NOOP("the contexts of tasks") },
        { QStringLiteral("nuitempredecessors"), QT_TR_NOOP("the predecessors of tasks") },
        { QStringLiteral("nuitemprogress"), QT_TR_NOOP("the progress notes of tasks") },
        { QStringLiteral("nuattachments"), QT_TR_NOOP("attachments") },
    };
    const char* text = words.value(table);
    return text ? tr(text) : table;
}

QString KyCloudRunTexts::attachmentSubject(const QString& uid)
{
    // Named as the user knows it, where its row is here.
    QSqlDatabase db = QSqlDatabase::database(DBHandler::masterConnectionName(), false);
    const KyCallerTellsFailures told(db);
    const QString link = KySqlRunner(db)
                             .value(QStringLiteral("select link from nuattachments where uid = ?"), { uid })
                             .toString();
    // A uid without a row here and a row with an empty link both give the general wording.
    return link.isEmpty() ? tr("An attachment") : tr("The attachment \"%1\"").arg(KyFileLink::nameOf(link));
}

QString KyCloudRunTexts::refusalAdvice(const QString& them, const QString& thatOne)
{
    // Asking for the same again meets the same refusal until the database takes it.
    return tr("Syncing again cannot help until the database takes %1: check that the disk has free space and that "
              "the database file (or the database server) may be written to, or change %2 on the device it came "
              "from.")
        .arg(them, thatOne);
}
