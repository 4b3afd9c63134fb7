#include "sprites/grpidxdlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>

GrpIdxDlg::GrpIdxDlg(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Item"));
    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(tr("Group:"), this), 0, 0);
    grid->addWidget(new QLabel(tr("Index:"), this), 0, 1);
    m_group = new QSpinBox(this);
    m_group->setObjectName(QStringLiteral("wid"));
    m_group->setRange(0, 65535);
    m_index = new QSpinBox(this);
    m_index->setObjectName(QStringLiteral("hei"));
    m_index->setRange(0, 65535);
    grid->addWidget(m_group, 1, 0);
    grid->addWidget(m_index, 1, 1);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    grid->addWidget(buttons, 2, 0, 1, 2);
    adjustSize();
}

QSubItem GrpIdxDlg::values() const
{
    return QSubItem(quint32(m_group->value()), quint32(m_index->value()));
}
