#include "widgets/kymessagebox.h"

#include "panels/kywindowowner.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QFont>
#include <QInputMethodQueryEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>
#include <QVBoxLayout>

namespace {
const int kDialogWidth = 456;
const int kTextMeasureWidth = 330;
const int kHeightExtra = 100;
// Characters a word runs on for before it may break anywhere.
const int kLongRun = 24;

// The text with places where a line may break inside a word that would
// otherwise stick out of the box: after each "/" or "\\" of a path and every
// kLongRun characters of a longer run. Tags and entities of rich text stay whole.
QString breakable(const QString& text)
{
    const QChar zeroWidthSpace(0x200B);
    const bool rich = Qt::mightBeRichText(text);
    QString out;
    out.reserve(text.size() + text.size() / 8);
    int run = 0;
    bool inTag = false;
    bool inEntity = false;
    for (const QChar c : text) {
        out += c;
        if (rich && (inTag || c == QLatin1Char('<'))) {
            inTag = c != QLatin1Char('>');
            run = 0;
            continue;
        }
        if (rich && (inEntity || c == QLatin1Char('&'))) {
            inEntity = c != QLatin1Char(';') && !c.isSpace();
            ++run;
            continue;
        }
        if (c.isSpace() || c == zeroWidthSpace) {
            run = 0;
            continue;
        }
        if (c.isHighSurrogate())
            continue; // a pair stays whole
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || ++run >= kLongRun) {
            out += zeroWidthSpace;
            run = 0;
        }
    }
    return out;
}
}

KyMessageBox::KyMessageBox(QWidget* asker)
    : QDialog(nullptr)
    , m_iconLabel(new QLabel(this))
    , m_titleLabel(new QLabel(QStringLiteral("Title"), this))
    , m_informativeTextLabel(new QLabel(QStringLiteral("Informative Text"), this))
    , m_confirmButton(new QPushButton(QStringLiteral("B1"), this))
    , m_infoButton(new QPushButton(QStringLiteral("B2"), this))
    , m_cancelButton(new QPushButton(QStringLiteral("B3"), this))
    , m_informativeText(QStringLiteral("Informative Text"))
    , m_asker(asker)
{
    // A box asked for by a window that goes meanwhile goes with it.
    if (asker)
        connect(asker, &QObject::destroyed, this, &QWidget::close);
    QFont titleFont(QStringLiteral("Lucida Grande"), 12);
    titleFont.setWeight(QFont::Black);
    QFont textFont(QStringLiteral("Lucida Grande"), 11);
    textFont.setWeight(QFont::Normal);

    m_iconLabel->setObjectName(QStringLiteral("iconLabel"));
    m_iconLabel->setPixmap(QPixmap(QStringLiteral(":/icons2/MerivonDialogIcon64px.png")));
    m_iconLabel->setFixedSize(64, 64);

    auto* iconColumn = new QVBoxLayout;
    iconColumn->setContentsMargins(0, 0, 0, 0);
    iconColumn->addSpacing(20);
    iconColumn->addWidget(m_iconLabel);
    iconColumn->addStretch(100);

    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    m_titleLabel->setFont(titleFont);
    m_titleLabel->setMargin(0);
    m_titleLabel->setIndent(0);
    // A title longer than the line takes a second one rather than being cut.
    m_titleLabel->setWordWrap(true);
    m_titleLineHeight = m_titleLabel->heightForWidth(kTextMeasureWidth);

    m_informativeTextLabel->setObjectName(QStringLiteral("informativeTextLabel"));
    m_informativeTextLabel->setFont(textFont);
    m_informativeTextLabel->setWordWrap(true);
    m_informativeTextLabel->setMargin(0);
    m_informativeTextLabel->setIndent(0);
    m_informativeTextLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_informativeTextLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto* textColumn = new QVBoxLayout;
    textColumn->setContentsMargins(0, 0, 0, 0);
    textColumn->addSpacing(20);
    textColumn->addWidget(m_titleLabel, 0);
    textColumn->addWidget(m_informativeTextLabel, 100);

    auto* upperRow = new QHBoxLayout;
    upperRow->setContentsMargins(0, 0, 0, 0);
    upperRow->addSpacing(22);
    upperRow->addLayout(iconColumn, 0);
    upperRow->addSpacing(10);
    upperRow->addLayout(textColumn, 100);
    upperRow->addSpacing(20);

    m_confirmButton->setObjectName(QStringLiteral("confirmButton"));
    m_confirmButton->setDefault(true);
    m_infoButton->setObjectName(QStringLiteral("infoButton"));
    m_infoButton->setAutoDefault(false);
    m_infoButton->hide();
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    m_cancelButton->setAutoDefault(false);
    m_cancelButton->hide();
    connect(m_confirmButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_infoButton, &QPushButton::clicked, this, &KyMessageBox::infoButtonClicked);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->addStretch(100);
    buttonRow->addWidget(m_cancelButton);
    buttonRow->addWidget(m_infoButton);
    buttonRow->addWidget(m_confirmButton);
    buttonRow->addSpacing(20);

    auto* mainLayout = new QVBoxLayout(this);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->addLayout(upperRow);
    mainLayout->addLayout(buttonRow);
    mainLayout->addSpacing(12);

    setSizeGripEnabled(false);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedWidth(kDialogWidth);
    // A sheet blocks only its own window, never the whole program.
    setWindowModality(Qt::WindowModal);
    fitHeight();
}

