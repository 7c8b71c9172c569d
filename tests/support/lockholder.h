#ifndef LOCKHOLDER_H
#define LOCKHOLDER_H

#include <QString>

// Another program's connection to an SQLite file, holding its write lock until
// released or destroyed.
class LockHolder
{
public:
    explicit LockHolder(const QString& path);
    ~LockHolder();
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    bool isHolding() const { return m_holding; }
    void release();

private:
    bool m_holding = false;
};

#endif // LOCKHOLDER_H
