#ifndef KYFAILURENOTICE_H
#define KYFAILURENOTICE_H

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class KyMessageBox;
class QWidget;

// A failure told to the user as a sheet on the window that does not stop the
// program. While the sheet is open, a further failure replaces its text
// instead of stacking sheets.
class KyFailureNotice : public QObject
{
    Q_OBJECT
public:
    // The open sheet, or nullptr when none is open.
    KyMessageBox* messageBox() const;

    // Tells this notice's failures on other's sheet, and other's on this one's: what one
    // command met (a read that failed, then the write refused for the same reason) is one
    // sheet, never two stacked. While the sheet tells a failure of a higher rank, one of a
    // lower rank leaves it as it is.
    void shareSheetWith(KyFailureNotice* other);

protected:
    KyFailureNotice(QWidget* window, const QString& title, int rank = 0);
    void showSheet(const QString& text);

private:
    struct Sheet
    {
        QPointer<KyMessageBox> box;
        int rank = 0;
    };

    QWidget* m_window;
    QString m_title;
    int m_rank;
    std::shared_ptr<Sheet> m_sheet;
};

#endif // KYFAILURENOTICE_H
