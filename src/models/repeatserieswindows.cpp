/*
 * Answers which series occur in a window from a set kept per database, window and protection
 * level. occurring reads a window whole the first time; noteChanges then only collects changed
 * uids in each kept window, and the next call to occurring reads those again and corrects the set.
 * Changes must be noted before the next answer is asked for, or it comes from the old set.
 */
#include "models/repeatserieswindows.h"

#include "storage/kychangefeed.h"

namespace {

// Few windows are counted at once: the badge's and the date bar's segments.
constexpr int kWindowsKept = 16;

QString windowKey(const QSqlDatabase& db, const TaskListParams& counted)
{
    // The separator keeps neighbouring numbers apart: 1 and 23 would otherwise join like 12 and 3.
    const QChar apart = QLatin1Char('\n');
    return db.driverName() + apart + db.hostName() + apart + QString::number(db.port()) + apart + db.databaseName()
        + apart + QString::number(counted.windowStart.toMSecsSinceEpoch()) + apart
        + (counted.windowEnd.isValid() ? QString::number(counted.windowEnd.toMSecsSinceEpoch()) : QString())
        + apart + QString::number(counted.protectionLevel);
}

} // namespace

QSet<QString> RepeatSeriesWindows::occurring(const QSqlDatabase& db, const TaskListParams& counted, const Read& read)
{
    const QString key = windowKey(db, counted);
    auto found = m_windows.find(key);
    if (found != m_windows.end()) {
        if (!found->changed.isEmpty()) {
            const QStringList tasks(found->changed.cbegin(), found->changed.cend());
            bool ok = false;
            // found is used again after this call, so read must not change the windows kept here.
            const QSet<QString> now = read(tasks, &ok);
            if (!ok) {
                // The window can't be brought up to date, so it goes; the whole reading returned
                // instead isn't kept, and the next call starts afresh.
                m_windows.erase(found);
                return read(QStringList(), &ok);
            }
            // A changed task missing from the new reading no longer occurs and leaves the set.
            for (const QString& uid : tasks) {
                if (now.contains(uid))
                    found->occurring.insert(uid);
                else
                    found->occurring.remove(uid);
            }
            found->changed.clear();
        }
        return found->occurring;
    }
    bool ok = false;
    Window window;
    window.occurring = read(QStringList(), &ok);
    // A failed reading is returned but not kept, or its gaps would be served again.
    if (ok) {
        // A 17th window empties the store rather than pushing out one, which costs the others a
        // whole reading.
        if (m_windows.size() >= kWindowsKept)
            m_windows.clear();
        m_windows.insert(key, window);
    }
    return window.occurring;
}

void RepeatSeriesWindows::clear()
{
    m_windows.clear();
}

void RepeatSeriesWindows::noteChanges(const KyChangeBatch& batch)
{
    if (m_windows.isEmpty())
        return;
    if (batch.wholeDatabase) {
        clear();
        return;
    }
    QSet<QString> tasks;
    for (const KyChange& change : batch.changes) {
        // A link to a context leaves every series as it was; a project's new
        // protection level, say, may hide or show many.
        if (change.table == QLatin1String("nuitemcontext"))
            continue;
        if (change.table != QLatin1String("nuitems")) {
            clear();
            return;
        }
        tasks.insert(change.uid);
    }
    // The sets grow across batches until an answer clears them: 60 uids noted and 5 new ones make
    // 65, above 64, and the window is dropped.
    for (auto it = m_windows.begin(); it != m_windows.end();) {
        it->changed.unite(tasks);
        // Read whole next time anyway: what changed need not be kept.
        if (it->changed.size() > TasksReadAgain)
            it = m_windows.erase(it);
        else
            ++it;
    }
}
