/*
 * Turns a list's failure texts into a coloured strip that shows or hides itself. showFailureOf
 * picks which text counts and hands it to showFailure, which remembers the last text and kind and
 * rebuilds the label when either changes.
 */
#include "tasklist/nulistfailurebar.h"

#include "models/actionmodel.h"

NuListFailureBar::NuListFailureBar(QWidget* parent)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("listFailureBar"));
    setWordWrap(true);
    setTextFormat(Qt::RichText);
    setContentsMargins(10, 6, 10, 6);
    // As wide as the list, as high as the words at that width; it never widens the pane.
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Its own colours, readable whatever the desktop's: a notice, not a row.
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(255, 236, 196));
    colours.setColor(QPalette::WindowText, QColor(74, 40, 0));
    setPalette(colours);
    // Hidden explicitly, so that showing the parent does not bring up an empty strip.
    hide();
}

void NuListFailureBar::showFailureOf(const ActionModel* list)
{
    // A null list gives an empty text, which hides the strip; the marks' failure is asked for when
    // the rows have none.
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
        return;
    }
    const QString why = marksOnly
        ? tr("Every task is shown, but not all of their contexts, attachments and project names could be "
             "read: %1")
        : tr("Only the tasks read before a failure are shown. The rest could not be read: %1");
    // The label is rich text, so the failure is escaped and a "<" in it stays visible. Both places
    // are filled in one call, so a "%2" inside the failure is not replaced.
    setText(QStringLiteral("<b>%1</b> %2")
                .arg(tr("This list is incomplete.").toHtmlEscaped(), why.arg(failure).toHtmlEscaped()));
    setToolTip(failure);
    show();
}
