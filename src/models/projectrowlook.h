#ifndef PROJECTROWLOOK_H
#define PROJECTROWLOOK_H

#include <QVariant>

class ProjectItem;

// How a library row looks: its image by row type (each with a white variant for
// the selected row), and the font, colour and height of header rows and the rest.
class ProjectRowLook
{
public:
    // The value of a decoration, font, foreground or size-hint role; an invalid
    // value for any other role.
    static QVariant value(const ProjectItem* node, bool headerRow, int role);

private:
    static QVariant decoration(const ProjectItem* node);
};

#endif // PROJECTROWLOOK_H
