#ifndef KYPRINTMANAGER_H
#define KYPRINTMANAGER_H

#include <QDialog>
#include <QPointer>

class ActionModel;

// The print window with its preview. Not built yet: it prints nothing.
class KyPrintManager : public QDialog
{
    Q_OBJECT
public:
    explicit KyPrintManager(QWidget* parent = nullptr);

    void setActionModel(ActionModel* model);
    ActionModel* actionModel() const;

public slots:
    void showPrintPreview();

private:
    QPointer<ActionModel> m_model;
};

#endif // KYPRINTMANAGER_H
