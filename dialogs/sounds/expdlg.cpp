#include "sounds/expdlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

ExpDlg::ExpDlg(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Export"));
    auto *layout = new QVBoxLayout(this);
    m_all = new QRadioButton(tr("All"));
    m_all->setChecked(true);
    layout->addWidget(m_all);
    auto *row = new QHBoxLayout;
    m_groupChoice = new QRadioButton(tr("Group:"));
    m_group = new QSpinBox;
    m_group->setRange(0, 65535);
    row->addWidget(m_groupChoice);
    row->addWidget(m_group);
    layout->addLayout(row);
    // Choosing a group number means exporting that group.
    connect(m_group, &QSpinBox::valueChanged, this, [this] { m_groupChoice->setChecked(true); });
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

QExportChoice ExpDlg::values() const
{
    QExportChoice c;
    c.all = m_all->isChecked();
    c.group = m_group->value();
    return c;
}
