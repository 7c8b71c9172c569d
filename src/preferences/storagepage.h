#ifndef STORAGEPAGE_H
#define STORAGEPAGE_H

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;

// The Storage page of the preferences: which kind of database is used and, for
// a local file, its path, with buttons to switch to another file or a new one.
// The storage settings are rewritten only for a file that can be opened.
class StoragePage : public QWidget
{
    Q_OBJECT
public:
    explicit StoragePage(QWidget* parent = nullptr);

    QString shownPath() const;
    // Why the last choice was refused; empty after a successful one.
    QString statusText() const;

public slots:
    void selectDatabaseFile();
    void createDatabaseFile();

signals:
    void createDatabaseWithPath(QString path);
    void defaultDatabaseChanged();

protected:
    // The file dialogs; tests answer them in place of the user.
    virtual QString askForExistingFile(const QString& startPath);
    virtual QString askForNewFile(const QString& startPath);

private:
    void switchToFile(const QString& path);

    QComboBox* m_kindBox = nullptr;
    QLineEdit* m_pathField = nullptr;
    QLabel* m_status = nullptr;
};

#endif // STORAGEPAGE_H
