/*
 * Shows a task list in a print window and sends it to a printer or a PDF file. The preview, the
 * print dialog and the PDF writer all end in renderList, which walks the task tree with a fresh
 * row delegate and breaks it into pages, so the outputs share one layout. A showing starts in
 * showPrintPreview, which makes its own copy of the list, a printer and a preview; endShowing
 * releases the preview and the copy but keeps the printer. The preview refers to the printer and
 * must be deleted before it. Results of the last rendering stay in m_renderedPages, m_pageFailed
 * and m_errorText.
 */
#include "output/kyprintmanager.h"

#include "output/kydocumentsfolder.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QSaveFile>
#include <QUrl>
#include <QVBoxLayout>

#include "models/actionmodel.h"
#include "output/kyprintchecklistviewdelegate.h"
#include "output/kyprinttasklistviewdelegate.h"
#include "panels/kywindowowner.h"
#include "widgets/kyalert.h"
#include "widgets/kyfiledialog.h"

namespace {
// Used for both the preview's printer and the PDF writer, because row heights and page breaks are
// computed in device units.
const int kResolution = 300;
// Device units for each level of nesting: a task two levels down starts 80 units in, about 6.8 mm
// at 300 dots per inch.
const int kIndent = 40;
} // namespace

KyPrintManager::KyPrintManager(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Merivon Print Manager"));
    setWindowModality(Qt::WindowModal);
    setModal(true);
    setFixedSize(656, 600);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setSizeGripEnabled(false);

    m_previewArea = new QWidget(this);
    m_previewLayout = new QVBoxLayout(m_previewArea);
    m_previewLayout->setContentsMargins(0, 0, 0, 0);

    m_listTypeBox = new QComboBox(this);
    m_listTypeBox->addItem(tr("Checklist"), QStringLiteral("CHECKLIST"));
    m_listTypeBox->addItem(tr("Tasksheet"), QStringLiteral("TASKSHEET"));
    m_fontSizeBox = new QComboBox(this);
    m_fontSizeBox->addItem(tr("Large"), QStringLiteral("LARGE"));
    m_fontSizeBox->addItem(tr("Normal"), QStringLiteral("NORMAL"));
    m_fontSizeBox->addItem(tr("Small"), QStringLiteral("SMALL"));
    m_noteSizeBox = new QComboBox(this);
    m_noteSizeBox->addItem(tr("Large"), QStringLiteral("LARGE"));
    m_noteSizeBox->addItem(tr("Normal"), QStringLiteral("NORMAL"));
    m_noteSizeBox->addItem(tr("Small"), QStringLiteral("SMALL"));
    m_noteSizeBox->addItem(tr("None"), QStringLiteral("NONE"));
    // The slots are connected further down, so these calls do not run them. The index is itself
    // the stored value, so the list type entries must stay in the order of ListType.
    m_listTypeBox->setCurrentIndex(m_listType);
    m_fontSizeBox->setCurrentIndex(m_fontSize);
    m_noteSizeBox->setCurrentIndex(m_noteSize);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    const QString labels[] = { tr("List Type:"), tr("Font Size:"), tr("Note Size:") };
    QComboBox* const boxes[] = { m_listTypeBox, m_fontSizeBox, m_noteSizeBox };
    for (int row = 0; row < 3; ++row) {
        auto* label = new QLabel(labels[row], this);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(label, row, 0);
        grid->addWidget(boxes[row], row, 1);
    }

    auto* previewColumn = new QVBoxLayout;
    previewColumn->setContentsMargins(0, 0, 0, 0);
    previewColumn->addSpacing(20);
    previewColumn->addWidget(m_previewArea);
    previewColumn->addSpacing(20);

    auto* settingsColumn = new QVBoxLayout;
    settingsColumn->setContentsMargins(0, 0, 0, 0);
    settingsColumn->addSpacing(20);
    settingsColumn->addLayout(grid);
    settingsColumn->addStretch(100);

    auto* upperRow = new QHBoxLayout;
    upperRow->setContentsMargins(0, 0, 0, 0);
    upperRow->addSpacing(22);
    upperRow->addLayout(previewColumn, 100);
    upperRow->addSpacing(10);
    upperRow->addLayout(settingsColumn);
    upperRow->addSpacing(20);

    m_pdfButton = new QPushButton(QStringLiteral("Save as PDF..."), this);
    m_cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    m_printButton = new QPushButton(QStringLiteral("Print"), this);
    m_pdfButton->setDefault(true);
    m_printButton->setDefault(true);
    m_cancelButton->setAutoDefault(false);

    auto* buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->addSpacing(20);
    buttonRow->addWidget(m_pdfButton);
    buttonRow->addStretch(100);
    buttonRow->addWidget(m_cancelButton);
    buttonRow->addWidget(m_printButton);
    buttonRow->addSpacing(20);

    auto* mainLayout = new QVBoxLayout(this);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->addLayout(upperRow);
    mainLayout->addLayout(buttonRow);
    mainLayout->addSpacing(12);

    connect(m_listTypeBox, &QComboBox::currentIndexChanged, this, &KyPrintManager::layoutSelectionChanged);
    connect(m_fontSizeBox, &QComboBox::currentIndexChanged, this, &KyPrintManager::fontSizeSelectionChanged);
    connect(m_noteSizeBox, &QComboBox::currentIndexChanged, this, &KyPrintManager::noteSizeSelectionChanged);
    connect(m_pdfButton, &QPushButton::clicked, this, &KyPrintManager::saveAsPDF);
    connect(m_cancelButton, &QPushButton::clicked, this, &KyPrintManager::reject);
    connect(m_printButton, &QPushButton::clicked, this, &KyPrintManager::print);

    // No selection signal has reached the slots yet, so the size boxes are matched to the starting
    // list type here.
    verifyLayoutSelection();
}

