#include "animations/addanim.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

AddAnim::AddAnim(QWidget *parent)
    : QDialog(parent)
    , m_name(new QLineEdit(this))
    , m_number(new QSpinBox(this))
    , m_time(new QSpinBox(this))
{
    setWindowTitle(tr("Add animation"));
    setWindowModality(Qt::WindowModal);
    m_name->setObjectName(QStringLiteral("name"));
    m_number->setObjectName(QStringLiteral("number"));
    m_time->setObjectName(QStringLiteral("time"));
    for (QSpinBox *s : {m_number, m_time}) {
        s->setRange(-300000, 300000);
        s->setValue(0);
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(tr("Name:"), this), 0, 0, 1, 2);
    grid->addWidget(m_name, 1, 0, 1, 2);
    grid->addWidget(new QLabel(tr("Number:"), this), 2, 0);
    grid->addWidget(new QLabel(tr("Time:"), this), 2, 1);
    grid->addWidget(m_number, 3, 0);
    grid->addWidget(m_time, 3, 1);
    grid->addWidget(buttons, 4, 0, 1, 2);
    setTabOrder(m_name, m_number);
    setTabOrder(m_number, m_time);
    adjustSize();
}

AddAnim::Values AddAnim::values() const
{
    return {m_name->text(), m_number->value(), m_time->value()};
}
