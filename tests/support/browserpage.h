#ifndef BROWSERPAGE_H
#define BROWSERPAGE_H

#include <QString>

// What a browser makes of a page file: headless Chromium's document after it
// parsed the page (--dump-dom). Empty, with *problem saying why, when Chromium is
// missing or gave nothing.
class BrowserPage
{
public:
    static QString dom(const QString& file, QString* problem);
};

#endif // BROWSERPAGE_H
