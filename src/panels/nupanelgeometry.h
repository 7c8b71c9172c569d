#ifndef NUPANELGEOMETRY_H
#define NUPANELGEOMETRY_H

#include <QObject>
#include <QSize>
#include <QString>

class QWidget;

// A floating panel's place across runs, under one settings key. A saved geometry
// is taken only when it can serve (KyWindowPlacement::restore), and one is saved
// only when the panel was shown in this run: a panel never opened has no real
// geometry, and keeps the place it had.
class NuPanelGeometry : public QObject
{
public:
    NuPanelGeometry(QWidget* panel, const QString& settingsKey, const QSize& least);

    // Gives the panel its saved geometry; false when there is none or it cannot serve.
    bool restore();
    void save() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_panel;
    QString m_key;
    QSize m_least;
    bool m_shown = false;
};

#endif // NUPANELGEOMETRY_H
