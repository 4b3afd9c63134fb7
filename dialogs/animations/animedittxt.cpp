#include "animations/animedittxt.h"

#include "core/qprojecttypes.h"
#include "editor/qtexteditor.h"
#include "enginetext/qsyntaxtexteditor.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

// The flags a project's AIR text starts with.
constexpr uint airFlags = 0x01010000;

} // namespace

AnimEditTxt::AnimEditTxt(QWidget *parent)
    : QDialog(parent)
    , m_document(std::make_unique<QSyntaxTextEditor>(nullptr, FileAIR, false, airFlags, false))
    , m_editor(new QTextEditor(this))
    , m_apply(new QPushButton(this))
    , m_close(new QPushButton(this))
{
    m_apply->setObjectName(QStringLiteral("pushButton_2"));
    m_close->setObjectName(QStringLiteral("pushButton"));
    m_editor->setDocument(m_document->document);
    m_editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_apply);
    buttons->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_editor, 1);
    layout->addLayout(buttons);
    connect(m_apply, &QPushButton::clicked, this, &AnimEditTxt::on_pushButton_2_clicked);
    connect(m_close, &QPushButton::clicked, this, &AnimEditTxt::on_pushButton_clicked);
    setModal(false);
    resize(393, 342);
    retranslate();
}

AnimEditTxt::~AnimEditTxt()
{
    // The view lets go of the document before the document goes.
    m_editor->setDocument(nullptr);
}

void AnimEditTxt::setText(const QString &text)
{
    m_document->document->setPlainText(text);
}

QString AnimEditTxt::text() const
{
    return m_document->document->toPlainText();
}

void AnimEditTxt::retranslate()
{
    setWindowTitle(tr("Edit animation as text"));
    m_apply->setText(tr("Apply"));
    m_close->setText(tr("Close"));
}

void AnimEditTxt::on_pushButton_2_clicked()
{
    emit updateFromText(text());
}

void AnimEditTxt::on_pushButton_clicked()
{
    reject();
}
