#include "models/tasktreebuilder.h"

#include <QSet>

#include <vector>

QSet<QString> TaskTreeBuilder::cycleHeads(const QHash<QString, QString>& links,
                                          const QStringList& starts)
{
    // Each uid has one parent, so every walk up either ends or runs into a cycle.
    // A uid is walked once: finished uids stop later walks.
    QSet<QString> heads;
    QSet<QString> finished;
    QHash<QString, int> onPath;
    QStringList path;
    for (const QString& start : starts) {
        if (start.isEmpty() || finished.contains(start))
            continue;
        onPath.clear();
        path.clear();
        QString current = start;
        while (!current.isEmpty() && !finished.contains(current) && !onPath.contains(current)) {
            onPath.insert(current, int(path.size()));
            path << current;
            const auto link = links.constFind(current);
            if (link == links.constEnd())
                break;
            current = link.value();
        }
        const auto cycleStart = onPath.constFind(current);
        if (!current.isEmpty() && cycleStart != onPath.constEnd()) {
            QString lowest = current;
            for (int i = cycleStart.value(); i < path.size(); ++i) {
                if (path.at(i) < lowest)
                    lowest = path.at(i);
            }
            heads.insert(lowest);
        }
        for (const QString& uid : std::as_const(path))
            finished.insert(uid);
    }
    return heads;
}

QList<int> TaskTreeBuilder::place(const QStringList& uids, const QStringList& parentUids,
                                  const QString& topParentUID, const LinkLookup& lookup)
{
    const int count = int(uids.size());
    QList<int> placement(count, Hidden);
    // Each parent uid's children in row order, as a chain through nextSibling (row + 1,
    // 0 for none): one hash entry per parent and no list of its own.
    QHash<QString, int> firstChild;
    firstChild.reserve(count);
    std::vector<int> nextSibling(size_t(count), 0);
    for (int row = count - 1; row >= 0; --row) {
        int& first = firstChild[parentUids.at(row)];
        nextSibling[size_t(row)] = first;
        first = row + 1;
    }

    auto placeFrom = [&](const QList<int>& tops) {
        // Breadth first: a row's children are placed in their own order.
        QList<int> queue;
        for (int row : tops) {
            if (placement.at(row) != Hidden)
                continue;
            placement[row] = Top;
            queue << row;
        }
        for (int next = 0; next < queue.size(); ++next) {
            const int row = queue.at(next);
            const QString& uid = uids.at(row);
            if (uid.isEmpty() || uid == topParentUID)
                continue;
            for (int child = firstChild.value(uid) - 1; child >= 0; child = nextSibling[size_t(child)] - 1) {
                if (placement.at(child) != Hidden || uids.at(child) == topParentUID)
                    continue;
                placement[child] = row;
                queue << child;
            }
        }
    };

    QList<int> tops;
    for (int row = 0; row < count; ++row) {
        const bool top = topParentUID.isEmpty() ? parentUids.at(row).isEmpty()
                                                : parentUids.at(row) == topParentUID;
        if (top && uids.at(row) != topParentUID)
            tops << row;
    }
    placeFrom(tops);
    if (!topParentUID.isEmpty())
        return placement;

    // Rows that did not reach the top: under a row the list does not hold, or in a cycle.
    QStringList unplaced;
    for (int row = 0; row < count; ++row) {
        if (placement.at(row) == Hidden && !uids.at(row).isEmpty())
            unplaced << uids.at(row);
    }
    if (unplaced.isEmpty())
        return placement;

    // A chain up from a row that did not reach the top never meets one that did (that
    // one's children are all placed), so the links of the unplaced rows are enough.
    QHash<QString, QString> links;
    links.reserve(unplaced.size());
    for (int row = count - 1; row >= 0; --row) {
        if (placement.at(row) == Hidden && !uids.at(row).isEmpty())
            links.insert(uids.at(row), parentUids.at(row));
    }
    // Follow each chain up through rows the list does not hold, asking for their
    // links a batch at a time; every uid is asked for at most once.
    QSet<QString> walked;
    QSet<QString> asked;
    QStringList pending = unplaced;
    while (!pending.isEmpty()) {
        QStringList unknown;
        for (const QString& start : std::as_const(pending)) {
            QString current = start;
            while (!current.isEmpty() && !walked.contains(current)) {
                const auto link = links.constFind(current);
                if (link == links.constEnd()) {
                    if (!asked.contains(current)) {
                        asked.insert(current);
                        unknown << current;
                    }
                    break;
                }
                walked.insert(current);
                current = link.value();
            }
        }
        pending.clear();
        if (unknown.isEmpty() || !lookup)
            break;
        const QHash<QString, QString> found = lookup(unknown);
        for (auto it = found.constBegin(); it != found.constEnd(); ++it) {
            if (!links.contains(it.key())) {
                links.insert(it.key(), it.value());
                pending << it.key();
            }
        }
    }

    const QSet<QString> heads = cycleHeads(links, unplaced);
    if (heads.isEmpty())
        return placement;
    QList<int> cycleTops;
    for (int row = 0; row < count; ++row) {
        if (placement.at(row) == Hidden && heads.contains(uids.at(row)))
            cycleTops << row;
    }
    placeFrom(cycleTops);
    return placement;
}
