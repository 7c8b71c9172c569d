#ifndef KYIMPORTMANAGER_H
#define KYIMPORTMANAGER_H

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <QWidget>

#include "output/kycsvexportreader.h"

// Brings data of other programs into the database: another task manager's
// comma-separated export (a root project and context named after the file,
// a project and a context per distinct name, the tasks nested by their outline
// numbers) and dropped address cards (a context per card). Each import runs in
// one transaction and logs every row it writes, so sync partners receive it.
class KyImportManager : public QObject
{
    Q_OBJECT
public:
    explicit KyImportManager(QObject* parent = nullptr);

    // Imports one export file. False, after telling the user why, when the file
    // cannot be read, is not the expected export, or the database refused it;
    // then nothing is written.
    bool processCSVFile(QString path);
    // The fields of the record at *position; moves *position past it.
    QStringList processCSVRecord(QString* text, int* position);
    // value rounded half up to the given decimal places.
    static float round(float value, int places);

    // One context per address card in vcard (under parentContextUID when not
    // empty). False when the text holds no card or the database refused one;
    // then nothing is written.
    bool addVCFDropAtContextUID(QString vcard, QString parentContextUID);

    // Why the last import or card drop failed; empty after success.
    QString errorText() const { return m_errorText; }
    // Values of the last import that could not be read and were left out.
    QStringList skippedValues() const { return m_skipped; }

    // The window the file dialog and the messages of startImport belong to.
    void setDialogParent(QWidget* parent) { m_dialogParent = parent; }

public slots:
    void startImport();

signals:
    void importCompleted();

private:
    // A task's dates and duration in their stored forms; a value that does not read is
    // left empty and noted in m_skipped.
    struct StoredValues
    {
        QString start;
        QString due;
        QString completed;
        QString duration;
    };

    void tell(const QString& title, const QString& text);
    QString storedDate(const QString& written, const QString& what, const QString& task);
    // The file's text; false, after telling the user why, when it cannot be read.
    bool readExportText(const QString& path, QString* text);
    StoredValues storedValues(const KyCsvExportReader::Task& task);
    // The root project and context named importName, the named ones below them and the
    // tasks, in one transaction; false with the database's words when it refused a row.
    static bool writeImport(const QString& importName, const KyCsvExportReader& reader,
                            const QList<StoredValues>& values, QString* errorText);

    QPointer<QWidget> m_dialogParent;
    QString m_errorText;
    QStringList m_skipped;
};

#endif // KYIMPORTMANAGER_H
