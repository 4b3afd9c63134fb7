#ifndef PROJECTVOCABULARY_H
#define PROJECTVOCABULARY_H

#include "qanimations.h"
#include "qcommands.h"
#include "qdefinitions.h"
#include "qparamgroup.h"
#include "qsyntaxformats.h"
#include "qsyntaxtexteditor.h"
#include "qtextcodeclist.h"
#include "qtextelementreg.h"

#include <QTemporaryDir>

#include <memory>

// What the program sets up at start before any project exists: the text
// formats, the code pages, the vocabularies of the DEF, AIR and CMD files in
// their order, and empty language tables. Lives for one test case.
class ProjectVocabulary
{
public:
    ProjectVocabulary()
        : m_formats(std::make_unique<QSyntaxFormats>())
    {
        QTextCodecList::init();
        registerDefinitionElements();
        registerAnimationElements();
        registerCommandElements();
        registerCommonElements();
        createSyntaxProperties(m_tables.path());
    }

    ~ProjectVocabulary()
    {
        deleteSyntaxProperties();
        clearElementRegistry();
        releaseCommandElementPool();
        releaseAnimationElementPools();
        releaseTextElementPools();
    }

    ProjectVocabulary(const ProjectVocabulary &) = delete;
    ProjectVocabulary &operator=(const ProjectVocabulary &) = delete;

private:
    QTemporaryDir m_tables;
    std::unique_ptr<QSyntaxFormats> m_formats;
};

#endif // PROJECTVOCABULARY_H
