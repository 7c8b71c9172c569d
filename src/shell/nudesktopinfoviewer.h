#ifndef NUDESKTOPINFOVIEWER_H
#define NUDESKTOPINFOVIEWER_H

#include <QString>
#include <QWidget>

class QLabel;

// A short on-screen notice that hides by itself 1.4 s after it was shown.
class NuDesktopInfoViewer : public QWidget
{
    Q_OBJECT
public:
    NuDesktopInfoViewer(QWidget* parent, const QString& text);

    // Replaces the text unless empty, shows the notice and hides it later.
    void showToFade(const QString& text);
    QString text() const;

    static constexpr int showMSecs = 1400;

public slots:
    void fadeOut();

private:
    QLabel* m_label = nullptr;
};

#endif // NUDESKTOPINFOVIEWER_H
