/*
 * Builds one row of buttons in the constructor and afterwards only alters those buttons in place.
 * The owner pushes the list's state in through the show and offer methods, which set labels,
 * pictures and enabled flags; nothing here reacts to a press. These methods touch separate
 * properties, so they can be called in any order.
 */
#include "tasklist/nutaskactionbar.h"

#include "models/tasklistparams.h"
#include "widgets/kyactionbarbutton.h"

#include <QHBoxLayout>

NuTaskActionBar::NuTaskActionBar(QWidget* parent)
    : QWidget(parent)
{
    m_row = new QHBoxLayout(this);
    // One continuous dark bar: the blank buttons fill the gaps between the groups.
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(0);
    QHBoxLayout* bar = m_row;
    auto blank = [bar](bool expanding) {
        // Created without a parent: adding the button to the layout installed on this bar makes
        // the bar its parent and owner.
        auto* button = new KyActionBarButton(0, QString(), QPixmap(), nullptr);
        button->setSizePolicy(expanding ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
        bar->addWidget(button);
    };
    // A button takes its label's width; a pane too narrow for the bar squeezes the
    // buttons down to their pictures, which shortens the labels instead of letting
    // one button cover the next.
    auto labelled = [bar](const QString& label, const char* picture) {
        auto* button = new KyActionBarButton(1, label, QPixmap(QString::fromLatin1(picture)), nullptr);
        // The picture plus 8 pixels is the floor, so a picture 21 pixels wide gives 29. It is set
        // once, and later picture changes leave it as it is.
        button->setMinimumWidth(button->pixmap().width() + 8);
        bar->addWidget(button);
        return button;
    };
    blank(false);
    m_add = labelled(tr("Add Task"), ":icons2/actionBarIconAdd21px.png");
    blank(true);
    m_completed = labelled(tr("Show Completed"), ":icons2/actionBarIconCheckboxOn21px.png");
    m_structure = labelled(tr("Hide Structure"), ":icons2/actionBarIconStructureOff21px.png");
    m_authorize = labelled(tr("Authorize"), ":icons2/actionBarIconLockL0_21px.png");
    blank(true);
    m_share = labelled(tr("Share"), ":icons2/actionBarIconShare21px.png");
    m_delete = labelled(tr("Delete"), ":icons2/actionBarIconDelete21px.png");
    blank(false);
    m_preview = labelled(tr("Preview"), ":icons2/actionBarIconPreview21px.png");
    blank(false);
}

void NuTaskActionBar::showFilters(const TaskListParams& params)
{
    // The filter is a set of bits, so other bits set beside this one make no difference.
    const bool showsCompleted = (params.completedFilter & TaskListParams::CompletedTasks) != 0;
    m_completed->setLabel(showsCompleted ? tr("Hide Completed") : tr("Show Completed"));
    m_completed->setPixmap(QPixmap(showsCompleted ? QStringLiteral(":icons2/actionBarIconCheckboxOff21px.png")
                                                  : QStringLiteral(":icons2/actionBarIconCheckboxOn21px.png")));
    // Every structure value other than Tree counts as flat.
    const bool flat = params.structure != TaskListParams::Tree;
    m_structure->setLabel(flat ? tr("Show Structure") : tr("Hide Structure"));
    m_structure->setPixmap(QPixmap(flat ? QStringLiteral(":icons2/actionBarIconStructureOn21px.png")
                                        : QStringLiteral(":icons2/actionBarIconStructureOff21px.png")));
    m_completed->update();
    m_structure->update();
}

void NuTaskActionBar::offerCommands(bool completed, bool structure, bool share)
{
    m_completed->setEnabled(completed);
    m_structure->setEnabled(structure);
    m_share->setEnabled(share);
}

void NuTaskActionBar::offerEdits(bool add, bool remove)
{
    m_add->setEnabled(add);
    m_delete->setEnabled(remove);
}

void NuTaskActionBar::showLockLevel(int level)
{
    // The level becomes part of the resource name, 99 giving actionBarIconLockL99_21px.png, so a
    // further level needs a picture as well as a place in this test.
    if ((level >= 0 && level <= 5) || level == 99)
        m_authorize->setPixmap(QPixmap(QStringLiteral(":icons2/actionBarIconLockL%1_21px.png").arg(level)));
}

int NuTaskActionBar::leastWidth() const
{
    int width = 0;
    for (int i = 0; i < m_row->count(); ++i) {
        // Layout items without a widget are skipped. A button with a hint of 20 and a minimum of
        // 29 adds 29; margins and spacing are zero and add nothing.
        if (QWidget* button = m_row->itemAt(i)->widget())
            width += qMax(button->minimumSizeHint().width(), button->minimumWidth());
    }
    return width;
}
