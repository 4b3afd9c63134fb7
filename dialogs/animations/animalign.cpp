#include "animations/animalign.h"

#include "enginetext/qanimation.h"
#include "enginetext/qanimationframe.h"
#include "enginetext/qanimations.h"
#include "enginetext/qcollisionbox.h"
#include "enginetext/qcollisionboxes.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

AnimAlign::AnimAlign(QWidget *parent, QAnimations *animations)
    : QDialog(parent)
    , m_animations(animations)
    , m_mode(new QComboBox(this))
    , m_x(new QSpinBox(this))
    , m_y(new QSpinBox(this))
    , m_list(new QListView(this))
{
    setWindowTitle(tr("Alignment tool"));
    setWindowModality(Qt::WindowModal);
    m_mode->setObjectName(QStringLiteral("mode"));
    m_mode->addItems({tr("Offset axis"), tr("Offset CLSNs"), tr("Resize CLSNs (top-left)"),
                      tr("Resize CLSNs (bottom-right)"), tr("Scale CLSNs")});
    m_x->setObjectName(QStringLiteral("xVal"));
    m_y->setObjectName(QStringLiteral("yVal"));
    for (QSpinBox *s : {m_x, m_y})
        s->setRange(-30000, 30000);
    m_list->setObjectName(QStringLiteral("list"));
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setModel(animations);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("Operation:"), this), 0, 0);
    grid->addWidget(new QLabel(tr("X:"), this), 0, 1);
    grid->addWidget(new QLabel(tr("Y:"), this), 0, 2);
    grid->addWidget(m_mode, 1, 0);
    grid->addWidget(m_x, 1, 1);
    grid->addWidget(m_y, 1, 2);
    auto *left = new QVBoxLayout;
    left->addLayout(grid);
    left->addWidget(m_list, 1);

    const auto button = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    QPushButton *apply = button("pushButton", tr("Apply"));
    QPushButton *close = button("pushButton_2", tr("Close"));
    QPushButton *inverse = button("pushButton_3", tr("Inverse"));
    QPushButton *clear = button("pushButton_4", tr("Clear selection"));
    QPushButton *all = button("pushButton_5", tr("Select all"));
    auto *right = new QVBoxLayout;
    right->addWidget(apply);
    right->addWidget(close);
    right->addStretch(1);
    right->addWidget(clear);
    right->addWidget(inverse);
    right->addWidget(all);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right);
    connect(apply, &QPushButton::clicked, this, &AnimAlign::on_pushButton_clicked);
    connect(close, &QPushButton::clicked, this, &AnimAlign::on_pushButton_2_clicked);
    connect(inverse, &QPushButton::clicked, this, &AnimAlign::on_pushButton_3_clicked);
    connect(clear, &QPushButton::clicked, this, &AnimAlign::on_pushButton_4_clicked);
    connect(all, &QPushButton::clicked, this, &AnimAlign::on_pushButton_5_clicked);
    setTabOrder(m_mode, m_x);
    setTabOrder(m_x, m_y);
    setTabOrder(m_y, m_list);
    setTabOrder(m_list, apply);
    setTabOrder(apply, close);
    setTabOrder(close, all);
    setTabOrder(all, clear);
    setTabOrder(clear, inverse);
    setMinimumSize(380, 260);
    resize(380, 260);
}

QRect AnimAlign::scaledBox(const QRect &box, int x, int y)
{
    // 64-bit on the way: the spin boxes' range times a box's extent can pass 32 bits.
    const qint64 w = (qint64(box.right()) - box.left() + 1) * x / 100;
    const qint64 h = (qint64(box.bottom()) - box.top() + 1) * y / 100;
    const qint64 l = qint64(box.left()) * x / 100;
    const qint64 t = qint64(box.top()) * y / 100;
    return QRect(QPoint(int(l), int(t)), QPoint(int(l + w - 1), int(t + h - 1)));
}

void AnimAlign::on_pushButton_clicked()
{
    if (!m_animations || !m_list->selectionModel())
        return;
    const QModelIndexList rows = m_list->selectionModel()->selectedRows(0);
    const int op = m_mode->currentIndex();
    const int x = m_x->value();
    const int y = m_y->value();
    m_animations->beginMacro();
    for (const QModelIndex &row : rows) {
        QAnimation *a = m_animations->at(uint(row.row()));
        for (int i = 0; a && i < a->frameCount(); ++i) {
            QAnimationFrame *f = a->frameAt(uint(i));
            if (op == OffsetAxis) {
                f->setOffset(f->offset() + QPoint(x, y));
                continue;
            }
            for (QCollisionBoxes *d : f->declarations) {
                for (int b = 0; d && b < d->count(); ++b) {
                    QCollisionBox *box = d->at(uint(b));
                    const QRect r = box->rect();
                    QRect to = r;
                    switch (op) {
                    case OffsetBoxes:
                        to = QRect(QPoint(r.left() + x, r.top() + y), QPoint(r.right() + x, r.bottom() + y));
                        break;
                    case ResizeTopLeft:
                        to = QRect(QPoint(r.left() - x, r.top() - y), r.bottomRight());
                        break;
                    case ResizeBottomRight:
                        to = QRect(r.topLeft(), QPoint(r.right() + x, r.bottom() + y));
                        break;
                    case ScaleBoxes:
                        to = scaledBox(r, x, y);
                        break;
                    default:
                        break;
                    }
                    box->setRect(to);
                }
            }
        }
    }
    m_animations->endMacro();
    if (!rows.isEmpty())
        emit update();
}

void AnimAlign::on_pushButton_2_clicked()
{
    reject();
}

void AnimAlign::on_pushButton_3_clicked()
{
    if (!m_animations || m_animations->count() == 0 || !m_list->selectionModel())
        return;
    const QItemSelection range(m_animations->index(0, 0), m_animations->index(m_animations->count() - 1, 0));
    m_list->selectionModel()->select(range, QItemSelectionModel::Toggle);
}

void AnimAlign::on_pushButton_4_clicked()
{
    if (m_list->selectionModel())
        m_list->selectionModel()->clearSelection();
}

void AnimAlign::on_pushButton_5_clicked()
{
    if (!m_animations || m_animations->count() == 0 || !m_list->selectionModel())
        return;
    const QItemSelection range(m_animations->index(0, 0), m_animations->index(m_animations->count() - 1, 0));
    m_list->selectionModel()->select(range, QItemSelectionModel::Select);
}
