#ifndef KYQUOTING_H
#define KYQUOTING_H

#include <QString>

// Text that must stand between single quotes. SQL values are bound, never
// pasted: this serves the callers that hand quoted text on as it stands.
class KyQuoting
{
public:
    // Every single quote doubled.
    static QString doubleSingleQuotes(const QString& text);
};

#endif // KYQUOTING_H
