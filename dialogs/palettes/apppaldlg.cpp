/*
 * Lets the user pick sprite groups from a list for a palette to be applied to. The side buttons
 * change only the view's selection, which is the dialog's whole state; selectedGroups() turns it
 * into numbers for the caller. Nothing is applied here: Apply and Close just end the dialog with
 * different results.
 */
#include "palettes/apppaldlg.h"

#include "palettes/qsprgroupmodel.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

AppPalDlg::AppPalDlg(QWidget *parent, const QSprites *sprites)
    : QDialog(parent)
    , m_list(new QListView(this))
{
    setObjectName(QStringLiteral("AppPalDlg"));
    setWindowTitle(tr("Apply palette"));
    setMinimumSize(230, 232);
    m_list->setObjectName(QStringLiteral("list"));
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The list is the model's parent, so both go away together with the dialog.
    m_model = new QSprGroupModel(m_list, sprites);
    m_list->setModel(m_model);

    auto button = [this](const QString &text, const char *name) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    // The numbers in the object names do not follow the order on screen, and the slots are named
    // after them; check the connections below before changing either.
    QPushButton *apply = button(tr("Apply"), "pushButton");
    QPushButton *close = button(tr("Close"), "pushButton_2");
    QPushButton *all = button(tr("Select all"), "pushButton_5");
    QPushButton *none = button(tr("Clear selection"), "pushButton_4");
    QPushButton *inverse = button(tr("Inverse"), "pushButton_3");
    // Enter triggers Apply unless another button takes it.
    apply->setDefault(true);
    auto *column = new QVBoxLayout;
    column->addWidget(apply);
    column->addWidget(close);
    column->addStretch();
    column->addWidget(all);
    column->addWidget(none);
    column->addWidget(inverse);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_list);
    layout->addLayout(column);
    connect(apply, &QPushButton::clicked, this, &AppPalDlg::on_pushButton_clicked);
    connect(close, &QPushButton::clicked, this, &AppPalDlg::on_pushButton_2_clicked);
    connect(all, &QPushButton::clicked, this, &AppPalDlg::on_pushButton_5_clicked);
    connect(none, &QPushButton::clicked, this, &AppPalDlg::on_pushButton_4_clicked);
    connect(inverse, &QPushButton::clicked, this, &AppPalDlg::on_pushButton_3_clicked);
    adjustSize();
}

AppPalDlg::~AppPalDlg() = default;

QList<int> AppPalDlg::selectedGroups() const
{
    QList<int> groups;
    // The group number is parsed back from the row's displayed text, so the model must show the
    // bare number; toInt turns other text into 0. The numbers come in the selection's order, not
    // sorted.
    for (const QModelIndex &index : m_list->selectionModel()->selectedRows())
        groups.append(index.data().toString().toInt());
    return groups;
}

void AppPalDlg::on_pushButton_clicked()
{
    accept();
}

void AppPalDlg::on_pushButton_2_clicked()
{
    reject();
}

void AppPalDlg::on_pushButton_5_clicked()
{
    const int rows = m_model->rowCount();
    // An empty list has no first or last row to build a range from.
    if (rows == 0)
        return;
    // One range from first to last row selects everything in a single step, so the view is told of
    // one change rather than one per row.
    m_list->selectionModel()->select(QItemSelection(m_model->index(0), m_model->index(rows - 1)),
                                     QItemSelectionModel::Select);
}

void AppPalDlg::on_pushButton_4_clicked()
{
    m_list->selectionModel()->clearSelection();
}

void AppPalDlg::on_pushButton_3_clicked()
{
    const int rows = m_model->rowCount();
    if (rows == 0)
        return;
    // Toggle flips each row of the full range: with rows 0 and 2 of four selected, rows 1 and 3
    // are selected afterwards.
    m_list->selectionModel()->select(QItemSelection(m_model->index(0), m_model->index(rows - 1)),
                                     QItemSelectionModel::Toggle);
}
