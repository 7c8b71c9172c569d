/*
 * Turns a task model into an HTML page and saves it. composeDocument wraps composeTable, which
 * writes the header and calls composeRows, or the caller's own function, for each top-level task;
 * composeRows gets its cells from cell. Model text passes through pageText on its way into the
 * page. writeFile is independent of the model and takes finished text.
 */
#include "output/kytasklisthtmlwriter.h"

#include "models/actionmodel.h"
#include "storage/kydebug.h"
#include "storage/kystoreddates.h"

#include <QAbstractItemModel>
#include <QSaveFile>

namespace {

// A character HTML does not allow in a page: controls other than its white space
// (tab, line feed, form feed, carriage return), noncharacters and lone surrogates.
bool refusedInHtml(char32_t code)
{
    // Surrogate pairs are joined by pageText before they get here, so a surrogate seen by this
    // test is a lone one.
    if (code < 0x20)
        return code != 0x09 && code != 0x0A && code != 0x0C && code != 0x0D;
    return (code >= 0x7F && code <= 0x9F) || QChar::isSurrogate(code) || QChar::isNonCharacter(code);
}

// Text of a task or a list as page text: escaped, so that it reads as text, never as
// markup; a character HTML does not allow becomes U+FFFD, so that the page stays valid
// and shows where one was (a title may hold what a terminal or another program put there).
QString pageText(const QString& text)
{
    QString allowed;
    allowed.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A pair is judged as one character: D83F DFFE is the noncharacter U+1FFFE and becomes a
        // single U+FFFD, not two. The extra ++i steps over the low half.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            const char32_t code = QChar::surrogateToUcs4(c, text.at(i + 1));
            if (refusedInHtml(code)) {
                allowed += QChar::ReplacementCharacter;
            } else {
                allowed += c;
                allowed += text.at(i + 1);
            }
            ++i;
            continue;
        }
        allowed += refusedInHtml(c.unicode()) ? QChar(QChar::ReplacementCharacter) : c;
    }
    // Escaping comes last and covers the whole text, so "<b>" ends up as "&lt;b&gt;".
    return allowed.toHtmlEscaped();
}

QString td(const QString& text)
{
    return QStringLiteral("<td>") + pageText(text) + QStringLiteral("</td>");
}

QString typeName(const QVariant& value)
{
    switch (value.toInt()) {
    case 1: return QStringLiteral("Information");
    case 2: return QStringLiteral("Decision");
    // A missing or non-numeric value converts to 0 and so reads as Action.
    default: return QStringLiteral("Action");
    }
}

QString priorityName(const QVariant& value)
{
    switch (value.toInt()) {
    case 1: return QStringLiteral("Normal");
    case 2: return QStringLiteral("Medium");
    case 3: return QStringLiteral("High");
    // Covers 0, missing values and numbers outside 1 to 3.
    default: return QStringLiteral("Low");
    }
}

} // namespace

KyTaskListHtmlWriter::KyTaskListHtmlWriter(const QAbstractItemModel* model)
    : m_model(model)
{
}

QString KyTaskListHtmlWriter::cell(const QModelIndex& index, int column) const
{
    // Index may point at any column of the task; the value is fetched from the same row and
    // parent.
    const QVariant value = m_model->index(index.row(), column, index.parent()).data(Qt::DisplayRole);
    switch (column) {
    case KyTaskColumns::ColTaskType:
        return td(typeName(value));
    case KyTaskColumns::ColPriority:
        return td(priorityName(value));
    case KyTaskColumns::ColReviewDt:
    case KyTaskColumns::ColStartDt:
    case KyTaskColumns::ColEndDt:
    case KyTaskColumns::ColCompletedDt:
        return td(KyStoredDates::toLocalWallTime(value.toString()));
    case KyTaskColumns::ColProgressPercent: {
        const int percent = value.toString().trimmed().toInt();
        // "40" gives "40%". Empty, non-numeric, zero and negative values give a blank cell,
        // written directly because td would escape the entity and show it as text.
        return percent > 0 ? td(QString::number(percent) + QLatin1Char('%')) : QStringLiteral("<td>&nbsp;</td>");
    }
    default:
        return td(value.toString());
    }
}

