/*
 * Keeps a page's entry, list and buttons in step around one chosen line. A click loads the line
 * into the entry, passes its id to the main window and enables edit and delete; an add or a delete
 * then lets go of it. setUp has to run before these commands, which all work through the parts it
 * stores.
 */
#include "goods/linepage.h"

#include "core/mainhooks.h"
#include "core/tillwick.h"
#include "goods/linelist.h"
#include "widgets/guard.h"
#include "widgets/listgrid.h"
#include "widgets/uiservices.h"

#include <QAbstractButton>
#include <QVBoxLayout>

LinePage::LinePage(TFrm_shopmanage &main, QWidget &page) : QWidget(&page), m_main(main)
{
    // The page must not have a layout yet, because Qt does not replace an existing one.
    auto *pageLayout = new QVBoxLayout(&page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(this);
}

void LinePage::setUp(const Parts &parts)
{
    m_parts = parts;
    parts.entry->attach(m_main);
    parts.list->attach(m_main);
    connect(parts.list->grid(), &ListGrid::rowClicked, this, guarded([this](int row) { lineClicked(row); }));
}

void LinePage::runHook(const QString &handler)
{
    if (mainhooks::hasAction(handler))
        mainhooks::runAction(handler, m_main);
}

void LinePage::releaseLine()
{
    m_parts.remove->setEnabled(false);
    m_parts.edit->setEnabled(false);
    // Only the entry forgets the line; the main window's CurrentRowId still holds the last one
    // clicked.
    m_parts.entry->EntryRowId = 0;
}

bool LinePage::barred(QAbstractButton *button)
{
    // Checked at the press, because lineClicked enables the buttons without regard to this right.
    if (!m_main.NoEditDelete)
        return false;
    button->setEnabled(false);
    ui::showMessage(QStringLiteral("您无此权限。"));
    return true;
}

bool LinePage::stored(const LineEntry::Outcome &done, const QString &question, const std::function<void()> &toReturns,
                      const std::function<void()> &otherwise)
{
    if (done.kind == LineEntry::Outcome::ReturnShown) {
        if (ui::ask(question))
            toReturns();
        else if (otherwise)
            otherwise();
        // Either answer gives false: no line was stored, so the caller must not continue as after
        // a save.
        return false;
    }
    return done.kind == LineEntry::Outcome::Stored;
}

void LinePage::lineAdded(const QString &stored, qint64 id)
{
    ui::showMessage(stored);
    // The row returned is ignored, so a line the list does not show still ends with a fresh entry.
    m_parts.list->showSaved(id);
    releaseLine();
    m_parts.list->hideSearch();
    m_parts.entry->reset();
}

void LinePage::deleteChosen()
{
    if (barred(m_parts.remove))
        return;
    const QList<qint64> ids = m_parts.list->deleteChosen(m_main.CurrentRowId);
    if (ids.isEmpty())
        return;
    if (ids.contains(m_parts.entry->EntryRowId))
        m_parts.entry->EntryRowId = 0; // a deleted line cannot be edited
    ui::showMessage(m_parts.deleted);
}

void LinePage::lineClicked(int row)
{
    const ListGrid *grid = m_parts.list->grid();
    if (row < 0 || row >= grid->rowCount())
        return;
    if (!m_parts.entry->loadRow([&](const QString &field) { return grid->value(row, field); }))
        return;
    // Read only after loadRow succeeds, which sets the id; deleteChosen later falls back on it
    // when no rows are selected.
    m_main.CurrentRowId = QString::number(m_parts.entry->EntryRowId);
    m_parts.remove->setEnabled(true);
    m_parts.edit->setEnabled(true);
}

bool LinePage::press(QAbstractButton *button)
{
    if (button->isEnabled())
        button->click();
    return true;
}
