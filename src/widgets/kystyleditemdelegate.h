#ifndef KYSTYLEDITEMDELEGATE_H
#define KYSTYLEDITEMDELEGATE_H

#include <QPixmap>
#include <QStyledItemDelegate>

class KyTagLabel;

// Paints the library rows: selection band, open-task count badge with status dot,
// run-status mark over a project's icon; renames projects and contexts in place.
class KyStyledItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit KyStyledItemDelegate(QObject* parent = nullptr);
    ~KyStyledItemDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
    // Whether the row's name is cut short (elided) in the room the badge leaves it.
    bool isNameElided(const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void setMasterFocus(bool focus);
    bool masterFocus() const { return m_masterFocus; }

    KyTagLabel* tagLabel() const { return m_tagLabel; }

public slots:
    void commitAndCloseEditor();

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    QPixmap countBadge(int count, int status, const QStyleOptionViewItem& option) const;
    QStyleOptionViewItem textOption(const QStyleOptionViewItem& option, const QModelIndex& index, int badgeWidth) const;

    KyTagLabel* m_tagLabel;
    bool m_masterFocus;
};

#endif // KYSTYLEDITEMDELEGATE_H
