#include "text/qnullsyntaxproperties.h"

#include "core/qxmlparser.h"

#include <QFile>

QNullSyntaxProperties::QNullSyntaxProperties() = default;

bool QNullSyntaxProperties::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QXmlParser parser(&file);
    while (!parser.reader.atEnd() && !parser.reader.hasError())
        parser.readNext();
    parser.showError();
    return !parser.reader.hasError();
}