KyPrintManager::~KyPrintManager()
{
    // The preview paints through the printer: it goes first.
    delete m_preview;
}

// While a preview exists, its copy of the list stays and the new model waits for the next showing.
// Without a preview the copy is dropped, so that shownModel falls back to the model set here.
void KyPrintManager::setActionModel(ActionModel* model)
{
    m_model = model;
    if (!m_preview)
        m_shownModel.reset();
}

// The copy made for the current showing comes first, then the model last set. The result is null
// when neither exists, for instance after the set model was destroyed, since m_model is a
// QPointer.
ActionModel* KyPrintManager::shownModel() const
{
    return m_shownModel ? m_shownModel.get() : m_model.data();
}

ActionModel* KyPrintManager::actionModel() const
{
    return m_model;
}

QString KyPrintManager::defaultPdfPath()
{
    return QDir(KyDocumentsFolder::path()).filePath(QStringLiteral("Merivon Task List.pdf"));
}

// Only the task sheet receives the two sizes in makeLayoutPainter, so their boxes are disabled for
// the checklist.
void KyPrintManager::verifyLayoutSelection()
{
    const bool sheet = m_listType == Tasksheet;
    m_fontSizeBox->setEnabled(sheet);
    m_noteSizeBox->setEnabled(sheet);
}

// Starts a new showing and returns without waiting for the user. The old preview has to go first,
// because assigning m_printer destroys the printer it refers to. Without a model the preview shows
// an empty page.
void KyPrintManager::showPrintPreview()
{
    endShowing();
    m_shownModel.reset(m_model ? new ActionModel(m_model->connection(), m_model->listParams()) : nullptr);
    m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    m_printer->setResolution(kResolution);
    m_preview = new QPrintPreviewWidget(m_printer.get(), m_previewArea);
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this, &KyPrintManager::printCurrentList);
    m_previewLayout->addWidget(m_preview);

    // Each showing starts as a checklist, while the font and note sizes keep their last choice.
    // Changing the index runs layoutSelectionChanged, which updates m_listType and the size boxes.
    if (m_listTypeBox->currentIndex() != Checklist)
        m_listTypeBox->setCurrentIndex(Checklist);
    show();
    m_listTypeBox->clearFocus();
    m_fontSizeBox->clearFocus();
    m_noteSizeBox->clearFocus();
}

// The new value is stored before updatePreview, which emits paintRequested and so renders the list
// again with the current settings. Without a preview the value is just kept for the next
// rendering.
void KyPrintManager::layoutSelectionChanged(int newindex)
{
    m_listType = newindex;
    verifyLayoutSelection();
    if (m_preview)
        m_preview->updatePreview();
    m_listTypeBox->clearFocus();
}

