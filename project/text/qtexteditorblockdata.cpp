#include "text/qtexteditorblockdata.h"

QTextEditorBlockData::QTextEditorBlockData() = default;

QTextEditorBlockData::~QTextEditorBlockData() = default;
