#include "tasklist/nulistfailurebar.h"

#include "models/actionmodel.h"

#include <QEvent>
#include <QHeaderView>
#include <QTreeView>

NuListFailureBar::NuListFailureBar(QTreeView* tree)
    : QLabel(tree->header()),
      m_tree(tree)
{
    setObjectName(QStringLiteral("listFailureBar"));
    setWordWrap(true);
    setTextFormat(Qt::RichText);
    setContentsMargins(10, 6, 10, 6);
    // Its own colours, readable whatever the desktop's: a notice, not a row.
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(255, 236, 196));
    colours.setColor(QPalette::WindowText, QColor(74, 40, 0));
    setPalette(colours);
    // A click on the strip is not one on the header below it.
    setAttribute(Qt::WA_NoMousePropagation);
    hide();
    tree->header()->installEventFilter(this);
}

void NuListFailureBar::showFailureOf(const ActionModel* list)
{
    const QString rows = list ? list->loadFailureText() : QString();
    if (!rows.isEmpty() || !list)
        showFailure(rows);
    else
        showFailure(list->decorationFailureText(), true);
}

void NuListFailureBar::showFailure(const QString& failure, bool marksOnly)
{
    if (failure == m_failure && marksOnly == m_marksOnly)
        return;
    m_failure = failure;
    m_marksOnly = marksOnly;
    if (failure.isEmpty()) {
        hide();
        m_tree->setHeaderHidden(true);
        emit m_tree->header()->geometriesChanged();
        return;
    }
    const QString why = marksOnly
        ? tr("Every task is shown, but not all of their contexts, attachments and project names could be "
             "read: %1")
        : tr("Only the tasks read before a failure are shown. The rest could not be read: %1");
    setText(QStringLiteral("<b>%1</b> %2")
                .arg(tr("This list is incomplete.").toHtmlEscaped(), why.arg(failure).toHtmlEscaped()));
    setToolTip(failure);
    m_tree->setHeaderHidden(false);
    fitToHeader();
    show();
    // The tree lays its rows out below the header's new height.
    emit m_tree->header()->geometriesChanged();
}

void NuListFailureBar::fitToHeader()
{
    QHeaderView* header = m_tree->header();
    const int width = header->width() > 0 ? header->width() : m_tree->viewport()->width();
    const int height = qMax(heightForWidth(width), sizeHint().height());
    setGeometry(0, 0, width, height);
    if (header->minimumHeight() != height || header->maximumHeight() != height) {
        header->setFixedHeight(height);
        emit header->geometriesChanged();
    }
}

bool NuListFailureBar::eventFilter(QObject* watched, QEvent* event)
{
    // Another width wraps the text onto another number of lines.
    if (watched == m_tree->header() && event->type() == QEvent::Resize && !m_failure.isEmpty())
        fitToHeader();
    return QLabel::eventFilter(watched, event);
}
