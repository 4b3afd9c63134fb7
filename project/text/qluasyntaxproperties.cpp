#include "text/qluasyntaxproperties.h"

#include "core/qxmlparser.h"

#include <QFile>

QLuaSyntaxProperties::QLuaSyntaxProperties() = default;

bool QLuaSyntaxProperties::load(const QString &path)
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
