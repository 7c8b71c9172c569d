#ifndef KYPASSWORDDIALOGLAYOUT_H
#define KYPASSWORDDIALOGLAYOUT_H

#include <QString>

class QDialog;
class QDialogButtonBox;
class QGridLayout;
class QLabel;
class QLineEdit;

// Lays out the password dialogs alike: a window-modal dialog with a bold title
// over a grid of password fields, a red message line with room for two lines,
// Cancel and a default accept button, at a fixed width of 450 pixels.
class KyPasswordDialogLayout
{
public:
    KyPasswordDialogLayout(QDialog* dialog, const QString& windowTitle, const QString& title);

    QLabel* title() const { return m_title; }
    QLabel* error() const { return m_error; }

    // A password field named objectName; addPasswordRow puts it with its label in a row of the grid.
    QLineEdit* passwordField(const QString& objectName) const;
    void addPasswordRow(int row, const QString& label, QLineEdit* field);
    // Keeps an empty row of the grid at least height pixels high.
    void addSpace(int row, int height);

    // Adds the message line and the buttons and fixes the dialog's size. Cancel
    // rejects the dialog; the caller connects the box's accepted signal.
    QDialogButtonBox* finish(const QString& acceptText);

private:
    QDialog* m_dialog;
    QLabel* m_title;
    QLabel* m_error;
    QGridLayout* m_grid;
};

#endif // KYPASSWORDDIALOGLAYOUT_H
