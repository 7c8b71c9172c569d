/*
 * Registers itself as the desktop's handler for one scheme at a time and unregisters before it is
 * destroyed.
 */
#include "urlcatcher.h"

#include <QDesktopServices>

UrlCatcher::~UrlCatcher()
{
    release();
}

void UrlCatcher::catchScheme(const QString& scheme)
{
    release();
    m_scheme = scheme;
    opened.clear();
    QDesktopServices::setUrlHandler(scheme, this, "open");
}

void UrlCatcher::release()
{
    if (!m_scheme.isEmpty())
        QDesktopServices::unsetUrlHandler(m_scheme);
    m_scheme.clear();
}
