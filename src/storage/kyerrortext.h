#ifndef KYERRORTEXT_H
#define KYERRORTEXT_H

#include <QString>

// Fills an error text that the caller may leave out (nullptr).
inline void kySetErrorText(QString* errorText, const QString& text)
{
    if (errorText)
        *errorText = text;
}

#endif // KYERRORTEXT_H
