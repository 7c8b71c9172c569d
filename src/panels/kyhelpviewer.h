#ifndef KYHELPVIEWER_H
#define KYHELPVIEWER_H

#include <QPointer>
#include <QWidget>

class QWebEngineView;

// A plain window that shows one of the program's HTML help pages.
class KyHelpViewer : public QWidget
{
    Q_OBJECT
public:
    explicit KyHelpViewer(QWidget* parent = nullptr);

    void openViewerWithFile(QString fileName);

    QWebEngineView* webView() const { return m_webView; }
    // The window the viewer opens centred on.
    void setMainWidget(QWidget* widget) { m_mainWidget = widget; }

public slots:
    void loadFinished(bool ok);

private:
    QWebEngineView* m_webView;
    QPointer<QWidget> m_mainWidget;
};

#endif // KYHELPVIEWER_H
