#include "states/sctrledit.h"

#include "editor/qtextdoclayout.h"
#include "editor/qtexteditor.h"
#include "enginetext/qsyntaxtexteditor.h"
#include "syntax/qmugensyntaxprocessor.h"
#include "syntax/qmugensyntaxproperties.h"
#include "text/qsyntaxformats.h"
#include "workspace/qtextworkspace.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

SCtrlEdit::SCtrlEdit(QWidget *parent, const QString &text)
    : QDialog(parent)
{
    setWindowTitle(tr("State controller"));
    setFixedSize(393, 342);
    m_editor = new QTextEditor(this);
    m_editor->setObjectName(QStringLiteral("editor"));
    m_document = std::make_unique<QTextDocument>();
    m_document->setDefaultFont(QSyntaxFormats::instance()->font());
    m_document->setDocumentLayout(new QTextDocLayout(m_document.get()));
    m_highlighter = std::make_unique<QMugenSyntaxProcessor>(
        m_document.get(), dynamic_cast<QMugenSyntaxProperties *>(mugenSyntaxProperties()), false);
    m_editor->setDocument(m_document.get());
    m_editor->setPlainText(text);

    auto *ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("pushButton_2"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("pushButton"));
    connect(ok, &QPushButton::clicked, this, &SCtrlEdit::on_pushButton_2_clicked);
    connect(cancel, &QPushButton::clicked, this, &SCtrlEdit::on_pushButton_clicked);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_editor);
    layout->addLayout(buttons);
}

SCtrlEdit::~SCtrlEdit()
{
    // The editor lets go of the document before the document and its
    // highlighter go.
    m_editor->setDocument(nullptr);
    m_highlighter.reset();
}

void SCtrlEdit::on_pushButton_2_clicked()
{
    accept();
}

void SCtrlEdit::on_pushButton_clicked()
{
    reject();
}

bool SCtrlEdit::edit(QWidget *parent, QString *text)
{
    if (!text)
        return false;
    SCtrlEdit window(parent, *text);
    QTextWorkspace::applyTextEditorConfig(window.editor());
    if (window.exec() != QDialog::Accepted)
        return false;
    *text = window.editor()->toPlainText();
    return true;
}
