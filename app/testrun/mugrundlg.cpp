/*
 * Shows the engine list of the shared settings model and lets the user pick the one to run. The
 * row last used is read from the "last_mugen" setting on opening and written back when
 * executable() is asked for a valid choice. The settings object serves as both the list's model
 * and the store of that row, and it is used through a plain pointer, so it must outlive the
 * dialog's use.
 */
#include "testrun/mugrundlg.h"

#include "core/qmugenmodel.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListView>
#include <QVBoxLayout>

MugRunDlg::MugRunDlg(QWidget *parent, QMugenModel *settings)
    : QDialog(parent)
    , m_settings(settings)
{
    setWindowTitle(tr("Run in M.U.G.E.N."));
    resize(299, 280);
    setMinimumSize(299, 123);

    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(tr("Choose the target:"), this);
    layout->addWidget(label);

    m_list = new QListView(this);
    // on_list_doubleClicked() is connected through this name.
    m_list->setObjectName(QStringLiteral("list"));
    m_list->setViewMode(QListView::IconMode);
    m_list->setIconSize(QSize(48, 48));
    m_list->setWordWrap(true);
    m_list->setMovement(QListView::Static);
    m_list->setResizeMode(QListView::Adjust);
    // Setting the model also creates the selection model used further down, so it has to come
    // first.
    m_list->setModel(settings);
    layout->addWidget(m_list);

    auto *note = new QLabel(tr("M.U.G.E.N. will fail if you try to test a char created with a new format in "
                               "an older version (default format is 1.1)."),
                            this);
    note->setWordWrap(true);
    layout->addWidget(note);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    buttons->setFixedSize(280, 32);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // Without a stored row the first engine is preselected. A row past the end, such as 3 in a
    // list of two, gives an invalid index and selects nothing.
    const int last = settings->settings().value(QStringLiteral("last_mugen"), 0).toInt();
    const QModelIndex index = settings->index(last);
    if (index.isValid())
        m_list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::SelectCurrent);

    QMetaObject::connectSlotsByName(this);
}

// Returns -1 when nothing is selected, which the callers test before they use the row.
int MugRunDlg::selectedRow() const
{
    const QModelIndexList rows = m_list->selectionModel()->selectedIndexes();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void MugRunDlg::rememberSelection()
{
    const int row = selectedRow();
    if (row >= 0)
        (*m_settings)[QStringLiteral("last_mugen")] = row;
}

// Besides returning the path, stores the row as the next preselection; parameters() reads the same
// row but stores nothing.
QString MugRunDlg::executable()
{
    const int row = selectedRow();
    if (row < 0 || row >= m_settings->engines().size())
        return QString();
    rememberSelection();
    return m_settings->engines().at(row).executable;
}

QString MugRunDlg::parameters() const
{
    const int row = selectedRow();
    if (row < 0 || row >= m_settings->engines().size())
        return QString();
    return m_settings->engines().at(row).parameters;
}

void MugRunDlg::on_list_doubleClicked(const QModelIndex &index)
{
    // Takes the same way out as the OK button.
    if (index.isValid())
        accept();
}
