#include "tasklist/nuprojectdashboardwidget.h"

#include "storage/undoredoobject.h"

#include <QLabel>
#include <QVBoxLayout>

NuProjectDashboardWidget::NuProjectDashboardWidget(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* notice = new QLabel(tr("The Project Dashboard is not available in this version."), this);
    notice->setAlignment(Qt::AlignCenter);
    notice->setStyleSheet(QStringLiteral("color: gray"));
    layout->addWidget(notice);
}
