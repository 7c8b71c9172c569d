#ifndef QTMACTOOLBAR_H
#define QTMACTOOLBAR_H

#include "platform/mactoolbutton.h"

#include <QIcon>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlListProperty>
#include <QQmlParserStatus>
#include <QString>

class QAction;
class QActionGroup;
class QToolBar;
class QWidget;
class QtMacToolbarDelegate;

// The window toolbar of the preferences window: a row of buttons, image above
// label, at the top of a window. Selectable buttons are exclusive: the one
// clicked last, or named last by setSelectedItemIdentifier, shows as selected.
// Each button is a QAction that the caller owns and connects. QML declares one
// with its buttons in the lists below; it attaches itself to the window of the
// first QML view.
class QtMacToolBar : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QQmlListProperty<MacToolButton> buttons READ buttons)
    Q_PROPERTY(QQmlListProperty<MacToolButton> allowedButtons READ allowedButtons)
    Q_CLASSINFO("DefaultProperty", "buttons")
public:
    explicit QtMacToolBar(QObject* parent = nullptr, const QString& identifier = QString());
    ~QtMacToolBar() override;

    QString identifier() const { return m_identifier; }

    Q_INVOKABLE QAction* addAction(const QString& text);
    Q_INVOKABLE QAction* addAction(const QIcon& icon, const QString& text);
    Q_INVOKABLE QAction* addAction(const QIcon& icon, const QString& text, const QString& identifier);
    Q_INVOKABLE QAction* addAction(const QIcon& icon, const QString& text, const QString& identifier,
                                   bool selectable);
    Q_INVOKABLE QAction* addStandardItem(MacToolButton::StandardItem item);
    Q_INVOKABLE QAction* addAllowedAction(const QString& text);
    Q_INVOKABLE QAction* addAllowedAction(const QIcon& icon, const QString& text);
    Q_INVOKABLE QAction* addAllowedAction(const QIcon& icon, const QString& text, const QString& identifier);
    Q_INVOKABLE QAction* addAllowedAction(const QIcon& icon, const QString& text, const QString& identifier,
                                          bool selectable);
    Q_INVOKABLE QAction* addAllowedActionWidget(QWidget* widget, const QString& text, const QString& identifier,
                                                bool selectable);
    Q_INVOKABLE QAction* addAllowedStandardItem(MacToolButton::StandardItem item);

    void setAllowsUserCustomization(bool allows);
    // Puts the toolbar at the top of window on the next pass of the event loop,
    // so that a window still being built is complete by then: in the toolbar
    // area of a main window, above the layout of any other window.
    void showInWindow(QWidget* window, bool showsToolbarButton);
    // Puts the toolbar on the window of the first QML view, as soon as there is one.
    void showInMainWindow();
    void setSelectedItemIdentifier(const QString& identifier);

    QQmlListProperty<MacToolButton> buttons();
    QQmlListProperty<MacToolButton> allowedButtons();

    void classBegin() override;
    void componentComplete() override;

    // The selected button's identifier; empty when none is selected.
    QString selectedItemIdentifier() const;
    // The effective identifier of the button whose entry the action is.
    QString identifierOf(QAction* action) const;
    QToolBar* toolBar() const;
    QtMacToolbarDelegate* delegate() const { return m_delegate; }

private:
    void showInTargetWindow();
    // Builds the bar's entries anew from the delegate's default items.
    void reloadItems();
    QAction* added(QAction* action);

    QString m_identifier;
    QtMacToolbarDelegate* m_delegate = nullptr;
    QPointer<QToolBar> m_toolBar;
    QActionGroup* m_selectable = nullptr;
    // Entries the bar made itself (separators, spaces, entries of QML buttons).
    QList<QPointer<QAction>> m_madeEntries;
    QString m_selectedIdentifier;
    QPointer<QWidget> m_window;
    bool m_showsToolbarButton = false;
    QList<MacToolButton*> m_buttons;
    QList<MacToolButton*> m_allowedButtons;
};

#endif // QTMACTOOLBAR_H
