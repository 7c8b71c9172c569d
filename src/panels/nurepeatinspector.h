#ifndef NUREPEATINSPECTOR_H
#define NUREPEATINSPECTOR_H

#include <QPointer>

#include "panels/nupickerpopover.h"

class QLineEdit;

// The repeat-rule pop-over of the task editor: the rule the panel builds goes as repeat
// rule text into the editor's hidden repeat field.
class NuRepeatInspector : public NuPickerPopOver
{
    Q_OBJECT
public:
    explicit NuRepeatInspector(QWidget* parent = nullptr);

    void initPropertiesForQML() override;
    QSize sizeForPopOver() override;

    void setAssociatedLineEdit(QLineEdit* lineEdit);
    void setSelectedRepeatString(const QModelIndex& index, QString repeatString);
    void loadValues();
    QString repeatString() const { return m_repeat; }

public slots:
    void repeatStringUpdated(QString repeatString);

private:
    QPointer<QLineEdit> m_lineEdit;
    QString m_repeat;
    bool m_loading;
};

#endif // NUREPEATINSPECTOR_H
