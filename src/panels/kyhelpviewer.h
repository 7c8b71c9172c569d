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

    // The web view, made at its first use: the web engine and its helper processes
    // start only when a help page is first opened, not with the window that owns the viewer.
    QWebEngineView* webView();
    bool hasWebView() const { return m_webView != nullptr; }
    // Switches on the web engine settings the help pages rely on, once per process,
    // before the first web view is made.
    static void configureWebEngine();
    // The window the viewer opens centred on.
    void setMainWidget(QWidget* widget) { m_mainWidget = widget; }

public slots:
    void loadFinished(bool ok);

protected:
    void changeEvent(QEvent* event) override;

private:
    // The pages take the desktop's palette, light or dark, as the other windows do.
    void followPalette();
    // Shows the loaded page at 500 x 480, a closed viewer centred on its main window.
    void showPage();
    void bringToFront();

    QWebEngineView* m_webView = nullptr;
    bool m_pageLoaded = false;
    QPointer<QWidget> m_mainWidget;
};

#endif // KYHELPVIEWER_H
