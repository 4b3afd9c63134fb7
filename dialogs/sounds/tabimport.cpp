#include "sounds/tabimport.h"

#include "enginetext/qdefinitions.h"
#include "qproject.h"
#include "shell/qinterface.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <climits>

namespace {

QSpinBox *spin(const char *name, int max)
{
    auto *box = new QSpinBox;
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(0, max);
    return box;
}

QHBoxLayout *range(QSpinBox *from, QSpinBox *to)
{
    auto *row = new QHBoxLayout;
    row->addWidget(from);
    auto *label = new QLabel(TabImport::tr("to"));
    label->setAlignment(Qt::AlignCenter);
    row->addWidget(label);
    row->addWidget(to);
    return row;
}

} // namespace

TabImport::TabImport(QWidget *parent, QProject *current, const QString &groupLabel)
    : QDialog(parent)
{
    setWindowTitle(tr("Import from another project"));
    setMinimumSize(368, 211);

    auto *source = new QGroupBox(tr("Source:"));
    auto *left = new QVBoxLayout(source);
    left->addWidget(new QLabel(tr("Project:")));
    m_projects = new QComboBox;
    m_projects->setObjectName(QStringLiteral("projList"));
    left->addWidget(m_projects);
    m_all = new QRadioButton(tr("All"));
    m_all->setObjectName(QStringLiteral("all"));
    m_all->setChecked(true);
    m_group = new QRadioButton(tr("Group"));
    m_group->setObjectName(QStringLiteral("grp"));
    if (!groupLabel.isEmpty())
        m_group->setText(groupLabel);
    left->addWidget(m_all);
    left->addWidget(m_group);
    m_grpFrom = spin("grpFrom", INT_MAX);
    m_grpTo = spin("grpTo", INT_MAX);
    left->addLayout(range(m_grpFrom, m_grpTo));
    m_onlyIdx = new QCheckBox(tr("Only the indexes"));
    m_onlyIdx->setObjectName(QStringLiteral("onlyIdx"));
    left->addWidget(m_onlyIdx);
    m_idxFrom = spin("idxFrom", 65535);
    m_idxTo = spin("idxTo", 65535);
    left->addLayout(range(m_idxFrom, m_idxTo));

    auto *destination = new QGroupBox(tr("Destination:"));
    auto *right = new QVBoxLayout(destination);
    m_keep = new QRadioButton(tr("Keep numbering"));
    m_keep->setObjectName(QStringLiteral("keepNum"));
    m_keep->setChecked(true);
    m_renumber = new QRadioButton(tr("Renumber"));
    m_renumber->setObjectName(QStringLiteral("reNum"));
    right->addWidget(m_keep);
    right->addWidget(m_renumber);
    m_add = new QCheckBox(tr("Add"));
    m_add->setObjectName(QStringLiteral("add"));
    right->addWidget(m_add);
    m_addVal = spin("addVal", INT_MAX);
    right->addWidget(m_addVal);
    right->addStretch();
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    right->addWidget(buttons);

    auto *layout = new QHBoxLayout(this);
    layout->addWidget(source);
    layout->addWidget(destination);

    if (QInterface *c = QInterface::instance()) {
        for (int i = 0; i < c->projectCount(); ++i) {
            QProject *p = c->project(i);
            if (!p || p == current)
                continue;
            const QString name = p->definitions ? p->definitions->name() : QString();
            m_projects->addItem(name, QVariant::fromValue(quint64(quintptr(p))));
        }
    }
    connect(m_grpFrom, &QSpinBox::valueChanged, this, &TabImport::grpFChanged);
    connect(m_grpTo, &QSpinBox::valueChanged, this, &TabImport::grpTChanged);
    connect(m_addVal, &QSpinBox::valueChanged, this, &TabImport::numChanged);
    adjustSize();
}

TabImport::~TabImport() = default;

void TabImport::grpFChanged(int value)
{
    m_group->setChecked(true);
    if (m_grpTo->value() < value)
        m_grpTo->setValue(value);
}

void TabImport::grpTChanged(int)
{
    m_group->setChecked(true);
}

void TabImport::numChanged(int)
{
    m_add->setChecked(true);
}

QImportSelection TabImport::values() const
{
    QImportSelection s;
    s.source = m_projects->currentIndex() >= 0 ? m_projects->currentData().toULongLong() : 0;
    s.byGroup = m_group->isChecked();
    s.onlyIndexes = m_onlyIdx->isChecked();
    s.renumber = m_renumber->isChecked();
    s.add = m_add->isChecked();
    s.groupFrom = qMin(m_grpFrom->value(), m_grpTo->value());
    s.groupTo = qMax(m_grpFrom->value(), m_grpTo->value());
    s.indexFrom = qMin(m_idxFrom->value(), m_idxTo->value());
    s.indexTo = qMax(m_idxFrom->value(), m_idxTo->value());
    s.addValue = m_addVal->value();
    return s;
}
