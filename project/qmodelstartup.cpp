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

#if defined(__GLIBC__)
#include <malloc.h>
#endif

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

#if defined(__GLIBC__)
    // Laying out a long line takes tens of megabytes at once (about 40 for
    // a line of a megabyte) and gives them back when the line changes, at
    // every key. The allocator would map such blocks afresh each time, and
    // the system clear every page of them on first touch: blocks up to
    // 128 MB come from the heap instead, which keeps as much free for the
    // next one.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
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
