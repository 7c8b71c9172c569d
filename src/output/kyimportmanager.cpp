/*
 * Brings outside data into the database: a task export chosen in a dialog, or address cards
 * dropped as text. A file is decoded, parsed by KyCsvExportReader, converted to stored dates and
 * durations, and only then written in one transaction by ImportWriter. m_errorText holds the
 * reason for the latest failure, and m_skipped gathers values that could not be converted, which
 * do not stop an import. Both are cleared at the start of processCSVFile, while a card drop clears
 * only the error text.
 */
#include "output/kyimportmanager.h"

#include "output/kydocumentsfolder.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QStringDecoder>

#include <cmath>

#include "output/kycsvexportreader.h"
#include "output/kycsvrecordreader.h"
#include "output/kyvcardreader.h"
#include "models/importwriter.h"
#include "widgets/kyalert.h"
#include "widgets/kyfiledialog.h"
#include "storage/kyclock.h"
#include "storage/kyconnectionnames.h"
#include "storage/kydatabasefile.h"
#include "storage/kydurations.h"
#include "storage/kystoreddates.h"

namespace {

// Largest export file read; far beyond any real task list.
const qint64 kMaxFileSize = 256 * 1024 * 1024;
// Values named in the message about what an import left out.
const int kSkippedShown = 8;

// The clock is read in UTC, which is why the offset can be fixed text. The result has 25
// characters, the length storedDate() checks for.
QString nowStored()
{
    return KyClock::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
}

} // namespace

KyImportManager::KyImportManager(QObject* parent)
    : QObject(parent)
{
}

void KyImportManager::startImport()
{
    const QString folder = KyDocumentsFolder::path();
    const QString csvFilter = tr("Comma Separated Values (*.csv)");
    const QString path = KyFileDialog::getOpenFileName(m_dialogParent, tr("Import"), folder,
                                                       csvFilter + QStringLiteral(";;")
                                                           + tr("Outline Files of MyLifeOrganized (*.mlo)"));
    if (path.isEmpty())
        return;
    // The dialog also offers .mlo files, so the ending is checked here: anything but .csv, in
    // either case, gets the explanation and is not opened.
    if (!path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive)) {
        tell(tr("This file cannot be imported"),
             tr("Merivon imports the comma-separated export (.csv) of OmniFocus: eleven columns whose first line "
                "begins with Task ID, Type, Task, Project and Context. Export your tasks in that form and "
                "import the .csv file."));
        return;
    }
    processCSVFile(path);
}

// The int position goes through a qsizetype local because the record reader needs that type. A
// null pointer gives an empty list, as the end of the text does.
QStringList KyImportManager::processCSVRecord(QString* text, int* position)
{
    if (!text || !position)
        return QStringList();
    qsizetype at = *position;
    const QStringList fields = KyCsvRecordReader::readRecord(*text, &at);
    *position = int(at);
    return fields;
}

float KyImportManager::round(float value, int places)
{
    const float factor = std::pow(10.0f, float(places));
    // Adding a half before floor sends halves upward, also below zero: to one place, 1.25 becomes
    // 1.3 and -1.25 becomes -1.2.
    return std::floor(value * factor + 0.5f) / factor;
}

QString KyImportManager::storedDate(const QString& written, const QString& what, const QString& task)
{
    // A date missing from the export is normal and is not listed as skipped.
    if (written.isEmpty())
        return QString();
    QString error;
    // Length and a valid reading are both required before the text is passed on unchanged;
    // everything else goes through the conversion of typed dates.
    if (written.size() == 25 && KyStoredDates::read(written, &error).isValid())
        return written;   // already in the stored form
    const QString stored = KyStoredDates::fromTyped(written, &error);
    // An unreadable date costs only that value: it is noted with its field and task for the
    // closing message, and the task is imported without it.
    if (stored.isEmpty())
        m_skipped << tr("%1 of \"%2\": \"%3\"").arg(what, task, written);
    return stored;
}

