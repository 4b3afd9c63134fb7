#ifndef PROJECTVOCABULARY_H
#define PROJECTVOCABULARY_H

#include "qmodelstartup.h"

#include <QTemporaryDir>

// The model's start-up for one test case, with empty language tables (read
// from an empty folder), so that texts are checked by nothing.
class ProjectVocabulary
{
public:
    ProjectVocabulary()
        : m_model(m_tables.path())
    {
    }

private:
    QTemporaryDir m_tables;
    QModelStartup m_model;
};

#endif // PROJECTVOCABULARY_H
