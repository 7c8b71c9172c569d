// The comma-separated export reader gets a whole file of any bytes.
#include "output/kycsvexportreader.h"
#include "output/kycsvrecordreader.h"

#include <QSet>

#include <cstddef>
#include <cstdint>

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

void checkExport(const KyCsvExportReader& reader)
{
    const QSet<QString> projects(reader.projectNames().begin(), reader.projectNames().end());
    const QSet<QString> contexts(reader.contextNames().begin(), reader.contextNames().end());
    check(projects.size() == reader.projectNames().size());
    check(contexts.size() == reader.contextNames().size());
    check(!projects.contains(QString()) && !contexts.contains(QString()));
    const QList<KyCsvExportReader::Task>& tasks = reader.tasks();
    check(tasks.size() <= reader.recordCount());
    for (int i = 0; i < tasks.size(); ++i) {
        const KyCsvExportReader::Task& task = tasks.at(i);
        // A parent is an earlier task whose outline number is this one's prefix.
        check(task.parent >= -1 && task.parent < i);
        if (task.parent >= 0)
            check(task.id.startsWith(tasks.at(task.parent).id + QLatin1Char('.')));
        check(task.project.isEmpty() || projects.contains(task.project));
        check(task.context.isEmpty() || contexts.contains(task.context));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));

    // Every record moves on, and a record always has a field.
    qsizetype position = 0;
    while (position < text.size()) {
        const qsizetype before = position;
        const QStringList fields = KyCsvRecordReader::readRecord(text, &position);
        check(position > before && position <= text.size());
        check(!fields.isEmpty());
    }
    check(KyCsvRecordReader::readRecord(text, &position).isEmpty());

    KyCsvExportReader reader;
    if (reader.read(text))
        checkExport(reader);
    else
        check(!reader.errorText().isEmpty() && reader.tasks().isEmpty());

    // The same bytes behind the export's header reach the record handling.
    static const QString header = QStringLiteral(
        "Task ID,Type,Task,Project,Context,Start Date,Due Date,Completion Date,Duration,Flagged,Notes\n");
    KyCsvExportReader withHeader;
    check(withHeader.read(header + text));
    checkExport(withHeader);
    return 0;
}
