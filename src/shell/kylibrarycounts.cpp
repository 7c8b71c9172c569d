#include "shell/kylibrarycounts.h"

#include "models/projectmodel.h"
#include "shell/mainwindow.h"

KyLibraryCounts::KyLibraryCounts(MainWindow* window)
    : m_window(window)
{
}

void KyLibraryCounts::reloadContexts()
{
    if (ProjectModel* library = m_window->libraryModel())
        library->reloadContexts();
}
