#include "animations/animimport.h"

#include "enginetext/qdefinitions.h"
#include "qproject.h"
#include "shell/qinterface.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

QSpinBox *spin(QWidget *parent, const char *name)
{
    auto *s = new QSpinBox(parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(0, 65535);
    return s;
}

QHBoxLayout *range(QWidget *parent, QSpinBox *from, QSpinBox *to)
{
    auto *row = new QHBoxLayout;
    row->addWidget(from);
    auto *label = new QLabel(QObject::tr("to"), parent);
    label->setAlignment(Qt::AlignCenter);
    row->addWidget(label);
    row->addWidget(to);
    return row;
}

} // namespace

animimport::animimport(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Import from another project"));
    auto *source = new QGroupBox(tr("Source:"), this);
    m_projects = new QListWidget(source);
    m_projects->setObjectName(QStringLiteral("projList"));
    m_all = new QRadioButton(tr("All"), source);
    m_group = new QRadioButton(tr("Group"), source);
    m_all->setChecked(true);
    m_grpFrom = spin(source, "grpFrom");
    m_grpTo = spin(source, "grpTo");
    m_onlyIdx = new QCheckBox(tr("Only the indexes"), source);
    m_onlyIdx->setObjectName(QStringLiteral("onlyIdx"));
    m_idxFrom = spin(source, "idxFrom");
    m_idxTo = spin(source, "idxTo");
    auto *left = new QVBoxLayout(source);
    left->addWidget(new QLabel(tr("Project:"), source));
    left->addWidget(m_projects, 1);
    left->addWidget(m_all);
    left->addWidget(m_group);
    left->addLayout(range(source, m_grpFrom, m_grpTo));
    left->addWidget(m_onlyIdx);
    left->addLayout(range(source, m_idxFrom, m_idxTo));

    auto *destination = new QGroupBox(tr("Destination:"), this);
    m_keep = new QRadioButton(tr("Keep numbering"), destination);
    m_renumber = new QRadioButton(tr("Renumber"), destination);
    m_keep->setChecked(true);
    m_add = new QCheckBox(tr("Add"), destination);
    m_addVal = spin(destination, "addVal");
    auto *dest = new QVBoxLayout(destination);
    dest->addWidget(m_keep);
    dest->addWidget(m_renumber);
    auto *addRow = new QHBoxLayout;
    addRow->addWidget(m_add);
    addRow->addWidget(m_addVal);
    dest->addLayout(addRow);
    m_sprites = new QCheckBox(tr("Import sprites"), this);
    m_sprites->setObjectName(QStringLiteral("sprs"));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *right = new QVBoxLayout;
    right->addWidget(destination);
    right->addWidget(m_sprites);
    right->addStretch(1);
    right->addWidget(buttons);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(source, 1);
    layout->addLayout(right);

    connect(m_grpFrom, &QSpinBox::valueChanged, this, &animimport::grpFChanged);
    connect(m_grpTo, &QSpinBox::valueChanged, this, &animimport::grpTChanged);
    connect(m_addVal, &QSpinBox::valueChanged, this, &animimport::numChanged);

    if (QInterface *c = QInterface::instance()) {
        const QProject *current = c->project();
        for (int i = 0; i < c->projectCount(); ++i) {
            QProject *p = c->project(i);
            if (!p || p == current)
                continue;
            auto *item = new QListWidgetItem(p->definitions ? p->definitions->name() : QString(), m_projects);
            item->setData(Qt::UserRole, QVariant::fromValue(quint64(quintptr(p))));
        }
    }
    if (m_projects->count() > 0)
        m_projects->setCurrentRow(0);
    adjustSize();
}

void animimport::grpFChanged(int v)
{
    m_group->setChecked(true);
    if (m_grpTo->value() < v)
        m_grpTo->setValue(v);
}

void animimport::grpTChanged(int)
{
    m_group->setChecked(true);
}

void animimport::numChanged(int)
{
    m_add->setChecked(true);
}

animimport::Values animimport::values() const
{
    Values v;
    if (const QListWidgetItem *item = m_projects->currentItem())
        v.source = reinterpret_cast<QProject *>(quintptr(item->data(Qt::UserRole).toULongLong()));
    v.byGroup = m_group->isChecked();
    v.onlyIndexes = m_onlyIdx->isChecked();
    v.renumber = m_renumber->isChecked();
    v.add = m_add->isChecked();
    v.groupFrom = qMin(m_grpFrom->value(), m_grpTo->value());
    v.groupTo = qMax(m_grpFrom->value(), m_grpTo->value());
    v.indexFrom = qMin(m_idxFrom->value(), m_idxTo->value());
    v.indexTo = qMax(m_idxFrom->value(), m_idxTo->value());
    v.addValue = m_addVal->value();
    v.importSprites = m_sprites->isChecked();
    return v;
}
