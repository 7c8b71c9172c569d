#ifndef KYUNCERTAINWRITENOTICE_H
#define KYUNCERTAINWRITENOTICE_H

#include "shell/kyfailurenotice.h"

// Tells the user of a change whose end the database server could not tell (the
// connection went as it was saved): it may have been saved, and the lists are read
// again to show what is there.
class KyUncertainWriteNotice : public KyFailureNotice
{
    Q_OBJECT
public:
    explicit KyUncertainWriteNotice(QWidget* window);

public slots:
    void showNotice(const QString& message);
};

#endif // KYUNCERTAINWRITENOTICE_H
