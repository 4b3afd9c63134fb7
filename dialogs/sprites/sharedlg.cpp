#include "sprites/sharedlg.h"

#include "sprites/qordermodel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

ShareDlg::ShareDlg(QWidget *parent, QSprites *sprites, QList<uint> positions)
    : QDialog(parent)
    , m_positions(positions)
{
    setWindowTitle(tr("Implicit sharing"));
    resize(274, 284);
    auto *layout = new QVBoxLayout(this);
    auto *text = new QLabel(tr("The following items share the same data of the current. Define what you want to "
                               "continue to share the data."),
                            this);
    text->setWordWrap(true);
    layout->addWidget(text);
    m_table = new QTableView(this);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->verticalHeader()->hide();
    m_table->setModel(new QOrderModel(m_table, sprites, std::move(positions)));
    m_table->setColumnWidth(0, 50);
    layout->addWidget(m_table);
    auto *row = new QHBoxLayout;
    m_share = new QPushButton(tr("Share with selected"), this);
    auto *none = new QPushButton(tr("No sharing"), this);
    row->addWidget(m_share);
    row->addWidget(none);
    layout->addLayout(row);
    connect(m_share, &QPushButton::clicked, this, &QDialog::accept);
    connect(none, &QPushButton::clicked, this, &QDialog::reject);
}

QList<uint> ShareDlg::selectedItems() const
{
    QList<uint> result;
    const QModelIndexList rows = m_table->selectionModel()->selectedRows();
    for (const QModelIndex &index : rows) {
        if (index.row() >= 0 && index.row() < m_positions.size())
            result.append(m_positions.at(index.row()));
    }
    return result;
}
