#include "states/vardlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

VarDlg::VarDlg(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Options"));
    auto *group = new QGroupBox(tr("Format:"), this);
    m_number = new QRadioButton(tr("StateDef number"), group);
    m_name = new QRadioButton(tr("StateDef name"), group);
    m_both = new QRadioButton(tr("StateDef number and name"), group);
    m_number->setChecked(true);
    auto *formats = new QVBoxLayout(group);
    formats->addWidget(m_number);
    formats->addWidget(m_name);
    formats->addWidget(m_both);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    m_onlyUsed = new QCheckBox(tr("Only used variables"), this);
    m_onlyUsed->setChecked(true);
    m_onePerLine = new QCheckBox(tr("One per line"), this);
    m_float = new QCheckBox(tr("Float"), this);
    m_float->setChecked(true);
    m_integer = new QCheckBox(tr("Integer"), this);
    m_integer->setChecked(true);

    auto *top = new QHBoxLayout;
    top->addWidget(group);
    top->addWidget(buttons);
    auto *checks = new QGridLayout;
    checks->addWidget(m_onlyUsed, 0, 0);
    checks->addWidget(m_onePerLine, 0, 1);
    checks->addWidget(m_float, 1, 0);
    checks->addWidget(m_integer, 1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(checks);

    setTabOrder(m_number, m_name);
    setTabOrder(m_name, m_both);
    setTabOrder(m_both, m_onlyUsed);
    setTabOrder(m_onlyUsed, m_onePerLine);
    setTabOrder(m_onePerLine, m_float);
    setTabOrder(m_float, m_integer);
    setTabOrder(m_integer, buttons);
    adjustSize();
}

VarDlg::Values VarDlg::values() const
{
    Values v;
    v.format = m_number->isChecked() ? 0 : m_name->isChecked() ? 1 : 2;
    v.onlyUsed = m_onlyUsed->isChecked();
    v.sameLine = !m_onePerLine->isChecked();
    v.integers = m_integer->isChecked();
    v.floats = m_float->isChecked();
    return v;
}
