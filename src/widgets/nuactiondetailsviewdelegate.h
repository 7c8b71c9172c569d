#ifndef NUACTIONDETAILSVIEWDELEGATE_H
#define NUACTIONDETAILSVIEWDELEGATE_H

#include <QFont>
#include <QList>
#include <QPersistentModelIndex>
#include <QStringList>
#include <QStyledItemDelegate>

class NuCalendarInspector;
class NuPickerPopOver;
class NuProtectionLevelInspector;
class NuRepeatInspector;

// Paints every task row of the task tree as a card and sizes it; the row that
// is edited in place is drawn expanded.
class NuActionDetailsViewDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    enum State { Idle = 0 };

    explicit NuActionDetailsViewDelegate(QObject* parent = nullptr);
    ~NuActionDetailsViewDelegate() override;

    bool eventFilter(QObject* object, QEvent* event) override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    // Refreshes the repeat and level summaries of an editor from its hidden fields.
    void updateCalculations(QWidget* editor) const;
    // An editor whose typed review date does not read stays open: what reads is saved,
    // the date stays as typed with its note and gets the keyboard. True when it stays.
    bool holdUnreadDate(QWidget* editor);
    NuCalendarInspector* calendarPicker() const { return m_calendarPicker; }
    NuProtectionLevelInspector* protectionLevelPicker() const { return m_protectionLevelPicker; }
    NuRepeatInspector* repeatPicker() const { return m_repeatPicker; }

    void setMasterFocus(bool focus);
    void setDelegateViewMode(int mode);
    int delegateViewMode() const { return m_viewMode; }
    void setCurrentWidthForOptionRectWorkaround(float width);
    void setState(int state);

    QModelIndex selectedRow() const { return m_selectedRow; }
    QModelIndex editedRow() const { return m_editedRow; }
    // Whether the row is drawn expanded (the row being edited, never in the compact style).
    bool isExpandedRow(const QModelIndex& index) const;

    static void paintFullContextBar(QPainter* painter, QRect rect, QList<QStringList> tokens, bool selected);

signals:
    void contextModelInvalidated();
    void scopeBarNeedsReloadForContexts();
    void closeContextPickers();
    void updateCalculationsRequested();
    void updateSaveStateRequested();

public slots:
    void updateRepeatString(QString text);
    void contextPickerTriggered(NuPickerPopOver* picker);
    void commitAndCloseEditor();
    void closeAllPickers();

protected:
    // What a row needs from the task model besides its columns: the model's row roles.
    virtual QList<QStringList> contextTokensForTask(const QModelIndex& index, const QString& taskUID) const;
    virtual int attachmentCountForTask(const QModelIndex& index, const QString& taskUID) const;
    virtual QString projectNameForProject(const QModelIndex& index, const QString& projectUID) const;
    // A newly selected row: the views lay their rows out again (deferred, outside painting).
    virtual void relayoutModel(const QModelIndex& index) const;

private:
    struct RowFrame;
    RowFrame rowFrame(const QStyleOptionViewItem& option, const QModelIndex& index) const;
    // The parts of a row, painted in this order, each leaving the painter to the next.
    void paintCard(QPainter* painter, const RowFrame& frame) const;
    void paintSelectionFrame(QPainter* painter, const QStyleOptionViewItem& option, const RowFrame& frame) const;
    static void paintMarks(QPainter* painter, const QModelIndex& index, const RowFrame& frame);
    static void paintSeparators(QPainter* painter, const RowFrame& frame);
    static void paintTitle(QPainter* painter, const RowFrame& frame);
    static void paintComment(QPainter* painter, const RowFrame& frame);
    void paintProjectColumn(QPainter* painter, const QModelIndex& index, const RowFrame& frame) const;

    static bool sameRow(const QModelIndex& a, const QModelIndex& b);
    static QString reviewDateText(const QString& storedDate);

    float m_maximumRowHeight;
    bool m_masterFocus;
    QFont m_commentFont;
    QFont m_projectFont;
    float m_optionWidthFallback;
    // Persistent, so an index of a task model that has since been replaced reads as invalid.
    mutable QPersistentModelIndex m_selectedRow;
    mutable QPersistentModelIndex m_editedRow;
    int m_viewMode;
    NuCalendarInspector* m_calendarPicker;
    NuProtectionLevelInspector* m_protectionLevelPicker;
    NuRepeatInspector* m_repeatPicker;
};

#endif // NUACTIONDETAILSVIEWDELEGATE_H
