#include "placeholders/qplaceholderworkspace.h"

#include <QLabel>

QPlaceholderWorkspace::QPlaceholderWorkspace(int index, const char *name, const QString &caption)
    : m_index(index)
    , m_name(name)
    , m_widget(new QLabel(caption))
{
    m_widget->setAlignment(Qt::AlignCenter);
    m_widget->setWordWrap(true);
}

QPlaceholderWorkspace::~QPlaceholderWorkspace()
{
    // Once in the workspace stack the widget belongs to the window.
    if (!m_widget->parent())
        delete m_widget;
}

QWidget *QPlaceholderWorkspace::widget() const
{
    return m_widget;
}
