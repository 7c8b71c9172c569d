#ifndef NUPROTECTIONLEVELINSPECTOR_H
#define NUPROTECTIONLEVELINSPECTOR_H

#include <QPointer>

#include "panels/nupickerpopover.h"

class QLineEdit;

// The protection-level pop-over of the task editor: the picked level goes as decimal
// text into the editor's hidden level field.
class NuProtectionLevelInspector : public NuPickerPopOver
{
    Q_OBJECT
public:
    explicit NuProtectionLevelInspector(QWidget* parent = nullptr);

    void initPropertiesForQML() override;
    QSize sizeForPopOver() override;

    void setAssociatedLineEdit(QLineEdit* lineEdit);
    void setSelectedProtectionLevel(const QModelIndex& index, int level);
    void loadValues();
    int level() const { return m_level; }

public slots:
    void protectionLevelSelected(int level);

signals:
    // After every pick, also one the panel reports while it is preset. The editor's
    // label follows the field; counts follow the level once the editor stores it.
    void protectionLevelChanged();

private:
    QPointer<QLineEdit> m_lineEdit;
    int m_level;
    bool m_loading;
};

#endif // NUPROTECTIONLEVELINSPECTOR_H