// False means that the user has been told already and m_errorText is set, so the caller just
// returns.
bool KyImportManager::readExportText(const QString& path, QString* text)
{
    const QString fileName = QFileInfo(path).fileName();
    // Read by SQLite alone: closing a descriptor of ours would drop its locks on the file.
    if (KyDatabaseFile::isFileOf(path, QSqlDatabase::database(KyConnectionNames::master(), false))) {
        m_errorText = tr("\"%1\" is a file of Merivon's database, not a task export.").arg(fileName);
        tell(tr("This file cannot be imported"), m_errorText);
        return false;
    }
    QFile file(path);
    // The isFile() test comes first so that a folder is never opened.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        m_errorText = tr("\"%1\" could not be opened: %2").arg(fileName, file.errorString());
        tell(tr("The file could not be read"), m_errorText);
        return false;
    }
    // Checked before readAll(), so that an oversized file is not loaded into memory. A file of
    // exactly the limit is accepted.
    if (file.size() > kMaxFileSize) {
        m_errorText = tr("\"%1\" is too large to be a task export.").arg(fileName);
        tell(tr("The file could not be read"), m_errorText);
        return false;
    }
    const QByteArray bytes = file.readAll();
    // A byte order mark names the encoding; without one the export is UTF-8. A
    // file that does not decode is refused rather than stored with its letters lost.
    QStringDecoder decoder(QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf8),
                           QStringConverter::Flag::Stateless);
    *text = decoder(bytes);
    // The error state is known only after the conversion above has run. On failure *text may
    // already hold replacement characters, so it must not be used.
    if (decoder.hasError()) {
        m_errorText = tr("\"%1\" is not text in UTF-8, or in the encoding its byte order mark names, so nothing "
                         "was imported. Export the tasks again as UTF-8 (Unicode) and import that file.")
                          .arg(fileName);
        tell(tr("This file cannot be imported"), m_errorText);
        return false;
    }
    return true;
}

// Converts what the file wrote into the texts a task row stores. Values that fail are added to
// m_skipped in the order start, due, completed, duration.
KyImportManager::StoredValues KyImportManager::storedValues(const KyCsvExportReader::Task& task)
{
    StoredValues row;
    row.start = storedDate(task.start, tr("Start date"), task.name);
    row.due = storedDate(task.due, tr("Due date"), task.name);
    row.completed = storedDate(task.completed, tr("Completion date"), task.name);
    if (task.duration.isEmpty())
        return row;
    // The export counts in minutes unless the value names its unit.
    static const QRegularExpression bareMinutes(QStringLiteral("^\\d+$"));
    // "90" is read as "90m", while a value such as "2h" is passed on as written.
    const QString written = bareMinutes.match(task.duration).hasMatch() ? task.duration + QLatin1Char('m')
                                                                        : task.duration;
    QString error;
    const QString duration = KyDurations::fromReadable(written, &error);
    const QStringList parts = duration.split(QLatin1Char(':'));
    // The steps below index three parts, so a result of another shape is treated like an
    // unreadable duration.
    if (duration.isEmpty() || parts.size() != 3) {
        m_skipped << tr("%1 of \"%2\": \"%3\"").arg(tr("Duration"), task.name, task.duration);
        return row;
    }
    // Minutes of 60 and more are carried into the middle part: 0:0:90 becomes 0:1:30. The middle
    // part itself is not carried further, so 0:23:120 becomes 0:25:0.
    const qint64 minutes = parts.at(2).toLongLong();
    row.duration = QStringLiteral("%1:%2:%3")
                       .arg(parts.at(0))
                       .arg(parts.at(1).toLongLong() + minutes / 60)
                       .arg(minutes % 60);
    return row;
}

namespace {

// A project or context per name below the root one named after the file; empty when
// the database refused one.
template<typename Add>
bool addNamed(const QStringList& names, const QString& root, QHash<QString, QString>* uids, Add add)
{
    // The map is complete only when true is returned; after a refusal it holds just the names
    // added before it.
    for (const QString& name : names) {
        const QString uid = add(name, root);
        if (uid.isEmpty())
            return false;
        uids->insert(name, uid);
    }
    return true;
}

} // namespace

// values must run parallel to reader.tasks(), one entry for each task in the same order, because
// both are read with the same index.
bool KyImportManager::writeImport(const QString& importName, const KyCsvExportReader& reader,
                                  const QList<StoredValues>& values, QString* errorText)
{
    ImportWriter writer;
    // The first refused row makes the work return false, which ends it there. Projects and
    // contexts are written before the tasks because the tasks need their uids.
    const bool written = writer.transaction([&]() -> bool {
        const QString rootProject = writer.addProject(importName);
        QHash<QString, QString> projectUIDs;
        if (rootProject.isEmpty()
            || !addNamed(reader.projectNames(), rootProject, &projectUIDs,
                         [&](const QString& name, const QString& root) { return writer.addProject(name, root); }))
            return false;
        const QString rootContext = writer.addContext(importName);
        QHash<QString, QString> contextUIDs;
        if (rootContext.isEmpty()
            || !addNamed(reader.contextNames(), rootContext, &contextUIDs,
                         [&](const QString& name, const QString& root) { return writer.addContext(name, root); }))
            return false;

        // Taken once, so all tasks of an import share the same creation time.
        const QString created = nowStored();
        QStringList taskUIDs;
        const QList<KyCsvExportReader::Task>& tasks = reader.tasks();
        for (int i = 0; i < tasks.size(); ++i) {
            const KyCsvExportReader::Task& task = tasks.at(i);
            const StoredValues& row = values.at(i);
            ImportWriter::Task stored;
            // The lookup finds every name a task can carry, because the reader lists a project
            // before it makes the task.
            stored.project = task.project.isEmpty() ? rootProject : projectUIDs.value(task.project);
            stored.name = task.name;
            stored.created = created;
            // The parent index points into the tasks already written: the reader puts a parent
            // before its sub-tasks, so its uid is in taskUIDs by now. Changing the order of the
            // loop would lose the nesting.
            stored.parent = task.parent >= 0 ? taskUIDs.value(task.parent) : QString();
            stored.start = row.start;
            stored.due = row.due;
            stored.completed = row.completed;
            stored.note = task.note;
            stored.duration = row.duration;
            stored.flagged = task.flagged;
            const QString uid = writer.addTask(stored);
            if (uid.isEmpty())
                return false;
            // Added for every task without exception, which keeps the positions here equal to
            // those in tasks().
            taskUIDs << uid;
            if (!task.context.isEmpty() && !writer.linkContext(uid, contextUIDs.value(task.context)))
                return false;
        }
        return true;
    });
    if (!written)
        *errorText = writer.lastErrorText();
    return written;
}

