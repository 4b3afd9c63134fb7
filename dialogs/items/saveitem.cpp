/*
 * Asks which items a command should act on and hands the answer back as a plain QItemRange. The
 * caller runs the dialog, reads values() and tests its items with covers(), finding the current
 * item by itself.
 */
#include "items/saveitem.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

SaveItem::SaveItem(QWidget *parent, int group)
    : QDialog(parent)
    , m_current(new QRadioButton(tr("Current"), this))
    , m_all(new QRadioButton(tr("All"), this))
    , m_group(new QRadioButton(tr("Group"), this))
    , m_groupBox(new QSpinBox(this))
    , m_interval(new QCheckBox(tr("Interval"), this))
    , m_start(new QSpinBox(this))
    , m_end(new QSpinBox(this))
    , m_buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this))
{
    setObjectName(QStringLiteral("SaveItem"));
    setWindowTitle(tr("Range"));
    setMinimumSize(202, 224);
    // The three radio buttons share one parent, which makes them exclusive, so from here on
    // exactly one is checked.
    m_current->setChecked(true);
    for (QSpinBox *box : {m_groupBox, m_start, m_end})
        box->setRange(0, 65535);
    // Set after the range, because a spin box starts with a maximum of 99 and would cut a larger
    // group down to it.
    m_groupBox->setValue(group);
    auto *frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    auto *grid = new QGridLayout(frame);
    grid->addWidget(m_groupBox, 0, 0, 1, 2);
    grid->addWidget(m_interval, 1, 0, 1, 2);
    grid->addWidget(new QLabel(tr("Start:"), frame), 2, 0);
    grid->addWidget(new QLabel(tr("End:"), frame), 2, 1);
    grid->addWidget(m_start, 3, 0);
    grid->addWidget(m_end, 3, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_current);
    layout->addWidget(m_all);
    layout->addWidget(m_group);
    layout->addWidget(frame);
    layout->addWidget(m_buttons);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    adjustSize();
}

SaveItem::~SaveItem() = default;

QItemRange SaveItem::values() const
{
    QItemRange range;
    // Group needs no test of its own: it is what remains when neither of the others is checked.
    range.mode = m_current->isChecked() ? CurrentItem : (m_all->isChecked() ? AllItems : GroupItems);
    // The remaining fields are copied in every mode; covers() ignores those that do not apply.
    // With group 9000 and interval 0 to 1, it accepts 9000,1 but not 9000,2.
    range.interval = m_interval->isChecked();
    range.group = m_groupBox->value();
    range.start = m_start->value();
    range.end = m_end->value();
    return range;
}
