/*
 * Cut and Copy share keep(), which empties the system clipboard, has the editor fill it through a
 * signal and stores the result in the manager under the name asked for. Paste goes the other way:
 * the selected item returns to the system clipboard first, then the editor is asked to paste. The
 * list view shows the manager as its model, so added and removed rows appear without a refresh
 * here.
 */
#include "clipboard/clipdlg.h"

#include <QClipboard>
#include <QGridLayout>
#include <QGuiApplication>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QListView>
#include <QPushButton>

namespace {

QString askName(QWidget *parent, const QString &title)
{
    bool ok = false;
    const QString name = QInputDialog::getText(parent, title, ClipDlg::tr("Item name:"), QLineEdit::Normal,
                                               QString(), &ok);
    // A cancelled question and an empty name give the same result, and keep() stores nothing for
    // either.
    return ok ? name : QString();
}

} // namespace

ClipDlg::ClipDlg(QWidget *parent) : QDialog(parent), m_askName(askName)
{
    setObjectName(QStringLiteral("ClipDlg"));
    resize(200, 300);
    m_gridLayout = new QGridLayout(this);
    m_gridLayout->setObjectName(QStringLiteral("gridLayout"));
    auto button = [this](const char *name, int row, int column) {
        auto *b = new QPushButton(this);
        b->setObjectName(QLatin1String(name));
        m_gridLayout->addWidget(b, row, column);
        return b;
    };
    m_cut = button("bCut", 0, 0);
    m_copy = button("bCopy", 0, 1);
    m_paste = button("bPaste", 1, 0);
    m_remove = button("bRemove", 1, 1);
    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("list"));
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_gridLayout->addWidget(m_list, 2, 0, 1, 2);
    retranslate();
    // Slots are matched to children by object name, as on_bCut_clicked to "bCut", so the buttons
    // must exist and be named before this call.
    QMetaObject::connectSlotsByName(this);
    adjustSize();
    m_list->setModel(&m_manager);
}

void ClipDlg::retranslate()
{
    setWindowTitle(tr("Clipboard"));
    m_cut->setText(tr("Cut"));
    m_copy->setText(tr("Copy"));
    m_paste->setText(tr("Paste"));
    m_remove->setText(tr("Remove"));
}

void ClipDlg::keep(QClipboardAction action, const QString &title)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    // Old content goes first; otherwise an editor that puts nothing there would leave an earlier
    // copy to be stored as new.
    clipboard->clear();
    // The lines below rely on the editor having finished when this returns, as it has with a
    // direct connection.
    emit execAction(action);
    // Only what the editor has just put there is worth a name.
    if (!clipboard->ownsClipboard())
        return;
    const QString name = m_askName ? m_askName(this, title) : QString();
    if (!name.isEmpty())
        m_manager.add(name);
}

void ClipDlg::on_bCut_clicked()
{
    keep(QClipboardAction::Cut, tr("Cut"));
}

void ClipDlg::on_bCopy_clicked()
{
    keep(QClipboardAction::Copy, tr("Copy"));
}

// Gives -1 when nothing is selected. The list allows several selected rows, but Paste and Remove
// act on just the first index reported, which need not be the topmost.
int ClipDlg::firstSelectedRow() const
{
    const QModelIndexList selected = m_list->selectionModel() ? m_list->selectionModel()->selectedIndexes()
                                                              : QModelIndexList();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void ClipDlg::on_bPaste_clicked()
{
    const int row = firstSelectedRow();
    if (row < 0)
        return;
    // This must come before the signal, since the editor pastes what the system clipboard holds at
    // that moment.
    m_manager.copyToClipboard(uint(row));
    emit execAction(QClipboardAction::Paste);
}

void ClipDlg::on_bRemove_clicked()
{
    const int row = firstSelectedRow();
    if (row >= 0)
        m_manager.remove(uint(row));
}
