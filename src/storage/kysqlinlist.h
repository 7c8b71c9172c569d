#ifndef KYSQLINLIST_H
#define KYSQLINLIST_H

#include "kysqlrunner.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>

// A statement "… in (?, ?, …)" over any number of values. The values go in slices
// that every driver takes as bound values, one statement per slice.
class KySqlInList
{
public:
    static constexpr int kValuesPerStatement = 400;

    // sql holds one "%1" where the marks of a slice go, e.g.
    // "select uid from nuitems where super_uid in (%1)"; the leading values are
    // bound to the marks before it, in every slice.
    KySqlInList(const KySqlRunner& runner, const QString& sql, const QVariantList& leadingValues = QVariantList());

    // First column of every row of every slice, in slice order; ok false when a slice failed.
    QVariantList column(const QStringList& values, bool* ok = nullptr) const;
    // Whether any slice has a row.
    bool exists(const QStringList& values) const;
    // Hands the rows of each slice to each, slice after slice, until it answers false;
    // a failed slice comes with its error. False when a slice failed.
    bool select(const QStringList& values, const std::function<bool(KySqlRows& rows)>& each) const;

private:
    // Calls each with the statement and values of one slice after another, until it answers false.
    bool forEachSlice(const QStringList& values,
                      const std::function<bool(const QString& sql, const QVariantList& bound)>& each) const;

    KySqlRunner m_runner;
    QString m_sql;
    QVariantList m_leading;
};

#endif // KYSQLINLIST_H