namespace {
// Header text and task column of each cell, left to right.
struct Column
{
    const char* header;
    int column;
};
// Drives both the header and the task rows, so a new entry extends both together. Its column needs
// a case in cell unless the plain display text will do.
const Column kColumns[] = {
    { "AID", KyTaskColumns::ColTaskType },         { "Priority", KyTaskColumns::ColPriority },
    { "Title", KyTaskColumns::ColName },           { "Next Review", KyTaskColumns::ColReviewDt },
    { "Start Date", KyTaskColumns::ColStartDt },   { "Due Date", KyTaskColumns::ColEndDt },
    { "Duration", KyTaskColumns::ColDuration },    { "Progress", KyTaskColumns::ColProgressPercent },
    { "Completed", KyTaskColumns::ColCompletedDt },
};
} // namespace

QString KyTaskListHtmlWriter::composeRows(const QModelIndex& index, int depth) const
{
    Q_UNUSED(depth);
    // This also covers a null model, since a valid index belongs to some model.
    if (!index.isValid() || index.model() != m_model)
        return QString();
    // A stack of its own, not recursion: sub-task chains can be any depth.
    QString rows;
    // Children are looked up under column 0, so the starting index is moved there first.
    QList<QModelIndex> pending { index.siblingAtColumn(0) };
    while (!pending.isEmpty()) {
        const QModelIndex task = pending.takeLast();
        rows += QStringLiteral("<tr>\n");
        for (const Column& column : kColumns)
            rows += cell(task, column.column);
        rows += QStringLiteral("</tr>\n");
        // Pushed last to first, because takeLast takes the newest. For children A and B, with A1
        // under A, the rows come out as parent, A, A1, B.
        for (int row = m_model->rowCount(task) - 1; row >= 0; --row)
            pending.append(m_model->index(row, 0, task));
    }
    return rows;
}

QString KyTaskListHtmlWriter::composeTable(const TaskRows& taskRows) const
{
    QString table = QStringLiteral("<table border=\"0\" cellspacing=\"0\" cellpadding=\"2\">\n"
                                   "<tr style=\"background:#e0e4ef; font-weight:bold;\">");
    for (const Column& column : kColumns)
        table += td(QString::fromLatin1(column.header));
    table += QStringLiteral("</tr>");
    if (m_model) {
        for (int row = 0; row < m_model->rowCount(QModelIndex()); ++row) {
            const QModelIndex task = m_model->index(row, 0, QModelIndex());
            // What taskRows returns goes into the table unchanged, so it must be finished, escaped
            // markup.
            table += taskRows ? taskRows(task, 0) : composeRows(task, 0);
        }
    }
    table += QStringLiteral("</table>");
    return table;
}

QString KyTaskListHtmlWriter::composeDocument(const QString& title, const TaskRows& taskRows) const
{
    // Escaped because the address stands in an attribute as well as in the text.
    const QString page = makerPage().toHtmlEscaped();
    return QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>")
        + pageText(title) + QStringLiteral("</title>\n</head>\n<body>\n") + composeTable(taskRows)
        + QStringLiteral("\n<br />\nTask List generated by Merivon\n<br />\nGet it from <a href=\"") + page
        + QStringLiteral("\">") + page + QStringLiteral("</a>\n</body>\n</html>\n");
}

bool KyTaskListHtmlWriter::writeFile(const QString& path, const QString& text, QString* errorText)
{
    // QSaveFile writes to a temporary file and puts it in place of the target on commit(), so
    // leaving early keeps the old file.
    QSaveFile file(path);
    const QByteArray bytes = text.toUtf8();
    QString problem;
    if (!file.open(QIODevice::WriteOnly)) {
        problem = file.errorString();
    } else if (file.write(bytes) != bytes.size()) {
        // The reason is read before cancelWriting, which discards the temporary file.
        problem = file.errorString();
        file.cancelWriting();
    } else if (!file.commit()) {
        problem = file.errorString();
    }
    // Callers may pass null. On success the text is set to empty, which clears an older message.
    if (errorText)
        *errorText = problem;
    if (!problem.isEmpty())
        kyDebug() << "KyTaskListHtmlWriter::writeFile failed:" << problem;
    return problem.isEmpty();
}

QString KyTaskListHtmlWriter::makerPage()
{
    return QStringLiteral("https://calverin.example/merivon");
}
