#ifndef UPDATEPAGE_H
#define UPDATEPAGE_H

#include <QWidget>

// The Update page of the preferences. Not built yet: it says that checking for
// new releases is not available.
class UpdatePage : public QWidget
{
    Q_OBJECT
public:
    explicit UpdatePage(QWidget* parent = nullptr);
};

#endif // UPDATEPAGE_H
