#include "common/qimportdialog.h"

#include "enginetext/qdefinitions.h"
#include "framework/qeditorhost.h"
#include "qproject.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

QSpinBox *spin(const char *name, int max)
{
    auto *box = new QSpinBox;
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(0, max);
    return box;
}

QHBoxLayout *range(QSpinBox *from, QSpinBox *to, const QString &between)
{
    auto *row = new QHBoxLayout;
    row->addWidget(from);
    auto *label = new QLabel(between);
    label->setAlignment(Qt::AlignCenter);
    row->addWidget(label);
    row->addWidget(to);
    return row;
}

} // namespace

QImportDialog::QImportDialog(QWidget *parent, const char *context, int groupMax, bool listView)
    : QDialog(parent), m_context(context)
{
    const auto tr = [context](const char *text) { return QCoreApplication::translate(context, text); };
    if (listView) {
        m_projectItems = new QListWidget;
        m_projectItems->setObjectName(QStringLiteral("projList"));
    } else {
        m_projects = new QComboBox;
        m_projects->setObjectName(QStringLiteral("projList"));
    }
    m_all = new QRadioButton(tr("All"));
    m_all->setObjectName(QStringLiteral("all"));
    m_all->setChecked(true);
    m_group = new QRadioButton(tr("Group"));
    m_group->setObjectName(QStringLiteral("grp"));
    m_grpFrom = spin("grpFrom", groupMax);
    m_grpTo = spin("grpTo", groupMax);
    m_onlyIdx = new QCheckBox(tr("Only the indexes"));
    m_onlyIdx->setObjectName(QStringLiteral("onlyIdx"));
    m_idxFrom = spin("idxFrom", 65535);
    m_idxTo = spin("idxTo", 65535);
    m_keep = new QRadioButton(tr("Keep numbering"));
    m_keep->setObjectName(QStringLiteral("keepNum"));
    m_keep->setChecked(true);
    m_renumber = new QRadioButton(tr("Renumber"));
    m_renumber->setObjectName(QStringLiteral("reNum"));
    m_add = new QCheckBox(tr("Add"));
    m_add->setObjectName(QStringLiteral("add"));
    m_addVal = spin("addVal", groupMax);
    connect(m_grpFrom, &QSpinBox::valueChanged, this, &QImportDialog::grpFChanged);
    connect(m_grpTo, &QSpinBox::valueChanged, this, &QImportDialog::grpTChanged);
    connect(m_addVal, &QSpinBox::valueChanged, this, &QImportDialog::numChanged);
    // The added value counts only when renumbering: under "Keep numbering"
    // it is greyed, so that it never looks taken when it is not.
    const auto numbering = [this](bool renumber) {
        m_add->setEnabled(renumber);
        m_addVal->setEnabled(renumber);
    };
    connect(m_renumber, &QRadioButton::toggled, this, numbering);
    numbering(false);
}

QImportDialog::~QImportDialog() = default;

QGroupBox *QImportDialog::sourceBox(bool stretch)
{
    const QString between = QCoreApplication::translate(m_context, "to");
    auto *source = new QGroupBox(QCoreApplication::translate(m_context, "Source:"));
    auto *left = new QVBoxLayout(source);
    left->addWidget(new QLabel(QCoreApplication::translate(m_context, "Project:")));
    if (m_projectItems)
        left->addWidget(m_projectItems, 1);
    else
        left->addWidget(m_projects);
    left->addWidget(m_all);
    left->addWidget(m_group);
    left->addLayout(range(m_grpFrom, m_grpTo, between));
    left->addWidget(m_onlyIdx);
    left->addLayout(range(m_idxFrom, m_idxTo, between));
    if (stretch)
        left->addStretch();
    return source;
}

void QImportDialog::listProjects(const QEditorHost *c, const QProject *current)
{
    if (!c)
        return;
    for (int i = 0; i < c->projectCount(); ++i) {
        QProject *p = c->project(i);
        if (!p || p == current)
            continue;
        const QString name = p->definitions ? p->definitions->name() : QString();
        const QVariant handle = QVariant::fromValue(quint64(quintptr(p)));
        if (m_projectItems)
            (new QListWidgetItem(name, m_projectItems))->setData(Qt::UserRole, handle);
        else
            m_projects->addItem(name, handle);
    }
    // A drop-down list chooses its first entry itself.
    if (m_projectItems && m_projectItems->count() > 0)
        m_projectItems->setCurrentRow(0);
}

void QImportDialog::grpFChanged(int value)
{
    m_group->setChecked(true);
    if (m_grpTo->value() < value)
        m_grpTo->setValue(value);
}

void QImportDialog::grpTChanged(int)
{
    m_group->setChecked(true);
}

void QImportDialog::numChanged(int)
{
    m_add->setChecked(true);
}

quint64 QImportDialog::sourceProject() const
{
    if (m_projectItems) {
        const QListWidgetItem *item = m_projectItems->currentItem();
        return item ? item->data(Qt::UserRole).toULongLong() : 0;
    }
    return m_projects->currentIndex() >= 0 ? m_projects->currentData().toULongLong() : 0;
}

bool QImportDialog::checked(const QRadioButton *button) const
{
    return button->isChecked();
}

bool QImportDialog::checked(const QCheckBox *box) const
{
    return box->isChecked();
}

int QImportDialog::value(const QSpinBox *box) const
{
    return box->value();
}
