/*
 * Tallies rows per project by holding the current run aside and adding it to the caller's hash
 * when the project changes or the counter is destroyed, so the totals are complete only then.
 */
#include "models/projectrowcounter.h"

ProjectRowCounter::ProjectRowCounter(ProjectRowCounts* counts, QStringList* order)
    : m_counts(counts), m_order(order)
{
}

// Equal text in another buffer merely starts a new run, which endRun adds to the same entry.
void ProjectRowCounter::add(Taskling* node, const QString& project)
{
    // The rows of a run share one text.
    if (m_run > 0 && project.constData() == m_project.constData() && project.size() == m_project.size()) {
        ++m_run;
        return;
    }
    endRun();
    m_project = project;
    m_first = node;
    m_run = 1;
}

void ProjectRowCounter::endRun()
{
    if (m_run == 0)
        return;
    const auto held = m_counts->find(m_project);
    if (held == m_counts->end()) {
        m_counts->insert(m_project, { m_run, m_first });
        if (m_order)
            m_order->append(m_project);
    } else {
        held->rows += m_run;
        if (!held->first)
            held->first = m_first;
    }
    m_run = 0;
}