// Returns true also when single values were skipped; false means that the file was refused or the
// write failed, with the reason in m_errorText.
bool KyImportManager::processCSVFile(QString path)
{
    m_errorText.clear();
    m_skipped.clear();
    const QString fileName = QFileInfo(path).fileName();
    QString text;
    if (!readExportText(path, &text))
        return false;

    KyCsvExportReader reader;
    if (!reader.read(text)) {
        m_errorText = tr("\"%1\" is not the export Merivon reads. Merivon imports the comma-separated export of "
                         "OmniFocus: eleven columns whose first line begins with the names Task ID, Type, Task, "
                         "Project and Context.")
                          .arg(fileName);
        tell(tr("This file cannot be imported"), m_errorText);
        return false;
    }

    // What goes into the database, prepared before the transaction starts.
    QList<StoredValues> values;
    // This must come after m_skipped was cleared and before the write, as it fills that list along
    // with the values.
    for (const KyCsvExportReader::Task& task : reader.tasks())
        values << storedValues(task);

    QString refusal;
    if (!writeImport(QStringLiteral("CSV Import - ") + fileName, reader, values, &refusal)) {
        m_errorText = tr("The database refused the import, so nothing was imported: %1").arg(refusal);
        tell(tr("The import failed"), m_errorText);
        return false;
    }
    // Sent only after a successful write, and before the notice about skipped values.
    emit importCompleted();

    if (!m_skipped.isEmpty()) {
        // With ten skipped values, eight are named and the last line says that there are 2 more.
        QStringList shown = m_skipped.mid(0, kSkippedShown);
        if (m_skipped.size() > kSkippedShown)
            shown << tr("and %n more", nullptr, int(m_skipped.size() - kSkippedShown));
        tell(tr("Some values could not be read"),
             tr("The tasks were imported, but these values could not be read and were left empty:\n%1")
                 .arg(shown.join(QLatin1Char('\n'))));
    }
    return true;
}

// Unlike the file import, this shows no message and emits no signal: the caller learns of a
// failure from the result and m_errorText. All cards go into one transaction, and the first one
// refused ends it.
bool KyImportManager::addVCFDropAtContextUID(QString vcard, QString parentContextUID)
{
    m_errorText.clear();
    const QList<KyVCardReader::Card> cards = KyVCardReader::readCards(vcard);
    if (cards.isEmpty()) {
        m_errorText = tr("The dropped text holds no address card with a name, e-mail address, telephone number, "
                         "organisation or address.");
        return false;
    }
    ImportWriter writer;
    const bool written = writer.transaction([&]() -> bool {
        for (const KyVCardReader::Card& raw : cards) {
            const KyVCardReader::Card card = raw.trimmed();
            // The fields are filled by position, so their order here must match that of
            // ImportWriter::AddressCard.
            const ImportWriter::AddressCard stored{ card.name,   card.email, card.phone,      card.organisation,
                                                    card.street, card.city,  card.postalCode, card.country };
            if (writer.addAddressCard(stored, parentContextUID).isEmpty())
                return false;
        }
        return true;
    });
    if (!written) {
        m_errorText = tr("The address card could not be stored: %1").arg(writer.lastErrorText());
        return false;
    }
    return true;
}

void KyImportManager::tell(const QString& title, const QString& text)
{
    // Without a dialog parent the active window is used, which is null when no window of the
    // application has the focus.
    QWidget* parent = m_dialogParent ? m_dialogParent.data() : QApplication::activeWindow();
    KyAlert::show(parent, title, text, tr("Close"));
}
