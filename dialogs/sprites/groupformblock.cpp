#include "sprites/groupformblock.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

QString tr(const char *text)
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

void GroupFormBlock::build(QWidget *dialog, QVBoxLayout *layout, int preset)
{
    layout->addWidget(new QLabel(tr("Group:"), dialog));
    group = box(dialog, "Grp");
    group->setValue(preset);
    layout->addWidget(group);
    entire = new QRadioButton(tr("Entire group"), dialog);
    entire->setObjectName(QStringLiteral("AllGroup"));
    entire->setChecked(true);
    interval = new QRadioButton(tr("Interval"), dialog);
    interval->setObjectName(QStringLiteral("Intervall"));
    layout->addWidget(entire);
    layout->addWidget(interval);
    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("Start:"), dialog), 0, 0);
    grid->addWidget(new QLabel(tr("End:"), dialog), 0, 1);
    start = box(dialog, "Start");
    end = box(dialog, "End");
    grid->addWidget(start, 1, 0);
    grid->addWidget(end, 1, 1);
    layout->addLayout(grid);
}