void KyMessageBox::setText(const QString& text)
{
    m_titleLabel->setText(text);
    fitHeight();
}

QString KyMessageBox::text() const
{
    return m_titleLabel->text();
}

void KyMessageBox::setInformativeText(const QString& text)
{
    m_informativeText = text;
    // A long path or address breaks where it must: the box has a fixed width.
    m_informativeTextLabel->setText(breakable(text));
    m_informativeTextLabel->adjustSize();
    // A fixed-height label only gets its size hint, which guesses a wider line
    // than the dialog has; the height the text needs at the measured width keeps
    // every line of it visible.
    m_informativeTextLabel->setMinimumHeight(m_informativeTextLabel->heightForWidth(kTextMeasureWidth));
    fitHeight();
}

QString KyMessageBox::informativeText() const
{
    return m_informativeText;
}

void KyMessageBox::setConfirmButton(QString caption)
{
    m_confirmButton->setText(caption);
    m_confirmButton->show();
}

void KyMessageBox::setInfoButton(QString caption)
{
    m_infoButton->setText(caption);
    m_infoButton->show();
}

void KyMessageBox::setCancelButton(QString caption)
{
    m_cancelButton->setText(caption);
    m_cancelButton->show();
}

void KyMessageBox::setVisible(bool visible)
{
    bool aside = false;
    if (visible && !isVisible()) {
        // Return and Escape answer the box however it was shown (exec, open, show).
        m_confirmButton->setFocus(Qt::OtherFocusReason);
        aside = m_late && typingElsewhere();
        setAttribute(Qt::WA_ShowWithoutActivating, aside);
        // Modal, it would swallow the keys typed into the field.
        if (aside != m_shownAside) {
            if (aside)
                m_modality = windowModality();
            setWindowModality(aside ? Qt::NonModal : m_modality);
            m_shownAside = aside;
        }
        takeOwner();
    }
    QDialog::setVisible(visible);
    if (!visible)
        return;
    raise();
    if (aside)
        QApplication::alert(this);
    else
        activateWindow();
}

bool KyMessageBox::typingElsewhere() const
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus || focus->window() == this)
        return false;
    if (auto* line = qobject_cast<QLineEdit*>(focus))
        return !line->isReadOnly();
    if (auto* text = qobject_cast<QTextEdit*>(focus))
        return !text->isReadOnly();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(focus))
        return !plain->isReadOnly();
    if (qobject_cast<QAbstractSpinBox*>(focus))
        return true;
    // A panel says whether its focused item takes typed text.
    if (focus->inherits("QQuickWidget")) {
        QInputMethodQueryEvent query(Qt::ImEnabled | Qt::ImReadOnly);
        QCoreApplication::sendEvent(focus, &query);
        return query.value(Qt::ImEnabled).toBool() && !query.value(Qt::ImReadOnly).toBool();
    }
    return false;
}

void KyMessageBox::takeOwner()
{
    QWidget* owner = KyWindowOwner::adopt(this, m_asker);
    if (owner == m_owner)
        return;
    disconnect(m_ownerGone);
    m_owner = owner;
    if (owner)
        m_ownerGone = connect(owner, &QObject::destroyed, this, &QWidget::close);
}

int KyMessageBox::exec()
{
    m_confirmButton->setFocus(Qt::OtherFocusReason);
    return QDialog::exec();
}

void KyMessageBox::openOnceWindowsShown()
{
    m_comingUp.clear();
    for (QWidget* window : QApplication::topLevelWidgets()) {
        QWindow* handle = window->windowHandle();
        const Qt::WindowType type = window->windowType();
        if (window == this || !handle || !window->isVisible() || window->isMinimized() || handle->isExposed()
            || window->testAttribute(Qt::WA_DontShowOnScreen)
            || (type != Qt::Window && type != Qt::Dialog && type != Qt::Sheet))
            continue;
        m_comingUp << handle;
        handle->installEventFilter(this);
    }
    if (m_comingUp.isEmpty()) {
        open();
        return;
    }
    // A window that never comes on screen (on another desktop) holds the box back no longer.
    QTimer::singleShot(5000, this, [this] {
        if (m_comingUp.isEmpty())
            return;
        for (QWindow* window : std::as_const(m_comingUp))
            if (window)
                window->removeEventFilter(this);
        m_comingUp.clear();
        open();
    });
}

bool KyMessageBox::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Expose && !m_comingUp.isEmpty()) {
        bool allShown = true;
        for (QWindow* window : std::as_const(m_comingUp))
            allShown = allShown && (!window || window->isExposed());
        if (allShown) {
            for (QWindow* window : std::as_const(m_comingUp))
                if (window)
                    window->removeEventFilter(this);
            m_comingUp.clear();
            // After the expose at hand is handled.
            QMetaObject::invokeMethod(this, &QDialog::open, Qt::QueuedConnection);
        }
    }
    return QDialog::eventFilter(watched, event);
}

QSize KyMessageBox::sizeHint() const
{
    // The extra room holds a title of one line; a longer one adds its further lines.
    const int titleLines = qMax(0, m_titleLabel->heightForWidth(kTextMeasureWidth) - m_titleLineHeight);
    return QSize(kDialogWidth, m_informativeTextLabel->heightForWidth(kTextMeasureWidth) + kHeightExtra + titleLines);
}

void KyMessageBox::infoButtonClicked()
{
    done(InfoRequested);
}

void KyMessageBox::fitHeight()
{
    setFixedHeight(sizeHint().height());
}
