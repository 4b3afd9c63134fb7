/*
 * Builds the form for choosing a palette rule and turns its state into a QPaletteChoice. The
 * constructor fills the fields from the given palette, a change of rule enables or disables the
 * two number boxes, and a button click ends the dialog. Nothing is stored besides the widgets:
 * values() reads them when called, so it also works after the dialog has closed, as long as the
 * object exists.
 */
#include "palettes/paldlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

PalDlg::PalDlg(QWidget *parent, QSubItem palette)
    : QDialog(parent)
    , m_reversed(new QCheckBox(tr("Reversed"), this))
    , m_rule(new QComboBox(this))
    , m_group(new QSpinBox(this))
    , m_index(new QSpinBox(this))
    , m_buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Ignore, this))
{
    setObjectName(QStringLiteral("PalDlg"));
    setWindowTitle(tr("Palette"));
    setWindowModality(Qt::WindowModal);
    setModal(true);
    m_reversed->setObjectName(QStringLiteral("reversed"));
    m_rule->setObjectName(QStringLiteral("pal"));
    m_rule->addItems({tr("Image's palette, if not already added"), tr("Force the specified palette (adapt the image)"),
                      tr("Exchange with the specified palette")});
    // The range comes before setValue() because a new spin box stops at 99. The boxes start
    // disabled to match the first rule.
    for (QSpinBox *box : {m_group, m_index}) {
        box->setRange(0, 65535);
        box->setEnabled(false);
    }
    m_group->setObjectName(QStringLiteral("pGrp"));
    m_index->setObjectName(QStringLiteral("pIdx"));
    m_group->setValue(int(palette.group));
    m_index->setValue(int(palette.index));
    m_buttons->setObjectName(QStringLiteral("buttonBox"));

    auto *layout = new QGridLayout(this);
    layout->addWidget(m_reversed, 0, 0, 1, 2);
    layout->addWidget(m_rule, 1, 0, 1, 2);
    layout->addWidget(new QLabel(tr("Group:"), this), 2, 0);
    layout->addWidget(new QLabel(tr("Index:"), this), 2, 1);
    layout->addWidget(m_group, 3, 0);
    layout->addWidget(m_index, 3, 1);
    layout->addWidget(m_buttons, 4, 0, 1, 2);
    // Connected after addItems(), which already moves the index from -1 to 0, so the slot runs
    // only for later changes.
    connect(m_rule, &QComboBox::currentIndexChanged, this, &PalDlg::on_pal_currentIndexChanged);
    connect(m_buttons, &QDialogButtonBox::clicked, this, &PalDlg::clicked);
    adjustSize();
}

PalDlg::~PalDlg() = default;

QPaletteChoice PalDlg::values() const
{
    QPaletteChoice choice;
    choice.group = m_group->value();
    choice.index = m_index->value();
    // The list position is one less than the mode: the second entry, position 1, gives mode 2.
    // Reordering the entries would change their meaning.
    choice.paletteMode = quint32(m_rule->currentIndex() + 1);
    choice.reversed = m_reversed->isChecked();
    return choice;
}

void PalDlg::on_pal_currentIndexChanged(int position)
{
    m_group->setEnabled(position >= 1);
    m_index->setEnabled(position >= 1);
}

// The box has just two buttons, so whatever is not Ignore is OK.
void PalDlg::clicked(QAbstractButton *button)
{
    if (button == m_buttons->button(QDialogButtonBox::Ignore))
        reject();
    else
        accept();
}
