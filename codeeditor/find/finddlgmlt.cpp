/*
 * Builds a dialog with a find group above a replace group and turns each button press into a find
 * or replace signal. A click runs through a slot matched by object name, which reads both texts as
 * they stand, takes the options from the case box and the button's own direction, emits, and then
 * hands the focus back to the search text. The widgets get their texts in a separate step that can
 * run again when the language changes.
 */
#include "find/finddlgmlt.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The object name is what ties a button to its slot: "pushButton_4" is matched with
// on_pushButton_4_clicked, so renaming one without the other leaves the button dead.
QPushButton *named(QWidget *parent, const char *name)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

} // namespace

FindDlgMlt::FindDlgMlt(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FindDlgMlt"));
    resize(400, 362);
    setMinimumSize(400, 362);
    auto *outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_3"));

    m_findGroup = new QGroupBox(this);
    m_findGroup->setObjectName(QStringLiteral("groupBox"));
    auto *findBox = new QVBoxLayout(m_findGroup);
    m_findTxt = new QPlainTextEdit(m_findGroup);
    m_findTxt->setObjectName(QStringLiteral("findTxt"));
    findBox->addWidget(m_findTxt);
    auto *findRow = new QHBoxLayout;
    m_case = new QCheckBox(m_findGroup);
    m_case->setObjectName(QStringLiteral("checkBox_2"));
    m_findNext = named(m_findGroup, "pushButton_4");
    m_findNext->setDefault(true);
    m_findPrev = named(m_findGroup, "pushButton_3");
    findRow->addWidget(m_case);
    findRow->addWidget(m_findNext);
    findRow->addWidget(m_findPrev);
    findBox->addLayout(findRow);
    outer->addWidget(m_findGroup);

    m_replaceGroup = new QGroupBox(this);
    m_replaceGroup->setObjectName(QStringLiteral("groupBox_2"));
    auto *replaceBox = new QVBoxLayout(m_replaceGroup);
    m_replaceTxt = new QPlainTextEdit(m_replaceGroup);
    m_replaceTxt->setObjectName(QStringLiteral("replaceTxt"));
    replaceBox->addWidget(m_replaceTxt);
    auto *replaceRow = new QHBoxLayout;
    replaceRow->addStretch();
    m_replacePrev = named(m_replaceGroup, "pushButton_6");
    m_replaceNext = named(m_replaceGroup, "pushButton_5");
    m_replaceAll = named(m_replaceGroup, "pushButton");
    replaceRow->addWidget(m_replacePrev);
    replaceRow->addWidget(m_replaceNext);
    replaceRow->addWidget(m_replaceAll);
    replaceBox->addLayout(replaceRow);
    outer->addWidget(m_replaceGroup);

    // The order matters: the slots can be connected by name because the named children exist by
    // now, and adjustSize comes last so that it measures the buttons with their texts.
    retranslate();
    QMetaObject::connectSlotsByName(this);
    adjustSize();
}

void FindDlgMlt::retranslate()
{
    setWindowTitle(tr("Find/Replace (multi-line)"));
    m_findGroup->setTitle(tr("Find:"));
    m_case->setText(tr("Case sensitive"));
    m_findNext->setText(tr("Next"));
    m_findPrev->setText(tr("Previous"));
    m_replaceGroup->setTitle(tr("Replace:"));
    m_replacePrev->setText(tr("Previous"));
    m_replaceNext->setText(tr("Next"));
    m_replaceAll->setText(tr("All"));
}

// Regular expression and circular search are not offered here, so their keys stay out of the map,
// as does the backward key for a forward request; QTextFinder reads a missing key as false.
QQuickFindOptions FindDlgMlt::options(bool backward) const
{
    QQuickFindOptions map;
    map.insert(FindCaseSensitive, m_case->isChecked());
    if (backward)
        map.insert(FindBackward, true);
    return map;
}

void FindDlgMlt::afterRequest()
{
    activateWindow();
    // Selecting the whole text lets the next typed character replace the old search.
    m_findTxt->selectAll();
    m_findTxt->setFocus();
}

void FindDlgMlt::on_pushButton_4_clicked()
{
    emit find(m_findTxt->toPlainText(), options(false));
    afterRequest();
}

void FindDlgMlt::on_pushButton_3_clicked()
{
    emit find(m_findTxt->toPlainText(), options(true));
    afterRequest();
}

void FindDlgMlt::on_pushButton_5_clicked()
{
    // The last argument false asks for a single replacement, true in the All slot for the whole
    // document.
    emit replace(m_findTxt->toPlainText(), m_replaceTxt->toPlainText(), options(false), false);
    afterRequest();
}

void FindDlgMlt::on_pushButton_6_clicked()
{
    emit replace(m_findTxt->toPlainText(), m_replaceTxt->toPlainText(), options(true), false);
    afterRequest();
}

void FindDlgMlt::on_pushButton_clicked()
{
    // The direction has no effect on QTextFinder's replacement of all matches, so the forward
    // options serve.
    emit replace(m_findTxt->toPlainText(), m_replaceTxt->toPlainText(), options(false), true);
    afterRequest();
}
