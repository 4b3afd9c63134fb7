#include "sprites/orderdlg.h"

#include "sprites/qordermodel.h"
#include "sprites/qsprites.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

OrderDlg::OrderDlg(QWidget *parent, QSprites *sprites, QList<uint> positions)
    : QDialog(parent)
    , m_sprites(sprites)
{
    setWindowTitle(tr("Wrong sprite order"));
    setMinimumSize(275, 300);
    auto *layout = new QVBoxLayout(this);
    auto *text = new QLabel(
        tr("Some sprites must be moved to another location to receive the character palette.\nAffected sprites:"), this);
    text->setWordWrap(true);
    layout->addWidget(text);
    m_table = new QTableView(this);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->verticalHeader()->hide();
    m_table->setModel(new QOrderModel(m_table, sprites, std::move(positions)));
    m_table->setColumnWidth(0, 50);
    layout->addWidget(m_table);
    auto *row = new QHBoxLayout;
    m_organize = new QPushButton(tr("Auto organize"), this);
    m_ignore = new QPushButton(tr("Ignore"), this);
    row->addWidget(m_organize);
    row->addWidget(m_ignore);
    layout->addLayout(row);
    connect(m_organize, &QPushButton::clicked, this, &OrderDlg::organize);
    connect(m_ignore, &QPushButton::clicked, this, &QDialog::accept);
    adjustSize();
}

void OrderDlg::organize()
{
    if (m_sprites)
        m_sprites->autoOrganize();
    accept();
}
