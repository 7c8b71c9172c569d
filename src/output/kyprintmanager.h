#ifndef KYPRINTMANAGER_H
#define KYPRINTMANAGER_H

#include <QDialog>
#include <QPointer>
#include <QStyleOptionViewItem>

#include <memory>

class ActionModel;
class KyPrintRowDelegate;
class QComboBox;
class QPagedPaintDevice;
class QPainter;
class QPrintPreviewWidget;
class QPrinter;
class QPushButton;
class QStyledItemDelegate;
class QVBoxLayout;

// The print window: a live preview of the shown task list beside the list type
// (checklist or task sheet) and, for the task sheet, the font and note sizes.
// Prints the list or saves it as a PDF file.
class KyPrintManager : public QDialog
{
    Q_OBJECT
public:
    enum ListType { Checklist = 0, Tasksheet = 1 };

    explicit KyPrintManager(QWidget* parent = nullptr);
    ~KyPrintManager() override;

    void setActionModel(ActionModel* model);
    ActionModel* actionModel() const;

    int listType() const { return m_listType; }
    int fontSize() const { return m_fontSize; }
    int noteSize() const { return m_noteSize; }
    QComboBox* listTypeBox() const { return m_listTypeBox; }
    QComboBox* fontSizeBox() const { return m_fontSizeBox; }
    QComboBox* noteSizeBox() const { return m_noteSizeBox; }
    QPrintPreviewWidget* previewWidget() const { return m_preview; }
    // The printer of the current showing (null before the first).
    QPrinter* printer() const { return m_printer.get(); }

    // Where the save dialog starts: "Merivon Task List.pdf" in the documents folder.
    static QString defaultPdfPath();
    // Writes the list with the current settings as a PDF file at 300 dots per inch.
    // False, with errorText() saying why, when the file could not be written.
    bool writePdf(const QString& path);
    // Saves the list as that PDF file and opens it; a file that could not be
    // written is reported to the user and not opened.
    bool saveListAsPdf(const QString& path);
    // Renders the list into a printer or PDF writer; false when it could not be painted on.
    bool renderList(QPagedPaintDevice* device);
    // Pages the last rendering produced.
    int renderedPageCount() const { return m_renderedPages; }
    QString errorText() const { return m_errorText; }

public slots:
    void showPrintPreview();
    void saveAsPDF();
    void print();
    void printDialogConfirmed();
    void printCurrentList(QPrinter* printer);
    void reject() override;

private slots:
    void layoutSelectionChanged(int newindex);
    void fontSizeSelectionChanged(int newindex);
    void noteSizeSelectionChanged(int newindex);

private:
    void verifyLayoutSelection();
    void printNextLine(QPagedPaintDevice* device, QPainter* painter, QStyleOptionViewItem& option,
                       QStyledItemDelegate* delegate, const QModelIndex& index);
    std::unique_ptr<KyPrintRowDelegate> makeLayoutPainter() const;
    void endShowing();
    void showError(const QString& title, const QString& text);

    ActionModel* shownModel() const;

    QPointer<ActionModel> m_model;
    // The list of the current showing, read anew when it starts: the task pane
    // releases its model when the user picks another list meanwhile.
    std::unique_ptr<ActionModel> m_shownModel;
    std::unique_ptr<QPrinter> m_printer;
    QVBoxLayout* m_previewLayout = nullptr;
    QWidget* m_previewArea = nullptr;
    QPrintPreviewWidget* m_preview = nullptr;
    QComboBox* m_listTypeBox = nullptr;
    QComboBox* m_fontSizeBox = nullptr;
    QComboBox* m_noteSizeBox = nullptr;
    QPushButton* m_printButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QPushButton* m_pdfButton = nullptr;
    int m_listType = Checklist;
    int m_fontSize = 1;
    int m_noteSize = 1;
    int m_printPosition = 0;
    int m_pageHeight = 0;
    int m_renderedPages = 0;
    bool m_pageFailed = false;
    QString m_errorText;
};

#endif // KYPRINTMANAGER_H
