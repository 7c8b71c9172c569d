/*
 * Builds the page for setting passwords per level and runs the password dialog behind its buttons.
 * A click reaches showPasswordDialogForLevel through a slot that carries the level number; an
 * accepted dialog hands the new password to KyLevelPasswords, and verifyButtons then rewrites the
 * captions. The page keeps no password state of its own, so the captions come from
 * KyLevelPasswords each time. Levels 0 to 5 index the button array, while the universal level has
 * a separate button.
 */
#include "preferences/securitypage.h"

#include "panels/kywindowowner.h"
#include "preferences/kychangepassworddialog.h"
#include "preferences/kylevelpasswords.h"
#include "storage/kydebug.h"
#include "widgets/kyfontfallback.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

SecurityPage::SecurityPage(QWidget* parent)
    : QWidget(parent)
{
    const QFont titleFont = kyFallbackFont(QStringLiteral("Helvetica"), 14, QFont::Black);
    const QFont textFont = kyFallbackFont(QStringLiteral("Helvetica"), 11, QFont::Normal);
    // The labels start as children of the page; adding them to a grid moves them into that grid's
    // group box, which then owns them.
    auto label = [&](const QString& text, const QFont& font) {
        auto* l = new QLabel(text, this);
        l->setFont(font);
        return l;
    };

    auto* universalBox = new QGroupBox(tr("Universal Password"), this);
    auto* universalGrid = new QGridLayout(universalBox);
    universalGrid->setSpacing(0);
    universalGrid->setColumnMinimumWidth(0, 100);
    universalGrid->setColumnStretch(1, 1);
    m_universalButton = new QPushButton(QStringLiteral("..."), universalBox);
    universalGrid->addWidget(m_universalButton, 0, 0, Qt::AlignCenter);
    universalGrid->addWidget(label(tr("Universal Password"), titleFont), 0, 1);
    universalGrid->addWidget(label(tr("Set the same password for L1-L5. No password for L0."), textFont), 1, 1);
    connect(m_universalButton, &QPushButton::clicked, this, &SecurityPage::showPasswordDialogForLevel99);

    const QString titles[6] = {
        tr("L0: Unclassified"), tr("L1: Controlled Unclassified"), tr("L2: Restricted"),
        tr("L3: Confidential"), tr("L4: Secret"), tr("L5: Top Secret"),
    };
    const QString descriptions[6] = {
        tr("Without classification. No damage if publicly available."),
        tr("Without classification. Only shared in controlled environments."),
        tr("Material that could cause 'undesirable effects' if it were public."),
        tr("Material that would cause 'damage' if it were public."),
        tr("Material that would cause 'grave damage' if it were public."),
        tr("Material that would cause 'exceptionally grave damage' if it were public."),
    };
    // The position in this table is the level, as in titles and descriptions, so all three must
    // keep the same order. The clicked signal cannot carry a level, hence one slot for each.
    void (SecurityPage::*const levelSlots[6])() = {
        &SecurityPage::showPasswordDialogForLevel0, &SecurityPage::showPasswordDialogForLevel1,
        &SecurityPage::showPasswordDialogForLevel2, &SecurityPage::showPasswordDialogForLevel3,
        &SecurityPage::showPasswordDialogForLevel4, &SecurityPage::showPasswordDialogForLevel5,
    };
    auto* levelBox = new QGroupBox(tr("Classification Level Password"), this);
    auto* levelGrid = new QGridLayout(levelBox);
    levelGrid->setSpacing(0);
    levelGrid->setColumnMinimumWidth(0, 100);
    levelGrid->setColumnStretch(1, 1);
    // Each level takes two grid rows: button and title on the even one, description below. Level
    // 3, for example, uses rows 6 and 7.
    for (int level = 0; level < 6; ++level) {
        m_levelButtons[level] = new QPushButton(QStringLiteral("..."), levelBox);
        levelGrid->addWidget(m_levelButtons[level], 2 * level, 0, Qt::AlignCenter);
        levelGrid->addWidget(label(titles[level], titleFont), 2 * level, 1);
        levelGrid->addWidget(label(descriptions[level], textFont), 2 * level + 1, 1, Qt::AlignTop);
        levelGrid->setRowMinimumHeight(2 * level + 1, 25);
        connect(m_levelButtons[level], &QPushButton::clicked, this, levelSlots[level]);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(universalBox);
    layout->addWidget(levelBox);
    layout->addStretch();
    // Must come after both groups are built, because verifyButtons uses the button pointers
    // without a null check.
    verifyButtons();
}

QPushButton* SecurityPage::buttonForLevel(int level) const
{
    // Tested before the range check, since the universal level lies outside 0 to 5 and would
    // otherwise yield null.
    if (level == KyLevelPasswords::universalLevel)
        return m_universalButton;
    return (level >= 0 && level < 6) ? m_levelButtons[level] : nullptr;
}

void SecurityPage::verifyButtons()
{
    // Every level in unlockOrder needs a button here: a level that buttonForLevel does not know
    // would give a null pointer.
    for (int level : KyLevelPasswords::unlockOrder()) {
        buttonForLevel(level)->setText(KyLevelPasswords::hasPassword(level) ? tr("Change...")
                                                                             : tr("Set..."));
    }
}

// Blocks in the dialog's own event loop until the user closes it. Cancelling changes no password.
void SecurityPage::showPasswordDialogForLevel(int level)
{
    kyDebug() << "SecurityPage::showPasswordDialogForLevel" << level;
    if (!KyLevelPasswords::isLevel(level))
        return;
    // One dialog per request; it goes when the request is done, taking the typed text with it.
    std::unique_ptr<KyChangePasswordDialog> dialog(new KyChangePasswordDialog(window()));
    // Level and window order have to be set before exec, which returns only once the dialog is
    // closed.
    dialog->setAuthenticationLevel(level);
    KyWindowOwner::keepAboveOurWindows(dialog.get());
    if (dialog->exec() == QDialog::Accepted)
        KyLevelPasswords::setPassword(level, dialog->newPassword());
    // Asks the store again instead of assuming the outcome, so the caption shows what is really
    // set.
    verifyButtons();
}

void SecurityPage::showPasswordDialogForLevel0() { showPasswordDialogForLevel(0); }
void SecurityPage::showPasswordDialogForLevel1() { showPasswordDialogForLevel(1); }
void SecurityPage::showPasswordDialogForLevel2() { showPasswordDialogForLevel(2); }
void SecurityPage::showPasswordDialogForLevel3() { showPasswordDialogForLevel(3); }
void SecurityPage::showPasswordDialogForLevel4() { showPasswordDialogForLevel(4); }
void SecurityPage::showPasswordDialogForLevel5() { showPasswordDialogForLevel(5); }
// Takes the number from KyLevelPasswords, so that it matches the test in buttonForLevel.
void SecurityPage::showPasswordDialogForLevel99() { showPasswordDialogForLevel(KyLevelPasswords::universalLevel); }