void KyPrintManager::fontSizeSelectionChanged(int newindex)
{
    m_fontSize = newindex;
    if (m_preview)
        m_preview->updatePreview();
    m_fontSizeBox->clearFocus();
}

void KyPrintManager::noteSizeSelectionChanged(int newindex)
{
    m_noteSize = newindex;
    if (m_preview)
        m_preview->updatePreview();
    m_noteSizeBox->clearFocus();
}

// Makes a new delegate for each rendering, so it takes the settings of that moment and no paint
// device of an earlier rendering remains in it.
std::unique_ptr<KyPrintRowDelegate> KyPrintManager::makeLayoutPainter() const
{
    if (m_listType == Tasksheet) {
        auto sheet = std::make_unique<KyPrintTasklistViewDelegate>();
        sheet->setFontSize(m_fontSize);
        sheet->setNoteSize(m_noteSize);
        return sheet;
    }
    return std::make_unique<KyPrintChecklistViewDelegate>();
}

// Receives the preview's paintRequested. A failure is not reported to the user from here, but
// errorText() still holds the reason.
void KyPrintManager::printCurrentList(QPrinter* printer)
{
    if (printer)
        renderList(printer);
}

// Clears the results of the previous rendering, then prints the top-level rows one by one, each
// with its sub-tasks. A missing or empty list still gives one empty page and counts as success.
bool KyPrintManager::renderList(QPagedPaintDevice* device)
{
    m_renderedPages = 0;
    m_pageFailed = false;
    m_errorText.clear();
    QPainter painter;
    if (!device || !painter.begin(device)) {
        m_errorText = tr("The pages could not be started on the printer or in the file.");
        return false;
    }
    m_renderedPages = 1;

    const std::unique_ptr<KyPrintRowDelegate> delegate = makeLayoutPainter();
    // The delegate measures text with this device's resolution, so it must be set before the first
    // sizeHint.
    delegate->setPaintDevice(device);
    m_printPosition = 0;
    m_pageHeight = device->height();

    QStyleOptionViewItem option;
    option.state = QStyle::State_None;
    option.rect = QRect(0, 0, device->width(), 0);
    if (ActionModel* model = shownModel()) {
        const int rows = model->rowCount(QModelIndex());
        for (int row = 0; row < rows && !m_pageFailed; ++row) {
            const QModelIndex index = model->index(row, 0, QModelIndex());
            option.rect.setLeft(0);
            option.rect.setRight(device->width() - 1);
            printNextLine(device, &painter, option, delegate.get(), index);
        }
    }
    // Ending the painter finishes the output and can itself fail, so its result is checked before
    // success is reported.
    const bool ended = painter.end();
    if (m_pageFailed || !ended) {
        m_errorText = tr("Not every page could be written.");
        return false;
    }
    return true;
}

// Continues at m_printPosition, which carries over from one top-level row to the next. A failed
// page change sets m_pageFailed, which stops this loop and the one in renderList. The option's
// left edge is restored at the end.
void KyPrintManager::printNextLine(QPagedPaintDevice* device, QPainter* painter, QStyleOptionViewItem& option,
                                   QStyledItemDelegate* delegate, const QModelIndex& index)
{
    // Depth first, each row before its sub-tasks, every row the model holds;
    // an explicit stack keeps a deep task tree off the call stack.
    struct Pending
    {
        QModelIndex index;
        int depth;
    };
    const int baseLeft = option.rect.left();
    QList<Pending> stack{ { index, 0 } };
    while (!stack.isEmpty() && !m_pageFailed) {
        const Pending next = stack.takeLast();
        if (!next.index.isValid())
            continue;
        // Moving only the left edge keeps the right one in place, so deeper rows become narrower
        // instead of running off the page.
        option.rect.setLeft(baseLeft + next.depth * kIndent);

        const int h = delegate->sizeHint(option, next.index).height();
        // The top is set before the height, because setTop keeps the bottom edge and so changes
        // the height.
        option.rect.setTop(m_printPosition);
        option.rect.setHeight(h);
        // A row that would pass the page's end starts the next page; a row
        // alone on its page stays there.
        if (m_printPosition > 0 && m_printPosition + h >= m_pageHeight) {
            if (!device->newPage()) {
                m_pageFailed = true;
                break;
            }
            ++m_renderedPages;
            m_printPosition = 0;
            // Unlike setTop, moveTop keeps the row's height.
            option.rect.moveTop(0);
        }
        delegate->paint(painter, option, next.index);
        m_printPosition += h;

        const QAbstractItemModel* model = next.index.model();
        // Pushed last to first, because the stack hands out its newest entry: for children B and
        // C, B and its own sub-tasks are printed before C.
        for (int child = model->rowCount(next.index) - 1; child >= 0; --child)
            stack.append({ model->index(child, 0, next.index), next.depth + 1 });
    }
    option.rect.setLeft(baseLeft);
}

