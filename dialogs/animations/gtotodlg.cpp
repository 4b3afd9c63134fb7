#include "animations/gtotodlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QSpinBox>

GtoToDlg::GtoToDlg(QWidget *parent, int value, int minimum)
    : QDialog(parent)
    , m_spin(new QSpinBox(this))
{
    setWindowTitle(tr("Number"));
    m_spin->setObjectName(QStringLiteral("spinBox"));
    m_spin->setRange(qBound(0, minimum, 99999999), 99999999);
    m_spin->setValue(value);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_spin);
    layout->addWidget(buttons);
    adjustSize();
}

int GtoToDlg::value() const
{
    return m_spin->value();
}

bool GtoToDlg::askLine(QWidget *parent, int preset, int *line)
{
    GtoToDlg dialog(parent, preset, 1);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    if (line)
        *line = dialog.value();
    return true;
}
