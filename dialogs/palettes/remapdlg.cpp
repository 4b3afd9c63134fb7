/*
 * Passes the three buttons on to the remap model, while the table view shows that same model. Each
 * button slot does nothing without a model; otherwise it changes the model and then emits
 * updateView(). The dialog keeps no copy of the entries, so an edit takes effect in the model at
 * once and closing the window undoes nothing.
 */
#include "palettes/remapdlg.h"

#include "sprites/qremapmodel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

RemapDlg::RemapDlg(QWidget *parent)
    : QDialog(parent)
    , m_table(new QTableView(this))
{
    setObjectName(QStringLiteral("RemapDlg"));
    setWindowTitle(tr("Remap"));
    setMinimumSize(400, 240);
    auto *add = new QPushButton(tr("Add"), this);
    add->setObjectName(QStringLiteral("pushButton"));
    auto *del = new QPushButton(tr("Delete"), this);
    del->setObjectName(QStringLiteral("pushButton_2"));
    auto *clear = new QPushButton(tr("Clear"), this);
    clear->setObjectName(QStringLiteral("pushButton_3"));
    m_table->setObjectName(QStringLiteral("tableView"));
    m_table->verticalHeader()->hide();
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(del);
    buttons->addStretch();
    buttons->addWidget(clear);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_table);
    connect(add, &QPushButton::clicked, this, &RemapDlg::on_pushButton_clicked);
    connect(del, &QPushButton::clicked, this, &RemapDlg::on_pushButton_2_clicked);
    connect(clear, &QPushButton::clicked, this, &RemapDlg::on_pushButton_3_clicked);
    adjustSize();
}

RemapDlg::~RemapDlg() = default;

// Neither the dialog nor the view takes ownership. The model must outlive its use here, or be
// replaced with another or null first.
void RemapDlg::setModel(QRemapModel *model)
{
    m_model = model;
    m_table->setModel(model);
}

void RemapDlg::on_pushButton_clicked()
{
    if (!m_model)
        return;
    m_model->addRemap();
    emit updateView();
}

void RemapDlg::on_pushButton_2_clicked()
{
    if (!m_model)
        return;
    // The selection lists cells, not rows, so a row with two selected cells comes up twice.
    // Without the check it would be removed twice, and the second removal would hit the row that
    // moved into its place.
    QList<int> rows;
    for (const QModelIndex &index : m_table->selectionModel()->selectedIndexes()) {
        if (!rows.contains(index.row()))
            rows.append(index.row());
    }
    // From the bottom up, so that each removal leaves the other rows' numbers.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int row : rows)
        m_model->removeRemap(row);
    // Sent even when no row was selected.
    emit updateView();
}

void RemapDlg::on_pushButton_3_clicked()
{
    if (!m_model)
        return;
    m_model->clear();
    emit updateView();
}
