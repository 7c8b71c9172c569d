#ifndef NULISTFAILUREBAR_H
#define NULISTFAILUREBAR_H

#include <QLabel>
#include <QString>

class ActionModel;

// The strip above the rows of a list whose reading failed part way: the rows read
// before the failure stay on show, and the strip says that they are not the whole list
// and why. It sits in its list's layout above the tree, so it stays in view however
// far the rows scroll, and takes the height its words need at its width.
class NuListFailureBar : public QLabel
{
    Q_OBJECT
public:
    explicit NuListFailureBar(QWidget* parent = nullptr);

    // Shows the strip with the database's words; hides it for an empty text. With
    // marksOnly, every row was read and only what rows show beside their fields was not.
    void showFailure(const QString& failure, bool marksOnly = false);
    // The strip for a list's failure, the rows' own before their marks'; hidden for none.
    void showFailureOf(const ActionModel* list);
    // The words shown; empty while the strip is hidden.
    QString failure() const { return m_failure; }

private:
    QString m_failure;
    bool m_marksOnly = false;
};

#endif // NULISTFAILUREBAR_H
