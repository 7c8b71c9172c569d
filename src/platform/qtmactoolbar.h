#ifndef QTMACTOOLBAR_H
#define QTMACTOOLBAR_H

#include <QIcon>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QAction;
class QActionGroup;
class QToolBar;
class QWidget;

// The window toolbar of the preferences window: a row of buttons, image above
// label, at the top of a window. Selectable buttons are exclusive: the one
// clicked last, or named last by setSelectedItemIdentifier, shows as selected.
// Each button is a QAction that the caller owns and connects.
class QtMacToolBar : public QObject
{
    Q_OBJECT
public:
    explicit QtMacToolBar(QObject* parent = nullptr, const QString& identifier = QString());
    ~QtMacToolBar() override;

    QString identifier() const { return m_identifier; }

    QAction* addAction(const QString& text);
    QAction* addAction(const QIcon& icon, const QString& text);
    QAction* addAction(const QIcon& icon, const QString& text, const QString& identifier);
    QAction* addAction(const QIcon& icon, const QString& text, const QString& identifier, bool selectable);

    void setAllowsUserCustomization(bool allows);
    // Puts the toolbar at the top of window's layout on the next pass of the
    // event loop, so that a window still being built is complete by then.
    void showInWindow(QWidget* window, bool showsToolbarButton);
    void setSelectedItemIdentifier(const QString& identifier);

    // The selected button's identifier; empty when none is selected.
    QString selectedItemIdentifier() const;
    // The button's effective identifier: its own, or a number unique while it lives.
    QString identifierOf(QAction* action) const;
    QToolBar* toolBar() const;

private:
    void showInTargetWindow();

    struct Button
    {
        QPointer<QAction> action;
        QString identifier;
    };
    QString m_identifier;
    QList<Button> m_buttons;
    QPointer<QToolBar> m_toolBar;
    QActionGroup* m_selectable = nullptr;
    QPointer<QWidget> m_window;
    bool m_showsToolbarButton = false;
};

#endif // QTMACTOOLBAR_H
