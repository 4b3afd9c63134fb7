#include "text/qtexteditorblockdata.h"

QTextEditorBlockData::QTextEditorBlockData() = default;

QTextEditorBlockData::~QTextEditorBlockData()
{
    if (index) {
        index->touched.remove(this);
        index->flagged.remove(this);
    }
}
