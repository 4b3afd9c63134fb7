#include "sprites/spralign.h"

#include "sprites/qsprites.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

SprAlign::SprAlign(QWidget *parent, QSprites *sprites)
    : QDialog(parent)
    , m_sprites(sprites)
    , m_x(new QSpinBox(this))
    , m_y(new QSpinBox(this))
    , m_list(new QListView(this))
{
    setObjectName(QStringLiteral("SprAlign"));
    setWindowTitle(tr("Alignment tool"));
    setMinimumSize(368, 262);
    m_x->setObjectName(QStringLiteral("x"));
    m_y->setObjectName(QStringLiteral("y"));
    for (QSpinBox *box : {m_x, m_y})
        box->setRange(-30000, 30000);
    m_list->setObjectName(QStringLiteral("list"));
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setModel(sprites);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(tr("X:"), this));
    top->addWidget(m_x, 1);
    top->addWidget(new QLabel(tr("Y:"), this));
    top->addWidget(m_y, 1);

    const auto button = [this](const QString &text, const char *name) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    QPushButton *apply = button(tr("Apply"), "pushButton");
    QPushButton *close = button(tr("Close"), "pushButton_2");
    QPushButton *all = button(tr("Select all"), "pushButton_5");
    QPushButton *none = button(tr("Clear selection"), "pushButton_4");
    QPushButton *inverse = button(tr("Inverse"), "pushButton_3");
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(apply);
    buttons->addWidget(close);
    buttons->addStretch();
    buttons->addWidget(all);
    buttons->addWidget(none);
    buttons->addWidget(inverse);

    auto *grid = new QGridLayout(this);
    grid->addLayout(top, 0, 0);
    grid->addWidget(m_list, 1, 0);
    grid->addLayout(buttons, 0, 1, 2, 1);

    setTabOrder(m_x, m_y);
    setTabOrder(m_y, m_list);
    setTabOrder(m_list, apply);
    setTabOrder(apply, close);
    setTabOrder(close, all);
    setTabOrder(all, none);
    setTabOrder(none, inverse);

    QMetaObject::connectSlotsByName(this);
    adjustSize();
}

void SprAlign::on_pushButton_clicked()
{
    if (!m_sprites)
        return;
    const QModelIndexList rows = m_list->selectionModel()->selectedRows(0);
    const QPoint delta(m_x->value(), m_y->value());
    for (const QModelIndex &row : rows) {
        if (QSprite *sprite = m_sprites->at(uint(row.row())))
            sprite->setOffset(sprite->offset() + delta);
    }
    if (!rows.isEmpty())
        emit update();
}

void SprAlign::on_pushButton_2_clicked()
{
    reject();
}

void SprAlign::on_pushButton_5_clicked()
{
    QAbstractItemModel *model = m_list->model();
    if (!model || model->rowCount() == 0)
        return;
    m_list->selectionModel()->select(QItemSelection(model->index(0, 0), model->index(model->rowCount() - 1, 0)),
                                     QItemSelectionModel::Select);
}

void SprAlign::on_pushButton_4_clicked()
{
    m_list->selectionModel()->clearSelection();
}

void SprAlign::on_pushButton_3_clicked()
{
    QAbstractItemModel *model = m_list->model();
    if (!model || model->rowCount() == 0)
        return;
    m_list->selectionModel()->select(QItemSelection(model->index(0, 0), model->index(model->rowCount() - 1, 0)),
                                     QItemSelectionModel::Toggle);
}
