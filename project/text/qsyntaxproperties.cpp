/*
 * Loads a language table by opening its XML file and handing the parser to read(), the step that
 * subclasses replace.
 */
#include "text/qsyntaxproperties.h"

#include "core/qxmlparser.h"

#include <QFile>

QSyntaxProperties::~QSyntaxProperties() = default;

bool QSyntaxProperties::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QXmlParser parser(&file);
    read(parser);
    parser.showError();
    return !parser.reader.hasError();
}

void QSyntaxProperties::read(QXmlParser &parser)
{
    // Going through the whole document lets load() notice malformed XML anywhere.
    while (!parser.reader.atEnd() && !parser.reader.hasError())
        parser.readNext();
}
