/*
 * Passes a request to reread the contexts to the library's model, if it has one.
 */
#include "shell/kylibrarycounts.h"

#include "library/nuprojectdockwidget.h"
#include "models/projectmodel.h"

KyLibraryCounts::KyLibraryCounts(NuProjectDockWidget* library)
    : m_library(library)
{
}

void KyLibraryCounts::reloadContexts()
{
    if (ProjectModel* library = m_library->projectModel())
        library->reloadContexts();
}
