#ifndef NUPICKERPOPOVER_H
#define NUPICKERPOPOVER_H

#include <QPointer>
#include <QSize>
#include <QWidget>

class QQuickWidget;

// Where a picker lies relative to the button that opened it.
enum NuPickerPopDirection {
    NuPickerPopUp = 1,  // above its anchor
    NuPickerPopDown = 2 // below its anchor
};

// Base of the pop-over pickers: a small frameless window showing a QML panel
// at the button that opened it.
class NuPickerPopOver : public QWidget
{
    Q_OBJECT
public:
    explicit NuPickerPopOver(QWidget* parent = nullptr);
    ~NuPickerPopOver() override;

    virtual void initPropertiesForQML();
    virtual QSize sizeForPopOver();

    void createPropertiesView(QString fileName);
    void setMasterWidget(QWidget* widget);
    QWidget* masterWidget() const { return m_masterWidget; }
    void setPickerDirection(NuPickerPopDirection direction);
    NuPickerPopDirection pickerDirection() const { return m_direction; }

    QQuickWidget* view() const { return m_view; }
    // Sets one property of the panel's root context.
    virtual void setPanelProperty(const QString& name, const QVariant& value);
    // Calls a root method of the panel without arguments; nothing when the panel lacks it.
    bool invokePanelMethod(const char* method);

public slots:
    void show();
    void hide();

protected:
    void changeEvent(QEvent* event) override;

    QQuickWidget* m_view;

private:
    QPointer<QWidget> m_masterWidget;
    NuPickerPopDirection m_direction;
};

#endif // NUPICKERPOPOVER_H