// Does nothing before the first showing, when there is no printer yet. The dialog opens without
// blocking, writes the user's choices into m_printer and deletes itself when closed; printing goes
// on in printDialogConfirmed.
void KyPrintManager::print()
{
    if (!m_printer)
        return;
    auto* dialog = new QPrintDialog(m_printer.get(), this);
    dialog->setWindowTitle(tr("Print Document"));
    dialog->setModal(true);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, &KyPrintManager::printDialogConfirmed);
    KyWindowOwner::keepAboveOurWindows(dialog);
    dialog->open();
}

// Renders before endShowing, which would release the copy of the list. After a failure the window
// and its preview stay open, so the user can try again.
void KyPrintManager::printDialogConfirmed()
{
    if (!m_printer)
        return;
    if (!renderList(m_printer.get())) {
        showError(tr("The list could not be printed"), m_errorText);
        return;
    }
    endShowing();
    hide();
}

void KyPrintManager::saveAsPDF()
{
    QString path = KyFileDialog::getSaveFileName(this, tr("Save as PDF"), defaultPdfPath(), tr("PDF (*.pdf)"));
    if (path.isEmpty())
        return;
    // Only a name without a suffix gets one: "plan" becomes "plan.pdf", while "plan.txt" is kept.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".pdf");
    saveListAsPdf(path);
}

bool KyPrintManager::saveListAsPdf(const QString& path)
{
    if (!writePdf(path)) {
        showError(tr("The PDF could not be written"),
                  tr("\"%1\" could not be written: %2").arg(QDir::toNativeSeparators(path), m_errorText));
        return false;
    }
    endShowing();
    hide();
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    return true;
}

// Does not touch the window or the preview. On failure m_errorText comes either from the file or
// from renderList.
bool KyPrintManager::writePdf(const QString& path)
{
    // Written beside the target and moved into place only when complete, so a
    // failed write leaves an earlier file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        m_errorText = file.errorString();
        return false;
    }
    bool rendered = false;
    {
        // The writer writes into the file, so this block ends its life before the file is
        // committed or cancelled.
        QPdfWriter writer(&file);
        writer.setResolution(kResolution);
        writer.setCreator(QStringLiteral("Merivon"));
        writer.setTitle(QFileInfo(path).completeBaseName());
        // Takes the paper size, orientation and margins of the showing's printer, or the default
        // printer's before the first showing. They must be set before renderList, which reads the
        // page's width and height.
        if (m_printer)
            writer.setPageLayout(m_printer->pageLayout());
        else
            writer.setPageLayout(QPrinter(QPrinter::HighResolution).pageLayout());
        rendered = renderList(&writer);
    }
    if (!rendered) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        m_errorText = file.errorString();
        return false;
    }
    return true;
}

// Replaces QDialog's handling for the Cancel button and the Escape key: the window is hidden and
// can be shown again.
void KyPrintManager::reject()
{
    endShowing();
    hide();
}

// May be called repeatedly. Clearing m_preview matters, because the selection slots and
// setActionModel test it to learn whether a showing is active.
void KyPrintManager::endShowing()
{
    if (m_preview) {
        m_previewLayout->removeWidget(m_preview);
        delete m_preview;
        m_preview = nullptr;
    }
    m_shownModel.reset();
}

void KyPrintManager::showError(const QString& title, const QString& text)
{
    KyAlert::show(this, title, text, tr("Close"));
}
