/*
 * Collects the data of one snippet field in a small form and builds the matching field object on
 * request. The index of the type box drives everything: it decides whether the two value editors
 * are shown and which class field() creates. The caller runs the dialog and calls field() after it
 * is accepted.
 */
#include "snippets/snipfielddlg.h"

#include "snippets/qcombosnipfield.h"
#include "snippets/qregularsnipfield.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

SnipFieldDlg::SnipFieldDlg(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("SnipFieldDlg"));
    setWindowTitle(tr("Add field"));
    resize(211, 350);
    setMinimumWidth(211);
    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(tr("Name:"), this), 0, 0, 1, 2);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("name"));
    grid->addWidget(m_name, 1, 0, 1, 2);
    grid->addWidget(new QLabel(tr("Title:"), this), 2, 0, 1, 2);
    m_title = new QLineEdit(this);
    m_title->setObjectName(QStringLiteral("title"));
    grid->addWidget(m_title, 3, 0, 1, 2);
    grid->addWidget(new QLabel(tr("Type:"), this), 4, 0, 1, 2);
    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("type"));
    // The order is relied on by index, not by text, which is translated: 1, 2 and 3 in field(),
    // and 3 in on_type_currentIndexChanged().
    m_type->addItems({tr("String"), tr("Integer"), tr("Float"), tr("Items")});
    grid->addWidget(m_type, 5, 0, 1, 2);
    m_valuesLabel = new QLabel(tr("Values:"), this);
    m_titlesLabel = new QLabel(tr("Values (title):"), this);
    m_values = new QPlainTextEdit(this);
    m_values->setObjectName(QStringLiteral("values"));
    m_titles = new QPlainTextEdit(this);
    m_titles->setObjectName(QStringLiteral("titles"));
    grid->addWidget(m_valuesLabel, 6, 0);
    grid->addWidget(m_titlesLabel, 6, 1);
    grid->addWidget(m_values, 7, 0);
    grid->addWidget(m_titles, 7, 1);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    grid->addWidget(buttons, 8, 0, 1, 2);
    QMetaObject::connectSlotsByName(this);
    // Filling the box set its index before the slot was connected, so the first update is made by
    // hand and hides the value editors.
    on_type_currentIndexChanged(0);
}

void SnipFieldDlg::on_type_currentIndexChanged(int index)
{
    const bool items = index == 3;
    for (QWidget *w : std::initializer_list<QWidget *>{m_valuesLabel, m_titlesLabel, m_values, m_titles})
        w->setVisible(items);
    // Hidden widgets take no room in the layout, so the dialog is fitted to what is left.
    adjustSize();
}

// Builds a new field on each call and hands it to the caller; the widgets are only read.
std::unique_ptr<QSnipField> SnipFieldDlg::field() const
{
    std::unique_ptr<QSnipField> f;
    switch (m_type->currentIndex()) {
    case 1:
        f = std::make_unique<QRegularSnipField>(QStringLiteral("int"));
        break;
    case 2:
        f = std::make_unique<QRegularSnipField>(QStringLiteral("float"));
        break;
    case 3:
        // The editors hold one entry a line, the field a comma-separated list: "1\n2\n3" becomes
        // "1,2,3".
        f = std::make_unique<QComboSnipField>(m_values->toPlainText().replace(QLatin1Char('\n'), QLatin1Char(',')),
                                              m_titles->toPlainText().replace(QLatin1Char('\n'), QLatin1Char(',')));
        break;
    default:
        // Index 0, and -1 should nothing be chosen.
        f = std::make_unique<QRegularSnipField>(QStringLiteral("string"));
    }
    f->name = m_name->text();
    f->title = m_title->text();
    return f;
}
