#include "canvas/exaxisdlg.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

ExAxisDlg::ExAxisDlg(QWidget *parent)
    : QDialog(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("ExAxisDlg"));
    setModal(false);
    auto *row = new QHBoxLayout(this);
    auto makeField = [this, row](const QString &label, const char *name) {
        auto *caption = new QLabel(label, this);
        auto *field = new QSpinBox(this);
        field->setObjectName(QString::fromLatin1(name));
        field->setRange(-30000, 30000);
        caption->setBuddy(field);
        row->addWidget(caption);
        row->addWidget(field);
        connect(field, &QSpinBox::valueChanged, this, &ExAxisDlg::valueChanged);
        return field;
    };
    m_x = makeField(tr("X:"), "xVal");
    m_y = makeField(tr("Y:"), "yVal");
    retranslate();
}

void ExAxisDlg::valueChanged(int)
{
    if (m_emit)
        emit axisChanged(axis());
}

QPoint ExAxisDlg::axis() const
{
    return QPoint(m_x->value(), m_y->value());
}

void ExAxisDlg::setAxis(QPoint axis)
{
    m_emit = false;
    m_x->setValue(axis.x());
    m_y->setValue(axis.y());
    m_emit = true;
}

void ExAxisDlg::showAxis(QPoint axis)
{
    setAxis(axis);
    show();
}

void ExAxisDlg::retranslate()
{
    setWindowTitle(tr("Extra cross"));
}

void ExAxisDlg::closeEvent(QCloseEvent *event)
{
    emit axisClose();
    event->accept();
}
