#ifndef WINDOWFOCUS_H
#define WINDOWFOCUS_H

class QWidget;

// Shows window, makes it the active one and gives widget the keyboard focus, as
// a user's click would; false when the window never appears or the focus never
// arrives. Edit-menu state and key handling follow the focus widget.
bool giveFocus(QWidget* window, QWidget* widget);

#endif // WINDOWFOCUS_H
