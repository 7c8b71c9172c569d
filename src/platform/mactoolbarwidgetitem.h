#ifndef MACTOOLBARWIDGETITEM_H
#define MACTOOLBARWIDGETITEM_H

#include <QPointer>
#include <QWidgetAction>

// A toolbar entry that shows a widget it does not own, at the fixed size of a
// toolbar field (240 x 21). When the entry leaves the bar the widget is handed
// back hidden, without a parent, to whoever owns it.
class MacToolbarWidgetItem : public QWidgetAction
{
    Q_OBJECT
public:
    static constexpr int kWidth = 240;
    static constexpr int kHeight = 21;

    MacToolbarWidgetItem(QWidget* widget, QObject* parent);

protected:
    QWidget* createWidget(QWidget* parent) override;
    void deleteWidget(QWidget* widget) override;

private:
    QPointer<QWidget> m_widget;
};

#endif // MACTOOLBARWIDGETITEM_H
