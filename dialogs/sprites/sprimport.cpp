#include "sprites/sprimport.h"

#include "enginetext/qdefinitions.h"
#include "qproject.h"
#include "shell/qinterface.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

QSpinBox *spin(const char *name)
{
    auto *box = new QSpinBox;
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(0, 65535);
    return box;
}

QHBoxLayout *range(QSpinBox *from, QSpinBox *to)
{
    auto *row = new QHBoxLayout;
    row->addWidget(from);
    auto *label = new QLabel(sprimport::tr("to"));
    label->setAlignment(Qt::AlignCenter);
    row->addWidget(label);
    row->addWidget(to);
    return row;
}

} // namespace

sprimport::sprimport(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("sprimport"));
    setWindowTitle(tr("Import from another project"));
    setMinimumSize(462, 251);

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
    left->addWidget(m_all);
    left->addWidget(m_group);
    m_grpFrom = spin("grpFrom");
    m_grpTo = spin("grpTo");
    left->addLayout(range(m_grpFrom, m_grpTo));
    m_onlyIdx = new QCheckBox(tr("Only the indexes"));
    m_onlyIdx->setObjectName(QStringLiteral("onlyIdx"));
    left->addWidget(m_onlyIdx);
    m_idxFrom = spin("idxFrom");
    m_idxTo = spin("idxTo");
    left->addLayout(range(m_idxFrom, m_idxTo));
    left->addStretch();

    auto *destination = new QGroupBox(tr("Destination:"));
    auto *dest = new QVBoxLayout(destination);
    m_keep = new QRadioButton(tr("Keep numbering"));
    m_keep->setObjectName(QStringLiteral("keepNum"));
    m_keep->setChecked(true);
    m_renumber = new QRadioButton(tr("Renumber"));
    m_renumber->setObjectName(QStringLiteral("reNum"));
    dest->addWidget(m_keep);
    dest->addWidget(m_renumber);
    auto *addRow = new QHBoxLayout;
    m_add = new QCheckBox(tr("Add"));
    m_add->setObjectName(QStringLiteral("add"));
    m_addVal = spin("addVal");
    addRow->addWidget(m_add);
    addRow->addWidget(m_addVal, 1);
    dest->addLayout(addRow);

    auto *palette = new QGroupBox(tr("Palette:"));
    auto *pal = new QGridLayout(palette);
    m_palMode = new QComboBox;
    m_palMode->setObjectName(QStringLiteral("palMode"));
    m_palMode->addItems({tr("Image's palette, if not already added"),
                         tr("Force the specified palette (adapt the image)"),
                         tr("Exchange with the specified palette")});
    pal->addWidget(m_palMode, 0, 0, 1, 2);
    pal->addWidget(new QLabel(tr("Group:")), 1, 0);
    pal->addWidget(new QLabel(tr("Index:")), 1, 1);
    m_palGroup = spin("palGrp");
    m_palIndex = spin("palIdx");
    pal->addWidget(m_palGroup, 2, 0);
    pal->addWidget(m_palIndex, 2, 1);

    auto *right = new QVBoxLayout;
    right->addWidget(destination);
    right->addWidget(palette);
    right->addStretch();

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->setObjectName(QStringLiteral("buttonBox"));

    auto *columns = new QHBoxLayout;
    columns->addWidget(source);
    columns->addLayout(right);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addWidget(buttons);

    setTabOrder(m_projects, m_all);
    setTabOrder(m_all, m_group);
    setTabOrder(m_group, m_grpFrom);
    setTabOrder(m_grpFrom, m_grpTo);
    setTabOrder(m_grpTo, m_onlyIdx);
    setTabOrder(m_onlyIdx, m_idxFrom);
    setTabOrder(m_idxFrom, m_idxTo);
    setTabOrder(m_idxTo, m_keep);
    setTabOrder(m_keep, m_renumber);
    setTabOrder(m_renumber, m_add);
    setTabOrder(m_add, m_addVal);
    setTabOrder(m_addVal, m_palMode);
    setTabOrder(m_palMode, m_palGroup);
    setTabOrder(m_palGroup, m_palIndex);
    setTabOrder(m_palIndex, buttons);

    if (QInterface *c = QInterface::instance()) {
        QProject *current = c->project();
        for (int i = 0; i < c->projectCount(); ++i) {
            QProject *p = c->project(i);
            if (!p || p == current)
                continue;
            const QString name = p->definitions ? p->definitions->name() : QString();
            m_projects->addItem(name, QVariant::fromValue(quint64(quintptr(p))));
        }
    }
    connect(m_grpFrom, &QSpinBox::valueChanged, this, &sprimport::grpFChanged);
    connect(m_grpTo, &QSpinBox::valueChanged, this, &sprimport::grpTChanged);
    connect(m_addVal, &QSpinBox::valueChanged, this, &sprimport::numChanged);
    QMetaObject::connectSlotsByName(this);
    adjustSize();
}

sprimport::~sprimport() = default;

void sprimport::grpFChanged(int value)
{
    m_group->setChecked(true);
    if (m_grpTo->value() < value)
        m_grpTo->setValue(value);
}

void sprimport::grpTChanged(int)
{
    m_group->setChecked(true);
}

void sprimport::numChanged(int)
{
    m_add->setChecked(true);
}

void sprimport::on_buttonBox_accepted()
{
    accept();
}

void sprimport::on_buttonBox_rejected()
{
    reject();
}

QSpriteImportSelection sprimport::values() const
{
    QSpriteImportSelection s;
    if (m_projects->currentIndex() >= 0)
        s.source = reinterpret_cast<QProject *>(quintptr(m_projects->currentData().toULongLong()));
    s.byGroup = m_group->isChecked();
    s.onlyIndexes = m_onlyIdx->isChecked();
    s.renumber = m_renumber->isChecked();
    s.add = m_add->isChecked();
    s.groupFrom = qMin(m_grpFrom->value(), m_grpTo->value());
    s.groupTo = qMax(m_grpFrom->value(), m_grpTo->value());
    s.indexFrom = qMin(m_idxFrom->value(), m_idxTo->value());
    s.indexTo = qMax(m_idxFrom->value(), m_idxTo->value());
    s.addValue = m_addVal->value();
    s.paletteMode = uint(m_palMode->currentIndex() + 1);
    s.palette = QSubItem(quint32(m_palGroup->value()), quint32(m_palIndex->value()));
    return s;
}
