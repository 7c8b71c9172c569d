#ifndef PROJECTROWCOUNTER_H
#define PROJECTROWCOUNTER_H

#include <QHash>
#include <QString>
#include <QStringList>

class Taskling;

// The rows of a project uid text (a node and each below it is a row) and the first of
// them in the list's order; first is null where that row is not known.
struct ProjectRows
{
    qint64 rows = 0;
    Taskling* first = nullptr;
};
using ProjectRowCounts = QHash<QString, ProjectRows>;

// Adds rows to counts one at a time, each after those counted; order, when given,
// gets each project new to counts. A run of rows of one project is looked up once.
class ProjectRowCounter
{
public:
    explicit ProjectRowCounter(ProjectRowCounts* counts, QStringList* order = nullptr);
    ~ProjectRowCounter() { endRun(); }
    void add(Taskling* node, const QString& project);

private:
    void endRun();
    ProjectRowCounts* m_counts;
    QStringList* m_order;
    QString m_project;
    Taskling* m_first = nullptr;
    qint64 m_run = 0;
};

#endif // PROJECTROWCOUNTER_H
