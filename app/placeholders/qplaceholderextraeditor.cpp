#include "placeholders/qplaceholderextraeditor.h"

QPlaceholderExtraEditor::QPlaceholderExtraEditor(int index, const char *name, int actionId)
    : m_index(index)
    , m_name(name)
    , m_actionId(actionId)
{
}
