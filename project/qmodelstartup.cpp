#include "qmodelstartup.h"

#include "core/qtextcodeclist.h"
#include "enginetext/qanimations.h"
#include "enginetext/qcommands.h"
#include "enginetext/qdefinitions.h"
#include "enginetext/qsyntaxtexteditor.h"
#include "imaging/qstreamcache.h"
#include "text/qparamgroup.h"
#include "text/qsyntaxformats.h"
#include "text/qtextelementreg.h"

#include <csignal>

namespace {
QModelStartup *current = nullptr;
}

QModelStartup::QModelStartup(const QString &dataFolder)
    : m_dataFolder(dataFolder)
{
    if (current) {
        qWarning("The model is set up already; a second set-up is ignored.");
        return;
    }
    current = this;
    m_active = true;

#ifdef SIGXFSZ
    // A write past the user's file-size limit would otherwise end the
    // program with its unsaved work; ignored, it fails like a full disk (the
    // write returns EFBIG) and every save reports it and keeps the old file.
    std::signal(SIGXFSZ, SIG_IGN);
#endif

    QTextCodecList::init();
    m_formats = std::make_unique<QSyntaxFormats>();
    QStreamCache::registerFilters();
    // The registry tries the recognisers in this order; the DEF's come first.
    registerDefinitionElements();
    registerAnimationElements();
    registerCommandElements();
    registerCommonElements();
    createSyntaxProperties(dataFolder);
}

QModelStartup::~QModelStartup()
{
    if (!m_active)
        return;
    deleteSyntaxProperties();
    clearElementRegistry();
    releaseCommandElementPool();
    releaseAnimationElementPools();
    releaseTextElementPools();
    QStreamCache::shutdown();
    m_formats.reset();
    current = nullptr;
}

QModelStartup *QModelStartup::instance()
{
    return current;
}
