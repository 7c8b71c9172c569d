#ifndef KYWRITEFAILURENOTICE_H
#define KYWRITEFAILURENOTICE_H

#include "shell/kyfailurenotice.h"

// Shows the user every write the database refused (a task edit, a new task, a
// move).
class KyWriteFailureNotice : public KyFailureNotice
{
    Q_OBJECT
public:
    explicit KyWriteFailureNotice(QWidget* window);

public slots:
    void showFailure(const QString& message);
};

#endif // KYWRITEFAILURENOTICE_H
