#include "sprites/addspr.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A frame with a dot where the axis goes.
QIcon axisIcon(int position)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QColor(90, 90, 90));
    p.drawRect(1, 1, 13, 13);
    p.setBrush(Qt::black);
    p.setPen(Qt::NoPen);
    const int x = (position % 3) * 6;
    const int y = (position / 3) * 6;
    p.drawRect(x, y, 4, 4);
    return QIcon(pixmap);
}

QSpinBox *spin(int low, int high, QWidget *parent)
{
    auto *box = new QSpinBox(parent);
    box->setRange(low, high);
    return box;
}

} // namespace

AddSpr::AddSpr(QWidget *parent, QSubItem palette, QPoint axis)
    : QDialog(parent)
{
    setWindowTitle(tr("Add sprites..."));
    setWindowModality(Qt::WindowModal);
    resize(281, 360);
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    layout->addLayout(top);

    auto *left = new QVBoxLayout;
    top->addLayout(left);
    left->addWidget(new QLabel(tr("Group:"), this));
    m_group = spin(0, 65535, this);
    m_group->setObjectName(QStringLiteral("Grp"));
    left->addWidget(m_group);
    auto *indexFrame = new QGroupBox(tr("Index:"), this);
    auto *indexLayout = new QVBoxLayout(indexFrame);
    m_index = spin(0, 65535, indexFrame);
    m_index->setObjectName(QStringLiteral("Num"));
    m_oneInc = new QRadioButton(QStringLiteral("1,2,3,5,..."), indexFrame);
    m_oneInc->setObjectName(QStringLiteral("OneInc"));
    m_oneInc->setChecked(true);
    m_tenInc = new QRadioButton(QStringLiteral("10,20,30,..."), indexFrame);
    m_tenInc->setObjectName(QStringLiteral("TenInc"));
    indexLayout->addWidget(m_index);
    indexLayout->addWidget(m_oneInc);
    indexLayout->addWidget(m_tenInc);
    left->addWidget(indexFrame);
    left->addStretch();

    auto *axisFrame = new QGroupBox(tr("Axis:"), this);
    auto *axisLayout = new QGridLayout(axisFrame);
    static const char *const names[9] = {"AxisNO", "AxisN", "AxisNL", "AxisO", "AxisC",
                                         "AxisL",  "AxisSO", "AxisS", "AxisSL"};
    for (int i = 0; i < 9; ++i) {
        auto *b = new QToolButton(axisFrame);
        b->setObjectName(QLatin1String(names[i]));
        b->setCheckable(true);
        b->setAutoRaise(true);
        b->setIcon(axisIcon(i));
        axisLayout->addWidget(b, i / 3, i % 3);
        connect(b, &QToolButton::toggled, this, &AddSpr::axisToggled);
        m_axis[i] = b;
    }
    axisLayout->addWidget(new QLabel(tr("X:"), axisFrame), 3, 0);
    m_x = spin(-32767, 32767, axisFrame);
    m_x->setObjectName(QStringLiteral("AxisX"));
    axisLayout->addWidget(m_x, 3, 1, 1, 2);
    axisLayout->addWidget(new QLabel(tr("Y:"), axisFrame), 4, 0);
    m_y = spin(-32767, 32767, axisFrame);
    m_y->setObjectName(QStringLiteral("AxisY"));
    axisLayout->addWidget(m_y, 4, 1, 1, 2);
    top->addWidget(axisFrame);

    auto *palFrame = new QGroupBox(tr("Palette:"), this);
    auto *palLayout = new QGridLayout(palFrame);
    m_reversed = new QCheckBox(tr("Reversed"), palFrame);
    m_reversed->setObjectName(QStringLiteral("Reversed"));
    palLayout->addWidget(m_reversed, 0, 0, 1, 2);
    m_pal = new QComboBox(palFrame);
    m_pal->setObjectName(QStringLiteral("pal"));
    m_pal->addItems({tr("Image's palette, if not already added"), tr("Force the specified palette (adapt the image)"),
                     tr("Exchange with the specified palette")});
    palLayout->addWidget(m_pal, 1, 0, 1, 2);
    palLayout->addWidget(new QLabel(tr("Group:"), palFrame), 2, 0);
    palLayout->addWidget(new QLabel(tr("Index:"), palFrame), 2, 1);
    m_palGroup = spin(0, 65535, palFrame);
    m_palIndex = spin(0, 65535, palFrame);
    palLayout->addWidget(m_palGroup, 3, 0);
    palLayout->addWidget(m_palIndex, 3, 1);
    m_palGroup->setEnabled(false);
    m_palIndex->setEnabled(false);
    connect(m_pal, qOverload<int>(&QComboBox::currentIndexChanged), this, &AddSpr::paletteChanged);
    layout->addWidget(palFrame);

    m_crop = new QComboBox(this);
    m_crop->setObjectName(QStringLiteral("crop"));
    m_crop->addItems({tr("Don't crop the image"), tr("Crop the image (before axis)"), tr("Crop the image (after axis)")});
    layout->addWidget(m_crop);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    adjustSize();

    m_palGroup->setValue(int(qMin<quint32>(palette.group, 65535)));
    m_palIndex->setValue(int(qMin<quint32>(palette.index, 65535)));
    if (axis.x() == 65535) {
        m_axis[7]->setChecked(true);
    } else {
        m_x->setValue(axis.x());
        m_y->setValue(axis.y());
    }
}

void AddSpr::paletteChanged(int position)
{
    m_palGroup->setEnabled(position > 0);
    m_palIndex->setEnabled(position > 0);
}

// The nine buttons act as one exclusive group that may be empty.
void AddSpr::axisToggled(bool on)
{
    if (!m_guard)
        return;
    if (!on) {
        m_x->setEnabled(true);
        m_y->setEnabled(true);
        return;
    }
    m_guard = false;
    for (QToolButton *b : m_axis) {
        if (b != sender())
            b->setChecked(false);
    }
    m_guard = true;
    m_x->setEnabled(false);
    m_y->setEnabled(false);
}

QAddSpriteOptions AddSpr::values() const
{
    QAddSpriteOptions o;
    o.axisX = m_x->value();
    o.axisY = m_y->value();
    o.group = m_group->value();
    o.index = m_index->value();
    o.paletteGroup = m_palGroup->value();
    o.paletteIndex = m_palIndex->value();
    o.paletteMode = uint(m_pal->currentIndex() + 1);
    o.oneIncrement = m_oneInc->isChecked();
    o.axisPosition = 0;
    for (int i = 0; i < 9; ++i) {
        if (m_axis[i]->isChecked()) {
            o.axisPosition = quint8(i + 1);
            break;
        }
    }
    o.cropMode = quint8(qMax(0, m_crop->currentIndex()));
    o.reversed = m_reversed->isChecked();
    return o;
}
