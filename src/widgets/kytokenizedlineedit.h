#ifndef KYTOKENIZEDLINEEDIT_H
#define KYTOKENIZEDLINEEDIT_H

#include <QLineEdit>
#include <QList>
#include <QModelIndex>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QRect>
#include <QStringList>

class ActionModel;
class ContextModel;
class KyActionBarButton;
class NuContextInspector;
class NuPickerPopOver;
class QCompleter;
class QDropEvent;
class QTimer;

// The task editor's contexts field: the task's contexts as pills, a fragment typed after
// them that becomes a context, completion of context names, drops of library contexts,
// and five buttons that open the context picker plainly or in a role.
class KyTokenizedLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit KyTokenizedLineEdit(QWidget* parent = nullptr);
    ~KyTokenizedLineEdit() override;

    void setTaskReference(const QModelIndex& index, QString taskUID);
    void setModel(ActionModel* model);
    ActionModel* model() const;
    void setTokenList(QList<QStringList> tokenList);
    QList<QStringList> tokenList() const { return m_tokens; }
    bool hasNewTokenCreated() const { return m_newTokenCreated; }
    void updateLayout();

    // The context picker, made when it is first needed: every row editor has a token
    // field, and most are closed again without the picker ever being opened.
    NuContextInspector* picker() const;
    QList<QRect> tokenRects() const { return m_tokenRects; }
    KyActionBarButton* roleButton(int index) const { return m_buttons.value(index); }
    QCompleter* completer() const { return m_completer; }
    int selectedToken() const { return m_selected; }
    QRect tokenFragmentRect();
    QRect cursorRect();

signals:
    void newTokenCreated();
    void closeAllPickers();
    void pickerTriggered(NuPickerPopOver* picker);

public slots:
    void insertCompletion(QModelIndex index);
    void cursorBlink();
    void initPickerForContext();
    void initPickerForRaciR();
    void initPickerForRaciA();
    void initPickerForRaciC();
    void initPickerForRaciI();
    void closeAllPickerRequested();
    void closePicker();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void addTokenFromUID(QString uid);
    void addTokenFromModel(QModelIndex index);
    void createTokenFromCurrentFragment();
    QString textUnderCursor() const;
    void drawCursor(QPainter* painter, bool on);
    void paint(QPainter* painter);
    bool checkEvent(QDropEvent* event);
    void presetPicker(const QString& role);

    QList<QStringList> m_tokens;
    QList<QRect> m_tokenRects;
    QCompleter* m_completer;
    bool m_newTokenCreated;
    QTimer* m_blinkTimer;
    bool m_caretOn;
    ContextModel* m_contextModel;
    QPointer<ActionModel> m_taskModel;
    QPersistentModelIndex m_taskIndex;
    QString m_taskUID;
    int m_hovered;
    int m_selected;
    mutable NuContextInspector* m_picker;
    QList<KyActionBarButton*> m_buttons;
};

#endif // KYTOKENIZEDLINEEDIT_H
