#include "models/taskling.h"

Taskling::Taskling(const QList<QVariant>& values, Taskling* parent)
    : m_values(values), m_parent(parent)
{
}

Taskling::~Taskling()
{
    qDeleteAll(m_children);
}

void Taskling::appendChild(Taskling* child)
{
    m_children.append(child);
}

bool Taskling::removeChild(Taskling* child)
{
    return m_children.removeOne(child);
}

void Taskling::clearChildren()
{
    const QList<Taskling*> children = m_children;
    m_children.clear();
    qDeleteAll(children);
}

Taskling* Taskling::child(int row) const
{
    if (row < 0 || row >= m_children.size())
        return nullptr;
    return m_children.at(row);
}

int Taskling::childCount() const
{
    return m_children.size();
}

int Taskling::columnCount() const
{
    return m_values.size();
}

QVariant Taskling::data(int column) const
{
    if (column < 0 || column >= m_values.size())
        return QVariant();
    return m_values.at(column);
}

void Taskling::setData(int column, const QVariant& value)
{
    if (column < 0 || column >= m_values.size())
        return;
    m_values[column] = value;
}

int Taskling::row() const
{
    if (!m_parent)
        return 0;
    return m_parent->m_children.indexOf(const_cast<Taskling*>(this));
}

Taskling* Taskling::parent() const
{
    return m_parent;
}
