#include "syntax/installmugensyntax.h"

#include "enginetext/createsyntaxprocessor.h"
#include "enginetext/qsyntaxtexteditor.h"
#include "syntax/qmugensyntaxprocessor.h"
#include "syntax/qmugensyntaxproperties.h"

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QTextDocument>

#include <memory>
#include <utility>

namespace {

bool deferLoad = false;

// The code editor's table, whose file may be read at its first need rather
// than when the model's start-up asks. It is filled in place, so whoever
// took its address before sees it filled.
class QMugenTables : public QMugenSyntaxProperties
{
public:
    bool load(const QString &path) override
    {
        if (!deferLoad)
            return QMugenSyntaxProperties::load(path);
        m_pending = path;
        return true;
    }

    bool isPending() const { return !m_pending.isEmpty(); }

    // A processor made while the table waits, for an empty text: it is
    // checked again once the table is read.
    void watch(QSyntaxProcessor *processor) { m_waiting.append(processor); }

    void ensureLoaded()
    {
        if (m_pending.isEmpty())
            return;
        // Cleared first: a box the load shows runs events, which may ask again.
        const QString path = m_pending;
        m_pending.clear();
        QMugenSyntaxProperties::load(path);
        // Queued: the first need may be a change the processor is about to
        // hear, and a pass must not start inside another.
        const QList<QPointer<QSyntaxProcessor>> waiting = std::exchange(m_waiting, {});
        for (const QPointer<QSyntaxProcessor> &processor : waiting) {
            if (processor)
                QMetaObject::invokeMethod(processor, &QSyntaxProcessor::rehighlight, Qt::QueuedConnection);
        }
    }

private:
    QString m_pending;
    QList<QPointer<QSyntaxProcessor>> m_waiting;
};

QSyntaxProperties *newTables()
{
    return new QMugenTables;
}

QMugenSyntaxProperties *tables()
{
    return dynamic_cast<QMugenSyntaxProperties *>(mugenSyntaxProperties());
}

QSyntaxProcessor *newProcessor(QTextDocument *document)
{
    auto *own = dynamic_cast<QMugenTables *>(tables());
    if (!own || !own->isPending())
        return new QMugenSyntaxProcessor(document, tables(), true);
    if (document && !document->isEmpty()) {
        own->ensureLoaded();
        return new QMugenSyntaxProcessor(document, own, true);
    }
    // An empty text (a new project's) reads nothing of the table: it is read
    // when the text gets its first characters, heard before the processor
    // hears of them (a change of formats alone leaves the text empty).
    if (document) {
        auto heard = std::make_shared<QMetaObject::Connection>();
        *heard = QObject::connect(document, &QTextDocument::contentsChange, document, [document, heard] {
            if (document->isEmpty())
                return;
            QObject::disconnect(*heard);
            ensureMugenSyntaxLoaded();
        });
    }
    auto *processor = new QMugenSyntaxProcessor(document, own, true);
    own->watch(processor);
    return processor;
}

} // namespace

void installMugenSyntax()
{
    setMugenSyntaxPropertiesFactory(&newTables);
    setSyntaxProcessorFactory(1, &newProcessor);
}

void uninstallMugenSyntax()
{
    setSyntaxProcessorFactory(1, nullptr);
    setMugenSyntaxPropertiesFactory(nullptr);
    deferLoad = false;
}

void setMugenSyntaxLoadDeferred(bool deferred)
{
    deferLoad = deferred;
}

void ensureMugenSyntaxLoaded()
{
    if (auto *own = dynamic_cast<QMugenTables *>(tables()))
        own->ensureLoaded();
}
