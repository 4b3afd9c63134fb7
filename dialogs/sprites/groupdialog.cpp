#include "sprites/groupdialog.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The group column's texts keep the translations they were made with.
QString blockText(const char *text)
{
    return QCoreApplication::translate("GroupFormBlock", text);
}

QSpinBox *box(QWidget *parent, const char *name)
{
    auto *b = new QSpinBox(parent);
    b->setRange(0, 65535);
    b->setObjectName(QLatin1String(name));
    return b;
}

} // namespace

GroupDialog::GroupDialog(QWidget *parent, int group, const QString &title, const QSize &minimum)
    : QDialog(parent)
{
    setWindowTitle(title);
    setWindowModality(Qt::WindowModal);
    setMinimumSize(minimum);
    m_columns = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    m_columns->addLayout(left);
    left->addWidget(new QLabel(blockText("Group:"), this));
    m_group = box(this, "Grp");
    m_group->setValue(group);
    left->addWidget(m_group);
    m_entire = new QRadioButton(blockText("Entire group"), this);
    m_entire->setObjectName(QStringLiteral("AllGroup"));
    m_entire->setChecked(true);
    m_interval = new QRadioButton(blockText("Interval"), this);
    m_interval->setObjectName(QStringLiteral("Intervall"));
    left->addWidget(m_entire);
    left->addWidget(m_interval);
    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(blockText("Start:"), this), 0, 0);
    grid->addWidget(new QLabel(blockText("End:"), this), 0, 1);
    m_start = box(this, "Start");
    m_end = box(this, "End");
    grid->addWidget(m_start, 1, 0);
    grid->addWidget(m_end, 1, 1);
    left->addLayout(grid);
}

void GroupDialog::addButtons(QBoxLayout *layout)
{
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

QGroupRange GroupDialog::range() const
{
    return {m_group->value(), m_start->value(), m_end->value(), m_entire->isChecked()};
}
