#ifndef KYDOCUMENTSFOLDER_H
#define KYDOCUMENTSFOLDER_H

#include <QString>

// Where the import and save dialogs open: the user's documents folder when it
// exists, else the home folder. A folder that does not exist makes the file
// dialog show the home folder with the folder's name typed in as a file name.
class KyDocumentsFolder
{
public:
    static QString path();
    // preferred when it names an existing folder, otherwise fallback.
    static QString existingOr(const QString& preferred, const QString& fallback);
};

#endif // KYDOCUMENTSFOLDER_H
